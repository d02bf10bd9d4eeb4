// A change of appearance made while the window is open reaches every view that follows it: on the
// real databases, each kind of tab is shown in a window built in the light appearance, the
// application is switched to dark and back, and the window is photographed at each step.
#include "VaultKit/VaultBookmark.h"
#include "app/popovers/CommentaryPopoverView.h"
#include "app/popovers/TopicChainPopover.h"
#include "app/popovers/TopicListPopover.h"
#include "app/popovers/WordStudyPopover.h"
#include "app/research/ResearchTabView.h"
#include "app/sessions/SessionHistorySheet.h"
#include "app/shell/ContentView.h"
#include "app/shell/PassagePicker.h"
#include "app/shell/TovramereStudyApp.h"
#include "corpus/ApparatusStore.h"
#include "corpus/SessionStore.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/SessionModel.h"
#include "desk/StoreRegistry.h"
#include "desk/WordStudyResolution.h"
#include "layout_model/Layout.h"
#include "platform/AppearanceFollower.h"
#include "platform/DarkPalette.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using layout_model::Layout;
using layout_model::LayoutNode;
using layout_model::Pane;
using layout_model::TabDescriptor;
using layout_model::TabKind;

namespace {

struct AppearanceCase {
    const char* name;
    TabKind kind;
    std::optional<QString> position;
    QMap<QString, QString> state;
    bool notesPanel = false;
    // Known differences of layout, not of colour, left out of the comparison:
    // - the vertical scroll bar of the named scroll area: the workbench's page is measured again when
    //   its articles are laid again and its handle settles a pixel away;
    // - a second fresh commentary column in the same pane keeps the margins of its first layout, made
    //   before its scroll bar showed (half a scroll bar off centre), so it is compared only with itself.
    const char* maskedScrollArea = nullptr;
    bool comparedWithAFreshView = true;
    // The share of pixels that may differ by more than a shade: the map's picture settles on a worker
    // thread, so two photographs of it differ by a few label pixels whatever the appearance.
    double tolerance = 0;
};

// Every kind of tab whose view follows the appearance, the comparison face of the commentary, and the
// chapter notes panel beside a tab.
const AppearanceCase kCases[] = {
    {"scripture", TabKind::scripture, QStringLiteral("43003001"), {}},
    {"commentary", TabKind::commentary, std::nullopt, {}, false, nullptr, false},
    {"compare", TabKind::commentary, std::nullopt, {{"compare", "1"}}},
    {"dictionary", TabKind::dictionary, QStringLiteral("grace"), {}},
    {"library", TabKind::library, std::nullopt, {}},
    {"workbench", TabKind::workbench, QStringLiteral("G26"), {}, false, "workbenchEntry"},
    {"research", TabKind::search, std::nullopt, {{"q", "living water"}}},
    {"topics", TabKind::topics, std::nullopt, {}},
    {"people", TabKind::people, std::nullopt, {}},
    {"notes", TabKind::notes, std::nullopt, {}},
    {"note", TabKind::note, QStringLiteral("Grace.md"), {}},
    {"notes panel", TabKind::dictionary, QStringLiteral("grace"), {}, true},
    {"map", TabKind::map, std::nullopt, {}, false, nullptr, true, 0.01},
};

struct Difference {
    qsizetype pixels = 0;
    QRect box;
};

// Pixels further apart than `shade` in some channel.
Difference compare(const QImage& a, const QImage& b, int shade = 0) {
    Difference d;
    if (a.size() != b.size()) return {a.width() * a.height(), a.rect()};
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    const auto apart = [shade](QRgb p, QRgb q) {
        return std::abs(qRed(p) - qRed(q)) > shade || std::abs(qGreen(p) - qGreen(q)) > shade ||
               std::abs(qBlue(p) - qBlue(q)) > shade || std::abs(qAlpha(p) - qAlpha(q)) > shade;
    };
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column)
            if (apart(p[column], q[column])) {
                ++d.pixels;
                d.box |= QRect(column, row, 1, 1);
            }
    }
    return d;
}

struct AppearanceFollowTest : ::testing::Test {
    testsupport::TempHome home;
    QTemporaryDir vault;
    std::unique_ptr<app::TovramereStudyApp> study;
    QPalette light = QApplication::palette();

