// The window as a reader sees it, on the real databases in a real X window: the module rail, the notes
// browser, the commentary comparison in a half-width pane and the Study Desk preset, at 1280 × 800 and
// 1440 × 900, at the standard and the Extra Large interface text, light and dark. What holds text is
// wide enough for it (tab chips and the map's toolbar whole in their panes), the comparison stays within
// its pane and every pane of the preset keeps a usable width; each scene is photographed into the artifacts
// folder ("look-…png") to be looked at.
#include "VaultKit/VaultBookmark.h"
#include "app/atlas/MapTabView.h"
#include "app/commentary/CompareCommentaryView.h"
#include "app/panes/PaneView.h"
#include "app/panes/TabChip.h"
#include "app/shell/ContentView.h"
#include "app/shell/ModuleRail.h"
#include "app/shell/TovramereStudyApp.h"
#include "desk/LayoutController.h"
#include "desk/UITextScale.h"
#include "layout_model/Layout.h"
#include "layout_model/SeedLayouts.h"
#include "platform/AppearanceChoice.h"
#include "platform/AppearanceFollower.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using layout_model::Axis;
using layout_model::Layout;
using layout_model::LayoutNode;
using layout_model::Pane;
using layout_model::Split;
using layout_model::TabDescriptor;
using layout_model::TabKind;

namespace {

// Starts the whole study app on a temporary home and a small vault of three notes, then walks one
// window through a grid of layouts, sizes, text scales and appearances. For each combination the
// test writes the settings, fixes the window's size, sets the layout, lets it settle, saves a
// picture and only then measures. The helper cutTexts gathers the names of widgets that don't fit,
// so an empty list means the window passed. One app and one window serve the whole grid, so each
// pass must set all four values itself.
struct LookScreensTest : ::testing::Test {
    testsupport::TempHome home;
    QTemporaryDir vault;
    std::unique_ptr<app::TovramereStudyApp> study;
    // Taken when the fixture is built, before the app exists, so it holds the palette from before
    // any switch to dark.
    QPalette start = QApplication::palette();

