// The notes views in the application's own window on the real databases and a sample vault, under
// Xvfb: the notes browser in Folders and Tags mode (the folder tree beside a note's preview), the
// chapter notes panel on John 3 with an open note holding a verse callout, the verse insert sheet,
// and a note tab with its backlinks and mentions. The pictures are kept under the artifacts.
#include "VaultKit/VaultModel.h"
#include "VaultKitEditor/MarkdownEditor.h"
#include "VaultKitEditor/MarkdownTextView.h"
#include "app/notes/ConflictBar.h"
#include "app/notes/NoteBacklinks.h"
#include "app/notes/NoteTabBody.h"
#include "app/notes/NoteTabView.h"
#include "app/notes/NotesBrowserTabView.h"
#include "app/notes/NotesPanel.h"
#include "app/notes/NotesTabBody.h"
#include "app/notes/VaultFolderTree.h"
#include "app/notes/VerseInsertPanel.h"
#include "app/panes/LayoutTreeView.h"
#include "app/panes/PaneView.h"
#include "app/shell/ContentView.h"
#include "app/shell/TovramereStudyApp.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "layout_model/Layout.h"
#include "platform/LaunchFlags.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "support/Artifacts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

namespace {

// WriteOnly alone empties an existing file in Qt, so a second write replaces the first. The text
// is stored as UTF-8, which the dashes in the sample notes need.
void write(const QString& root, const QString& relPath, const QString& text) {
    QDir().mkpath(QFileInfo(root + "/" + relPath).absolutePath());
    QFile file(root + "/" + relPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// The notes are tied to the steps below, so change them together. Three of them link to [[Grace
// Abounding]] (John 3, Romans 8 and Faith), and three carry #grace (Romans 8, Romans 5 and Grace
// Abounding itself).
void sampleVault(const QString& root) {
    write(
        root, "Studies/John/John 3.md",
        "---\nrefs: [John 3]\n---\n# John 3 — Born again\n\nNicodemus comes by night (John 3:1-2). The new "
        "birth is "
        "the work of the Spirit, as in [[Grace Abounding]].\n\n> [!verse] John 3:16\n> For God so loved the "
        "world, that he gave his only begotten Son, that whosoever believeth in him should not perish, but "
        "have "
        "everlasting life.\n\n## Questions\n- What is it to be born of water and of the Spirit?\n- How does "
        "the "
        "serpent in the wilderness (Num 21:9) point to the cross?\n\n#gospel #newbirth\n");
    write(root, "Studies/John/John 3.16 Love.md",
          "---\nrefs: [John 3:16]\n---\n# John 3:16 Love\n\nThe measure of the love is the gift. #love "
          "#gospel\n");
    write(root, "Studies/Romans/Romans 8.md",
          "# Romans 8\n\nNo condemnation (Rom 8:1); all things work together (Rom 8:28). See [[Grace "
          "Abounding]]. "
          "#grace\n");
    write(root, "Studies/Romans/Romans 5.md",
          "# Romans 5\n\nWhere sin abounded, grace did much more abound. #grace\n");
    write(root, "Topics/Grace Abounding.md",
          "# Grace Abounding\n\nGrace in the whole of Scripture: Eph 2:8, Titus 2:11, Rom 5:20.\n\n"
          "It reigns through righteousness unto eternal life.\n\n#grace #theme\n");
    write(root, "Topics/Faith.md",
          "# Faith\n\nFaith cometh by hearing (Rom 10:17). Linked to [[Grace Abounding]].\n");
    // The two dated journal entries name "grace abounding" in plain words without brackets, so
    // they are mentions of that note and not links to it.
    write(root, "Journal/2026-12-14.md",
          "# Evening reading\n\nRead John 3 again; grace abounding everywhere.\n");
    write(root, "Journal/2026-12-15.md", "# Morning\n\nThoughts on grace abounding in Romans 5.\n");
    write(root, "Reading Plan.md", "# Reading Plan\n\n- [ ] John 1-7\n- [ ] Romans 1-8\n#plan\n");
}

// The wait lets layout, painting and late answers finish before the picture. grab renders this
// widget and its children, so a popup or dialog in a window of its own is not in it.
void shoot(QWidget* widget, const QString& name) {
    QTest::qWait(300);
    ASSERT_TRUE(testsupport::saveArtifact(widget->grab().toImage(), name));
}

template <typename T>
T* body(app::ContentView* window) {
    // Goes through the panes in the tree's order and returns the first body of type T, or null
    // when there is none. The window keeps ownership, and a layout change can replace the body, so
    // ask again after opening another tab.
    auto* tree = qobject_cast<app::LayoutTreeView*>(window->paneTreeView());
    if (!tree) return nullptr;
    for (app::PaneView* pane : tree->paneViews())
        if (auto* found = qobject_cast<T*>(pane->body())) return found;
    return nullptr;
}

// The study's vault opened and read, the reader at John 3; none when the vault's pass does not end.
desk::LayoutController* openAtJohn3(app::TovramereStudyApp& study, const QString& vault) {
    study.vault()->openVault(vault);
    // The reader is moved after the scan has ended, so that callers start from a vault that is
    // fully read. Callers must check for null before using the controller.
    if (!testsupport::waitUntil([&] { return !study.vault()->isScanning(); }, 20000)) return nullptr;
    desk::LayoutController* controller = study.controller();
    // Book 43 is John, followed by chapter 3 and verse 1.
    controller->navigator().navigate(43, 3, 1, false);
    return controller;
}

// One window is led through all the states in turn, and each step builds on the one before: the
// sheet is opened over the window that already shows the panel, and the note tab comes last.
TEST(NotesWindow, BrowserPanelSheetAndNoteTabOnASampleVault) {
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/kjv_core.sqlite");
    testsupport::TempHome home;
    QTemporaryDir vaultDir;
    sampleVault(vaultDir.path());
    platform::Resources::setFolderOverride(testsupport::resourcesDir());
    {
        // The study lives in an inner block so that it is destroyed before the folder override is
        // cleared and before the temporary vault and home are removed.
        app::TovramereStudyApp study(platform::LaunchFlags({"tovramere-study", "-uitest"}));
        desk::LayoutController* controller = openAtJohn3(study, vaultDir.path());
        ASSERT_TRUE(controller);
        // The desk is a single pane with the notes tab, so the search by body type below has one
        // pane to look in.
        const auto notesTab = layout_model::TabDescriptor::make(layout_model::TabKind::notes, {});
        controller->replaceLayout(layout_model::Layout(
            layout_model::LayoutNode(layout_model::Pane(QUuid::createUuid(), {notesTab}, 0))));
        app::ContentView* window = study.openWindow();
        window->resize(1440, 900);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QTest::qWait(400);

        auto* notes = body<app::NotesTabBody>(window);
        ASSERT_TRUE(notes);
        app::NotesBrowserTabView* browser = notes->view();
        browser->setMode(app::NotesBrowserTabView::Mode::folders);
        // Parents come before their children, since an expanded folder inside a closed one would
        // not be seen. The items are used without a null check, so these folders must exist in the
        // sample vault.
        for (const char* folder : {"Studies", "Studies/John", "Topics"})
            browser->folderTree()->itemForFolder(folder)->setExpanded(true);
        // The tree's current row and the browser's selected note are set separately: the first
        // marks the row in the tree, the second hands the browser the note to preview.
        browser->folderTree()->setCurrentItem(browser->folderTree()->itemForNote("Studies/John/John 3.md"));
        browser->select(study.vault()->index()->note("Studies/John/John 3.md"));
        shoot(window, "notes-browser-folders.png");

        browser->setMode(app::NotesBrowserTabView::Mode::tags);
        shoot(window, "notes-browser-tags.png");
        // The first tags picture is taken before this line picks a tag, so the two pictures show
        // the mode without and with a chosen tag.
        browser->setSelectedTag("grace");
        browser->select(study.vault()->index()->note("Topics/Grace Abounding.md"));
        shoot(window, "notes-browser-tag-notes.png");

        // The chapter notes panel on John 3 with the chapter's note open.
        controller->opener().openNote("Studies/John/John 3.md");
        // The panel is switched on through the stored setting, not by a call on the window, so the
        // window needs a moment to react before the panel is looked up.
        platform::Settings::standard().setValue("showNotes", true);
        QTest::qWait(200);
        auto* panel = qobject_cast<app::NotesPanel*>(window->notesPanel());
        ASSERT_TRUE(panel);
        study.vault()->loadOpenNote(*study.vault()->index()->note("Studies/John/John 3.md"));
        // The panel gets its rows later than the request, so its headers are read once it no
        // longer waits.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !panel->isWaiting(); }));
        // value(0) gives an empty string for an empty list, so a panel without sections fails this
        // check instead of reading out of range.
        EXPECT_EQ(panel->sectionHeaders().value(0), "Notes on John 3");
        shoot(window, "notes-panel-john3.png");

        // The callback is left empty because the sheet is pictured and closed without inserting.
        // It stands on the stack with the window as parent, which works because it is destroyed
        // before the study and so leaves its parent in time.
        app::VerseInsertPanel sheet(study.model().store(), {}, window);
        sheet.setQuery("John 8:12-14");
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        EXPECT_EQ(sheet.label(), "John 8:12-14");
        shoot(&sheet, "verse-insert-sheet.png");
        sheet.close();

        // A note tab with its backlinks and mentions.
        platform::Settings::standard().setValue("showNotes", false);
        controller->opener().openNote("Topics/Grace Abounding.md");
        QTest::qWait(300);
        auto* note = body<app::NoteTabBody>(window);
        ASSERT_TRUE(note);
        // isHidden asks whether the section itself was hidden, whatever the state of its parents,
        // which is what matters here: the note has both links and mentions to list.
        EXPECT_FALSE(note->view()->backlinks()->isHidden());
        shoot(window, "note-tab-backlinks.png");
        window->close();
    }
    platform::Resources::setFolderOverride({});
}

// The reader's side of a change on disk and of link completion, and the panel on a journal that
// cites one verse on almost every line.
TEST(NotesWindow, ConflictBarCompletionAndAJournalCitingOneVerseOften) {
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/kjv_core.sqlite");
    testsupport::TempHome home;
    QTemporaryDir vaultDir;
    sampleVault(vaultDir.path());
    QString journal = "# Prayer journal\n\n";
    // Day 1 to day 97 each cite John 3:16, so a panel that made a row per citation would show 97
    // rows where one is expected.
    for (int day = 1; day <= 97; ++day) journal += QString("Day %1: prayed over John 3:16 again.\n").arg(day);
    // Written before the study opens the vault, so the first scan already finds it and no second
    // pass is needed.
    write(vaultDir.path(), "Journal/Prayer journal.md", journal);
    platform::Resources::setFolderOverride(testsupport::resourcesDir());
    {
        app::TovramereStudyApp study(platform::LaunchFlags({"tovramere-study", "-uitest"}));
        desk::LayoutController* controller = openAtJohn3(study, vaultDir.path());
        ASSERT_TRUE(controller);
        const auto faith = layout_model::TabDescriptor::make(layout_model::TabKind::note, "Topics/Faith.md");
        controller->replaceLayout(layout_model::Layout(
            layout_model::LayoutNode(layout_model::Pane(QUuid::createUuid(), {faith}, 0))));
        platform::Settings::standard().setValue("showNotes", true);
        app::ContentView* window = study.openWindow();
        window->resize(1440, 900);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QTest::qWait(400);

        // The panel lists the journal once for John 3:16, not once per line.
        auto* panel = qobject_cast<app::NotesPanel*>(window->notesPanel());
        ASSERT_TRUE(panel);
        study.vault()->loadOpenNote(*study.vault()->index()->note("Journal/Prayer journal.md"));
        QTest::qWait(200);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !panel->isWaiting(); }));
        // Rows are counted under headers that start with "Notes on"; the same journal listed under
        // another header, for instance as the open note, would not add to the count.
        int journalRows = 0;
        for (const auto& row : panel->rows())
            if (row.relPath == "Journal/Prayer journal.md" && row.header.startsWith("Notes on"))
                ++journalRows;
        EXPECT_EQ(journalRows, 1);
        shoot(window, "notes-panel-journal-once.png");
        // The open journal is closed and the panel hidden, so that the conflict below concerns the
        // note tab alone.
        study.vault()->closeOpenNote();
        platform::Settings::standard().setValue("showNotes", false);

        // A note with unsaved edits changes on disk: the bar above the editor asks.
        auto* note = body<app::NoteTabBody>(window);
        ASSERT_TRUE(note);
        auto* text = note->view()->editor()->textView();
        text->setFocus();
        text->moveCursor(QTextCursor::End);
        // The rewrite of the file follows the typing with no wait between. A pause here could let
        // the autosave store the words first, and then there would be no unsaved edit to conflict
        // with.
        QTest::keyClicks(text, "My unsaved thought.");
        QFile outside(vaultDir.path() + "/Topics/Faith.md");
        ASSERT_TRUE(outside.open(QIODevice::WriteOnly | QIODevice::Truncate));
        outside.write("# Faith\n\nRewritten in another program.\n");
        // Closing flushes the buffered bytes; until then the vault could see an empty or partial
        // file.
        outside.close();
        // The change reaches the note through the file system's own events, so the bar is waited
        // for instead of being checked at once.
        ASSERT_TRUE(testsupport::waitUntil([&] { return note->view()->conflictBar()->isVisible(); }, 5000));
        shoot(window, "note-conflict-bar.png");
        // The second picture falls between the two clicks: it shows what the bar and editor look
        // like after keeping one's own text and before OK is pressed.
        note->view()->conflictBar()->keepMineButton()->click();
        QTest::qWait(200);
        shoot(window, "note-conflict-kept.png");
        note->view()->conflictBar()->okButton()->click();

        // Link completion opens at the caret with the first match chosen.
        text->setFocus();
        text->moveCursor(QTextCursor::End);
        QTest::keyClick(text, Qt::Key_Return);
        // The keys arrive one at a time, as from a keyboard, so the completer follows the word as
        // it grows. "Gra" is enough to find Grace Abounding.
        QTest::keyClicks(text, "See also [[Gra");
        QTest::qWait(400);
        ASSERT_TRUE(text->completer()->popup()->isVisible());
        // The completion list is a window of its own, so the whole screen is grabbed here; shoot
        // would picture the main window without it.
        ASSERT_TRUE(
            testsupport::saveArtifact(window->screen()->grabWindow(0).toImage(), "completion-at-caret.png"));
        // The key goes to the popup, which takes the keyboard while it is open. Accepting turns
        // the typed "[[Gra" into "[[Grace Abounding]]", so the closing brackets come from the
        // completion.
        QTest::keyClick(text->completer()->popup(), Qt::Key_Return);
        EXPECT_TRUE(note->view()->text().endsWith("See also [[Grace Abounding]]"));
        window->close();
    }
    platform::Resources::setFolderOverride({});
}

}  // namespace