    void SetUp() override {
        TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/kjv_core.sqlite");
        TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/commentary.sqlite");
        TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/dictionaries.sqlite");
        TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/strongs.sqlite");
        TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/library.sqlite");
        TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/apparatus.sqlite");
        // A caret that blinks would differ from one photograph to the next.
        QApplication::setCursorFlashTime(0);
        QDir(vault.path()).mkpath("Notes");
        QFile note(vault.path() + "/Notes/Grace.md");
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write(
            "# Grace\n\nFor by grace are ye saved through faith [[John 3:16]].\n\n- *unmerited* favour\n"
            "- **sufficient** (2 Cor. 12:9)\n\n> My grace is sufficient for thee\n");
        note.close();
        VaultKit::VaultBookmark::save(vault.path(), platform::Settings::standard());
        study = std::make_unique<app::TovramereStudyApp>(
            platform::LaunchFlags({"tovramere-study", "-uitest"}), app::TovramereStudyApp::Hooks{});
    }
    void TearDown() override {
        study.reset();
        QApplication::setPalette(light);
        QCoreApplication::processEvents();
        QApplication::setCursorFlashTime(1000);
    }

    void setAppearance(const QPalette& palette) {
        QApplication::setPalette(palette);
        settle();
    }
    // The followers' round, the fades, the debounced loads and the lazy layouts.
    static void settle() {
        testsupport::waitUntil([] { return !platform::AppearanceFollower::isPending(); }, 2000);
        EXPECT_TRUE(testsupport::runTimersDueWithin(450));
    }
    app::ContentView* openWindow() {
        app::ContentView* window = study->openWindow();
        window->show();
        settle();
        // Where the window is placed may shrink it to the screen: both photographed at one size.
        window->setFixedSize(1100, 760);
        settle();
        return window;
    }
    static QImage photograph(app::ContentView* window, const char* maskedScrollArea = nullptr) {
        window->activateWindow();
        testsupport::waitUntil([window] { return window->isActiveWindow(); }, 1000);
        QCoreApplication::processEvents();
        QImage image = window->centralWidget()->grab().toImage();
        if (maskedScrollArea)
            if (auto* area = window->findChild<QScrollArea*>(maskedScrollArea); area && area->isVisible()) {
                QScrollBar* bar = area->verticalScrollBar();
                const QRect box(bar->mapTo(window->centralWidget(), QPoint(0, 0)), bar->size());
                QPainter(&image).fillRect(box, Qt::magenta);
            }
        return image;
    }
    void expectSame(const QImage& expected, const QImage& actual, const QString& label,
                    double tolerance = 0) {
        // With a tolerance, anti-aliasing shades are let through and a share of pixels may differ.
        const Difference d = compare(expected, actual, tolerance > 0 ? 24 : 0);
        if (d.pixels <= qsizetype(tolerance * expected.width() * expected.height())) return;
        const QString stem = testsupport::artifactsDir() + "/appearance-" + QString(label).replace(' ', '-');
        expected.save(stem + "-expected.png");
        actual.save(stem + "-actual.png");
        ADD_FAILURE() << qPrintable(label) << ": " << d.pixels << " pixels differ within (" << d.box.x()
                      << ", " << d.box.y() << ", " << d.box.width() << "×" << d.box.height() << "); see "
                      << qPrintable(stem) << "-*.png";
    }
};

}  // namespace

TEST_F(AppearanceFollowTest, ViewsFollowAChangeOfAppearanceBothWays) {
    QDir().mkpath(testsupport::artifactsDir());
    QPointer<app::ContentView> window = openWindow();
    // A fresh tab of the case (a new tab is a new view, built in the appearance in force).
    const auto show = [this, &window](const AppearanceCase& c) {
        study->controller()->setLayout(Layout(LayoutNode(
            Pane(QUuid::createUuid(), {TabDescriptor::make(c.kind, {}, c.position, c.state)}, 0))));
        settle();
        // A research tab answers on a worker thread, later on a loaded machine: photographed answered.
        testsupport::waitUntil(
            [&window] {
                const auto* research = window->findChild<app::ResearchTabView*>();
                return !research || !research->searching();
            },
            30000);
        settle();
    };
    for (const AppearanceCase& c : kCases) {
        SCOPED_TRACE(c.name);
        setAppearance(light);
        platform::Settings::standard().setValue("showNotes", c.notesPanel);
        show(c);
        const QImage builtLight = photograph(window, c.maskedScrollArea);

        setAppearance(platform::darkPalette());
        const QImage switchedDark = photograph(window, c.maskedScrollArea);
        EXPECT_NE(compare(builtLight, switchedDark).pixels, 0) << "nothing changed";
        setAppearance(light);
        expectSame(builtLight, photograph(window, c.maskedScrollArea),
                   QString(c.name) + " light to dark to light", c.tolerance);
        if (!c.comparedWithAFreshView) continue;

        setAppearance(platform::darkPalette());
        show(c);
        expectSame(photograph(window, c.maskedScrollArea), switchedDark, QString(c.name) + " light to dark",
                   c.tolerance);
        setAppearance(light);
        expectSame(builtLight, photograph(window, c.maskedScrollArea), QString(c.name) + " dark to light",
                   c.tolerance);
    }
    delete window;
}

