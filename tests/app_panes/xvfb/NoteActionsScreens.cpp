// John 3 with the note dots of a sample vault and the context menu of a verse, beside the note the
// verse would be appended to, on the real databases in a real window (run under Xvfb); the screen
// is kept under the artifacts folder.
#include "VaultKit/VaultModel.h"
#include "app/scripture/ScriptureTabView.h"
#include "platform/Settings.h"
#include "support/RealDesk.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

using layout_model::LayoutNode;
using layout_model::Pane;
using layout_model::TabDescriptor;
using layout_model::TabKind;

// Writes four small notes into a temporary vault, opens the desk over it and checks what the
// reading view offers for John 3:16. The set-up must run in order: the files are on disk before
// the vault opens, its scan ends before the layout is installed, and the note goes into the second
// pane before the window is shown. The test then polls text() until the note actions arrive,
// compares the dotted verses with the references in the notes, and opens the context menu over a
// selected verse for the picture.
const QList<std::pair<QString, QByteArray>> kSampleVault = {
    {"Tovramere Study/John 3.16.md",
     "---\nrefs: [John 3:16]\n---\n\n> For God so loved the world\n\nThe gift, not the wage.\n"},
    {"Studies/Born Again.md", "---\nrefs: [John 3:3-7]\n---\n\n# Born again\n\nWater and Spirit.\n"},
    {"Studies/Romans 1.md",
     "---\nrefs: [Romans 1:16-17]\n---\n\n# Romans 1\n\nThe just shall live by faith; compare [[John 3:16]] "
     "and [[John 3:36]].\n"},
    {"Studies/Light.md", "The light came into the world: John 3:19-21.\n"},
};

struct NoteActionsScreens : ::testing::Test {
    QTemporaryDir vaultDir;
    std::unique_ptr<VaultKit::VaultModel> vault;  // outlives the desk's controller, which holds it
    testsupport::RealDesk desk;
    Pane reading;
    Pane notes;

    void SetUp() override {
        TOVRAMERE_REQUIRE_RESOURCE(testsupport::RealDesk::resource("kjv_core.sqlite"));
        TOVRAMERE_REQUIRE_RESOURCE(testsupport::RealDesk::resource("apparatus.sqlite"));
        platform::Settings& settings = desk.settings();
        settings.setValue("readingFlow", "paged");
        for (const auto& [path, text] : kSampleVault) {
            const QString file = vaultDir.path() + "/" + path;
            // The notes sit in subfolders, and opening a file for writing does not create its
            // folder.
            QDir().mkpath(QFileInfo(file).path());
            // The file closes at the end of each pass through the loop, so its text is on disk
            // before the vault scans the folder.
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(text);
        }
        vault = std::make_unique<VaultKit::VaultModel>(settings);
        desk.open(false, vault.get());
        desk::LayoutController& controller = desk.controller();
        vault->openVault(vaultDir.path());
        ASSERT_TRUE(testsupport::waitUntil([&] { return !vault->isScanning(); }, 20000));

        // A position is book, chapter and verse in one number: 43003014 is book 43, chapter 3,
        // verse 14.
        reading = Pane(QUuid::createUuid(), {TabDescriptor::make(TabKind::scripture, {}, "43003014", {})});
        notes = Pane(QUuid::createUuid(), {TabDescriptor::make(TabKind::scripture, {}, "45001001", {})});
        controller.replaceLayout(layout_model::Layout(LayoutNode(layout_model::Split{
            layout_model::Axis::horizontal, 0.6, LayoutNode(reading), LayoutNode(notes)})));
        // The note the verse would be appended to, open beside the reading.
        controller.opener().openNote("Studies/Romans 1.md", notes.id);
        // Set after openNote, so the start of the test does not depend on which pane opening a
        // note leaves active.
        controller.setActivePaneID(reading.id);
        ASSERT_TRUE(desk.show({1300, 800}));
        desk.tree()->activateWindow();
        QTest::qWait(500);
    }
    // Null until the reading pane's body is a scripture tab with a chapter view, so callers can
    // poll it. The layout must already hold the pane.
    DodozadAre::RailTextView* text() {
        auto* tab = qobject_cast<app::ScriptureTabView*>(desk.tree()->paneView(reading.id)->body());
        return tab && tab->chapterView() ? tab->chapterView()->textView() : nullptr;
    }
};

TEST_F(NoteActionsScreens, JohnThreeWithNoteDotsAndAVersesMenu) {
    // Under a loaded machine the pane's text and its note actions arrive later than the set-up's wait.
    DodozadAre::RailTextView* view = nullptr;
    testsupport::waitUntil(
        [&] {
            // Fetched anew on each poll, because the text view may not exist at the first one.
            view = text();
            return view && view->noteActions && view->noteActions->notes(16).size() == 2;
        },
        15000);
    ASSERT_TRUE(view && view->noteActions);
    const QList<std::int64_t> dots = view->noteActions->sortedDotVerses();
    // Verses 3 to 7 come from the range in Born Again, 16 from two notes, 19 to 21 from plain text
    // in Light, and 36 from a link in Romans 1.
    for (std::int64_t v : {3, 4, 5, 6, 7, 16, 19, 20, 21, 36}) EXPECT_TRUE(dots.contains(v)) << v;
    ASSERT_EQ(view->noteActions->notes(16).size(), 2);
    ASSERT_EQ(view->noteActions->appendTargetTitle, "Romans 1");

    // Verse 16 selected, and its context menu open beside it.
    view->scrollToVerse(11);
    QTest::qWait(300);
    // The find leaves its anchor at the start of the phrase, so moving with the anchor kept
    // selects from there to the end of the block.
    QTextCursor verse = view->document()->find("For God so loved the world");
    verse.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    view->setTextCursor(verse);
    QTest::qWait(200);
    const QRect at = view->cursorRect(view->document()->find("For God so loved the world"));
    QMenu* menu = view->buildContextMenu(at.center());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QStringList titles;
    for (QAction* a : menu->actions()) titles << a->text();
    EXPECT_TRUE(titles.contains("New Note on John 3:16"));
    EXPECT_TRUE(titles.contains("Append to “Romans 1”"));
    EXPECT_TRUE(titles.contains("Capture to Today’s Note"));
    EXPECT_TRUE(titles.contains("Cross-References"));
    // popup returns at once, where exec would block, so the test can go on while the menu is open.
    menu->popup(view->viewport()->mapToGlobal(at.bottomLeft() + QPoint(40, 6)));
    QTest::qWait(400);

    // The menu is a window of its own; grabbing the desk's widget would leave it out.
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    ASSERT_TRUE(testsupport::saveArtifact(screen.copy(QRect(0, 0, 1300, 800).intersected(screen.rect())),
                                          "scripture-note-actions.png"));
    menu->close();
}

}  // namespace
