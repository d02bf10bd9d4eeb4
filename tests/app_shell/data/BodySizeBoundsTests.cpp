// A reading size written into the settings file by hand ("bodySize" of ten million, a negative one,
// a text) is laid out at the bounded size by every view that sizes text from it, and each follows a
// change of the setting made while it is open.
#include "DodozadAre/Fonts.h"
#include "VaultKit/VaultBookmark.h"
#include "VaultKitEditor/MarkdownEditor.h"
#include "app/notes/MarkdownPreview.h"
#include "app/popovers/CommentaryPopoverView.h"
#include "app/popovers/LinkedProseView.h"
#include "app/research/ResearchRow.h"
#include "app/research/ResearchTabView.h"
#include "app/shell/ContentView.h"
#include "app/shell/TovramereStudyApp.h"
#include "desk/LayoutController.h"
#include "desk/ReadingPreferences.h"
#include "layout_model/Layout.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using layout_model::Layout;
using layout_model::LayoutNode;
using layout_model::Pane;
using layout_model::TabDescriptor;
using layout_model::TabKind;

namespace {

// One stored value for the reading size and the size the views must use in its place. The value is
// a QVariant, so a case can hold a number or a text, as a hand-edited file can.
struct SizeCase {
    const char* name;
    QVariant stored;
    double laidOut;
};

// The cases leave the range at either end or hold no number: 1e7 is cut to the upper bound, -5 is
// raised to the lower one, and "x", which cannot be read as a number, gives the default size
// rather than a bound.
const SizeCase kSizes[] = {
    {"vast", 1e7, desk::ReadingPreferences::maxLayoutBodySize},
    {"negative", -5, desk::ReadingPreferences::minLayoutBodySize},
    {"text", QStringLiteral("x"), desk::ReadingPreferences::defaultBodySize},
};

// Members are destroyed in reverse order, so the app goes before the vault folder and the
// temporary home that were set up ahead of it.
struct BodySizeBoundsTest : ::testing::Test {
    testsupport::TempHome home;
    QTemporaryDir vault;
    std::unique_ptr<app::TovramereStudyApp> study;

    void SetUp() override {
        TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/kjv_core.sqlite");
        TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/commentary.sqlite");
        QDir(vault.path()).mkpath("Notes");
        QFile note(vault.path() + "/Notes/Grace.md");
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("# Grace\n\nFor by grace are ye saved through faith [[John 3:16]].\n");
        note.close();
        // The note and the bookmark are in place before the app is built, so both are there
        // whenever it looks for the vault.
        VaultKit::VaultBookmark::save(vault.path(), platform::Settings::standard());
        study = std::make_unique<app::TovramereStudyApp>(
            platform::LaunchFlags({"tovramere-study", "-uitest"}), app::TovramereStudyApp::Hooks{});
    }

    static void settle() { EXPECT_TRUE(testsupport::runTimersDueWithin(300)); }

    // The note tab beside the chapter notes panel, then a research tab with rows.
    void show(TabKind kind, std::optional<QString> position, QMap<QString, QString> state = {}) {
        // Replaces the whole layout with a single pane holding one selected tab. The new pane id
        // on each call keeps it distinct from the pane shown before.
        study->controller()->setLayout(Layout(
            LayoutNode(Pane(QUuid::createUuid(), {TabDescriptor::make(kind, {}, position, state)}, 0))));
        settle();
    }

    static void expectLaidOutAt(const QWidget* window, double size) {
        const auto editors = window->findChildren<VaultKit::MarkdownEditor*>();
        // Without this count the loop below would pass on an empty list, or with only one of the
        // two editors present.
        EXPECT_GE(editors.size(), 2) << "the notes panel's editor and the note tab's";
        for (const VaultKit::MarkdownEditor* editor : editors) EXPECT_DOUBLE_EQ(editor->fontSize(), size);
        for (const app::MarkdownPreview* preview : window->findChildren<app::MarkdownPreview*>())
            if (!preview->currentStyleKey().isEmpty()) {
                // The style key is a list of fields split by '|', the first being the size. A
                // preview whose key is still empty has no size to compare and is passed over.
                EXPECT_EQ(preview->currentStyleKey().section(u'|', 0, 0).toDouble(), size);
            }
    }
};

}  // namespace

TEST_F(BodySizeBoundsTest, EveryViewLaysOutAtTheBoundedSize) {
    platform::Settings& settings = platform::Settings::standard();
    settings.setValue("showNotes", true);
    QPointer<app::ContentView> window = study->openWindow();
    window->show();
    settle();
    for (const SizeCase& c : kSizes) {
        SCOPED_TRACE(c.name);
        // Changed while the views are open: each follows at once.
        show(TabKind::note, QStringLiteral("Grace.md"));
        // Set after the tab is open, so an open view has to react. From the second case on, the
        // tab opens with the previous case's value: the "negative" one starts from 1e7 and must
        // come down to the lower bound.
        settings.setValue(desk::ReadingPreferences::bodySizeKey, c.stored);
        settle();
        expectLaidOutAt(window, c.laidOut);

        show(TabKind::search, std::nullopt, {{"q", "living water"}});
        // The answer comes from a worker thread, later on a loaded machine.
        testsupport::waitUntil(
            [&window] {
                // A missing research tab counts as not ready, so the wait cannot end before the
                // view exists.
                const auto* research = window->findChild<app::ResearchTabView*>();
                return research && !research->searching();
            },
            30000);
        settle();
        // The rows are plain widgets without a meta-object of their own: picked out by their type.
        QList<const app::ResearchRow*> rows;
        for (const QWidget* widget : window->findChildren<QWidget*>())
            if (const auto* row = dynamic_cast<const app::ResearchRow*>(widget)) rows.append(row);
        EXPECT_FALSE(rows.isEmpty());
        for (const app::ResearchRow* row : rows) {
            const double passage = row->passageFont().pointSizeF();
            const auto at = [](double size) { return DodozadAre::Fonts::reading(false, size).pointSizeF(); };
            // Passage text is accepted at either of two shares of the reading size: for a size of
            // 20 that is 16 or 18.4. The expected value goes through the same font function, so
            // whatever it does to a size applies to both sides.
            EXPECT_TRUE(qFuzzyCompare(passage, at(c.laidOut * 0.8)) ||
                        qFuzzyCompare(passage, at(c.laidOut * 0.92)))
                << passage;
        }

        app::CommentaryPopoverView::Inputs inputs;
        inputs.reference = QStringLiteral("John 3:16");
        inputs.sections = {{"mhc", "Matthew Henry", "Henry", "God so loved the world."}};
        inputs.sourceCount = 1;
        inputs.mode = app::CommentaryPopoverView::Mode::peek("mhc");
        // Built after the setting was changed, so this checks the size taken at construction, not
        // the following of a change.
        app::CommentaryPopoverView popover(inputs, settings);
        EXPECT_EQ(popover.width(), desk::CommentaryPopoverState::popoverWidth(1.0, c.laidOut));
        const auto texts = popover.findChildren<app::LinkedProseView*>();
        // Fatal, since first() below needs a non-empty list.
        ASSERT_EQ(texts.size(), 1);
        EXPECT_DOUBLE_EQ(texts.first()->document()->defaultFont().pointSizeF(),
                         DodozadAre::Fonts::reading(false, c.laidOut).pointSizeF());
    }
    // The window goes while the app still exists; the fixture releases the app afterwards. If the
    // window is already gone, the QPointer is null and the delete does nothing.
    delete window;
}