// The windows of their own: the sheets, the passage picker and the popovers. Each is built in the light
// appearance, switched to dark and back, and compared with one built afresh in each.
TEST_F(AppearanceFollowTest, SheetsPickerAndPopoversFollowBothWays) {
    QDir().mkpath(testsupport::artifactsDir());
    QPointer<app::ContentView> window = openWindow();
    desk::LayoutController* controller = study->controller();
    platform::Settings& settings = platform::Settings::standard();
    const auto sheet = [window](app::ContentView::Sheet which) {
        return [window, which]() -> QWidget* {
            if (QDialog* open = window->sheet(which)) open->close();
            settle();
            window->showSheet(which);
            return window->sheet(which);
        };
    };
    QTemporaryDir sessionFolder;
    corpus::SessionStore sessionStore(sessionFolder.filePath("sessions.sqlite"), [] { return 1.7e9; });
    sessionStore.end(sessionStore.start("{}"), "Read John 3 slowly; the wind and the Spirit.");
    const auto sessions = std::make_unique<desk::SessionModel>(&sessionStore, [] { return 1.7e9 + 1800; });
    const corpus::ApparatusStore* apparatus = controller->stores().apparatus();
    const QList<corpus::TopicTag> tags = apparatus ? apparatus->topicTags(43, 3) : QList<corpus::TopicTag>{};
    struct WindowCase {
        const char* name;
        std::function<QWidget*()> make;
        bool ownedByTheTest = true;
    };
    const QList<WindowCase> cases = {
        {"quick open", sheet(app::ContentView::Sheet::quickOpen), false},
        {"session history", sheet(app::ContentView::Sheet::history), false},
        {"data modules", sheet(app::ContentView::Sheet::modules), false},
        {"session history rows",
         [&] {
             // -uitest keeps no sessions: a sheet of its own over a store holding an ended one.
             return new app::SessionHistorySheet(*sessions, settings);
         }},
        {"passage picker", [&] { return new app::PassagePicker(study->model(), *controller, settings); }},
        {"commentary popover",
         [&] {
             app::CommentaryPopoverView::Inputs inputs;
             inputs.reference = QStringLiteral("John 3:16");
             inputs.sections = {{"mhc", "Matthew Henry", "Henry", "God so loved the world, [[John 3:16]]."},
                                {"gill", "John Gill", "Gill", "For God so loved the world."}};
             inputs.sourceCount = 2;
             inputs.mode = app::CommentaryPopoverView::Mode::hub();
             inputs.compare = [] {};
             return new app::CommentaryPopoverView(inputs, settings);
         }},
        {"topic chain popover",
         [&]() -> QWidget* {
             if (tags.isEmpty()) return nullptr;
             return new app::TopicChainPopover(tags.first().topicID, tags.first().name, 43003016, apparatus,
                                               controller->reader().store(), {}, settings);
         }},
        {"topic list popover",
         [&] {
             return new app::TopicListPopover(
                 QStringLiteral("John 3:16"), {{"love", "Love"}, {"faith", "Faith"}},
                 [](const app::MarginTopic&) {}, settings);
         }},
        {"word study popover",
         [&]() -> QWidget* {
             if (!controller->stores().strongs()) return nullptr;
             return new app::WordStudyPopover(
                 desk::WordStudyResolution::resolve(QStringLiteral("loved"), 43003016,
                                                    *controller->stores().strongs()),
                 [](const QString&) {}, controller, 1.0);
         }},
    };
    const auto shown = [](QWidget* widget) {
        widget->show();
        widget->raise();
        settle();
        return widget;
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        setAppearance(light);
        QPointer<QWidget> built = c.make();
        if (!built) {
            ADD_FAILURE() << c.name << ": not made";
            continue;
        }
        shown(built);
        const QImage builtLight = built->grab().toImage();
        setAppearance(platform::darkPalette());
        const QImage switchedDark = built->grab().toImage();
        EXPECT_NE(compare(builtLight, switchedDark).pixels, 0) << "nothing changed";
        setAppearance(light);
        expectSame(builtLight, built->grab().toImage(), QString(c.name) + " light to dark to light");

        setAppearance(platform::darkPalette());
        if (c.ownedByTheTest) delete built.data();
        QPointer<QWidget> fresh = c.make();
        ASSERT_TRUE(fresh);
        shown(fresh);
        expectSame(fresh->grab().toImage(), switchedDark, QString(c.name) + " light to dark");
        setAppearance(light);
        expectSame(builtLight, fresh->grab().toImage(), QString(c.name) + " dark to light");
        if (c.ownedByTheTest)
            delete fresh.data();
        else if (fresh)
            fresh->close();
        settle();
    }
    delete window;
}