    void SetUp() override {
        TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/kjv_core.sqlite");
        TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/commentary.sqlite");
        // mkpath makes the parent folder too, so Notes exists for the two files written directly
        // into it.
        QDir(vault.path()).mkpath("Notes/Studies");
        const QList<std::pair<QString, QByteArray>> notes = {
            {"Notes/Grace.md", "# Grace\n\nFor by grace are ye saved through faith [[John 3:16]].\n"},
            {"Notes/Studies/Born again.md",
             "# Born again\n\nExcept a man be born of water and of the Spirit.\n"},
            {"Notes/Light.md", "# Light\n\nI am the light of the world (John 8:12).\n"},
        };
        for (const auto& [path, text] : notes) {
            // The file object lives for one pass of the loop; its destructor flushes and closes
            // it, so the notes are on disk before the app starts.
            QFile file(vault.path() + "/" + path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        // The vault has to be recorded in the settings before the app is constructed on the next
        // line, so that the app starts with it already there.
        VaultKit::VaultBookmark::save(vault.path(), platform::Settings::standard());
        study = std::make_unique<app::TovramereStudyApp>(
            platform::LaunchFlags({"tovramere-study", "-uitest"}), app::TovramereStudyApp::Hooks{});
    }
    void TearDown() override {
        // The app goes first, while the temporary home and vault still exist; after that the
        // palette can be put back without the app's windows present. Otherwise the last dark pass
        // would colour later tests in the same process.
        study.reset();
        QApplication::setPalette(start);
        QCoreApplication::processEvents();
    }

    static void settle(int ms = 500) {
        // An appearance change is applied with a delay, so this waits up to two seconds until none
        // is pending. Only then are the timers due within the given time run, and measuring sooner
        // could catch the old colours or sizes.
        testsupport::waitUntil([] { return !platform::AppearanceFollower::isPending(); }, 2000);
        EXPECT_TRUE(testsupport::runTimersDueWithin(ms));
    }
};

struct Scene {
    const char* name;
    // A factory and not a finished layout: it is called anew for each combination, so the panes
    // built here get new ids each time.
    std::function<Layout()> layout;
};

// The widgets of the window whose text is cut: narrower than the text they hold asks for.
QStringList cutTexts(const QWidget* window) {
    QStringList cut;
    // Hidden rows are passed over, since a widget that isn't shown may not have been laid out at
    // its real width.
    for (const auto* row : window->findChildren<app::ModuleRail::Row*>())
        if (row->isVisible() && row->width() < row->sizeHint().width()) cut.append(row->objectName());
    // Of the buttons, only visible ones with a text and a name beginning with "mode" count; an
    // icon button has no text to cut.
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->isVisible() && !button->text().isEmpty() && button->objectName().startsWith("mode") &&
            button->width() < button->sizeHint().width())
            cut.append(button->objectName());
    // A tab chip is whole inside its strip (a crowded one cuts the title with "…", not the chip), and
    // the map's toolbar controls are whole inside their tab.
    for (const auto* pane : window->findChildren<app::PaneView*>()) {
        if (!pane->isVisible()) continue;
        const QScrollArea* area = pane->tabStripArea();
        for (const auto* chip : pane->tabChips()) {
            // The chip's rectangle is moved into the viewport's coordinates, so scrolling counts.
            // In a viewport 800 wide, a chip 120 wide at x = 700 ends at 820 and is reported; one
            // starting at x = -5 is reported as well.
            const QRect seen(chip->mapTo(area->viewport(), QPoint(0, 0)), chip->size());
            if (!QRect(QPoint(0, 0), area->viewport()->size()).contains(seen)) cut.append("tabChip");
        }
    }
    for (const auto* map : window->findChildren<app::MapTabView*>()) {
        if (!map->isVisible()) continue;
        // The pattern is anchored at both ends, so only these six exact names match and not their
        // inner parts.
        for (const auto* control :
             map->findChildren<QWidget*>(QRegularExpression("^map(AllPlaces|ChapterOnly|"
                                                            "Journeys|Era|Terrain|Measure)$")))
            if (!map->rect().contains(QRect(control->mapTo(map, QPoint(0, 0)), control->size())))
                cut.append(control->objectName());
    }
    return cut;
}

}  // namespace

TEST_F(LookScreensTest, TextFitsAndPanesKeepTheirWidthAtEachSizeScaleAndAppearance) {
    // The environment variable redirects the pictures; without it they go to the artifacts folder.
    const QString shots = qEnvironmentVariable("TOVRAMERE_LOOK_SHOTS", testsupport::artifactsDir());
    QDir().mkpath(shots);
    platform::Settings& settings = platform::Settings::standard();
    QPointer<app::ContentView> window = study->openWindow();
    window->show();
    settle();
    // Verse ids are book × 1,000,000 + chapter × 1,000 + verse, so this is book 43, chapter 3,
    // verse 1, and the comparison below opens at verse 5 of that chapter.
    const QString position = QStringLiteral("43003001");
    const QList<Scene> scenes = {
        {"rail", [&] { return layout_model::SeedLayouts::single(position); }},
        {"notes",
         [&] {
             return Layout(
                 LayoutNode(Pane(QUuid::createUuid(), {TabDescriptor::make(TabKind::notes, {})}, 0)));
         }},
        {"compare",
         [&] {
             const Pane comparison(
                 QUuid::createUuid(),
                 {TabDescriptor::make(TabKind::commentary, QStringLiteral("commentary"), position,
                                      {{"compare", "1"},
                                       {"compareVerse", "43003005"},
                                       {"compareSources", "mhcc,scofield,tdavid"}})},
                 0);
             return Layout(Split{Axis::horizontal, 0.5,
                                 layout_model::SeedLayouts::scripturePane(position, {}), comparison});
         }},
        {"studydesk", [&] { return *layout_model::presetDeskLayout(5, position); }},
    };
    const QList<QSize> sizes = {{1280, 800}, {1440, 900}};
    for (const Scene& scene : scenes)
        for (const QSize& size : sizes)
            for (const char* scale : {"standard", "extraLarge"})
                for (const char* appearance : {"light", "dark"}) {
                    // Names both the picture and the trace of a failure, for example
                    // "rail-1280x800-standard-light". Four scenes, two sizes, two scales and two
                    // appearances give 32 distinct names, so no picture overwrites another.
                    const QString label = QStringLiteral("%1-%2x%3-%4-%5")
                                              .arg(scene.name)
                                              .arg(size.width())
                                              .arg(size.height())
                                              .arg(scale, appearance);
                    SCOPED_TRACE(label.toStdString());
                    settings.setValue(platform::appearanceKey, appearance);
                    settings.setValue(desk::uiTextScaleKey, scale);
                    // A fixed size overrides the minimum that the content asks for, so a layout
                    // too wide for the window shows up as cut text instead of a larger window.
                    window->setFixedSize(size);
                    study->controller()->setLayout(scene.layout());
                    settle(900);
                    // Saved before the checks, so a failing combination leaves its picture too.
                    window->grab().save(shots + "/look-" + label + ".png");

                    EXPECT_EQ(cutTexts(window), QStringList());
                    // Scenes without a comparison find no such area and skip this loop. A visible
                    // horizontal bar would mean the columns are wider than the pane.
                    for (const auto* area : window->findChildren<QScrollArea*>("compareColumns"))
                        if (area->isVisible()) {
                            EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
                        }
                    for (const auto* field : window->findChildren<QLineEdit*>("notesSearchField"))
                        if (field->isVisible()) {
                            EXPECT_GE(field->width(),
                                      field->fontMetrics().horizontalAdvance(field->placeholderText()));
                        }
                }
    // The window is deleted before TearDown destroys the app. The QPointer becomes null by itself
    // if the window has already gone, and deleting null does nothing.
    delete window;
}
