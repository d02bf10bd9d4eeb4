/*
 * Shows the notes panel beside a reader and checks its list, its editor and the links between
 * them. The rows depend on three things: the reader's book and chapter, the vault's open note and
 * the search text. A change to them asks the index again, so settle() comes before reading the new
 * rows. Edits are typed into the real text view and compared with the files, including when a file
 * changes underneath them. The last tests check that the painted rows, the places where they are
 * clicked and what assistive technology reads all agree.
 */
#include "VaultKit/LargeNote.h"
#include "VaultViewsFixture.h"

#include "VaultKitEditor/MarkdownEditor.h"
#include "VaultKitEditor/MarkdownTextView.h"
#include "app/notes/ConflictBar.h"
#include "app/notes/EmptyStateView.h"
#include "app/notes/NotesPanel.h"
#include "corpus/VerseID.h"
#include "corpus/VerseRef.h"
#include "desk/AppRouter.h"
#include "desk/SharedNote.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace vaultviews;
using app::NotesPanel;

TEST(NotesPanelRangeLabel, ExamplesOfTheDesign) {
    // An id holds book, chapter and verse as book * 1,000,000 + chapter * 1,000 + verse, so
    // 43003016 is 3:16 in book 43. A range from verse 1 to 999 reads as a whole chapter, and one
    // over several whole chapters is named by its first alone: 43003001 to 43005999 gives "ch. 3".
    // From 43003036 to 43004002 both ends are written out, as "3:36–4:2".
    const struct {
        std::int64_t first, last;
        const char* label;
    } cases[] = {
        {43003016, 43003016, "3:16"},    {43003001, 43003999, "ch. 3"},    {43003001, 43005999, "ch. 3"},
        {43003016, 43003018, "3:16–18"}, {43003036, 43004002, "3:36–4:2"}, {43002001, 43004999, "ch. 2"},
    };
    for (const auto& c : cases) EXPECT_EQ(corpus::VerseRef::rangeLabel(c.first, c.last), c.label) << c.label;
    // The chapter's range begins at verse 0, one below the first verse, so an id that names the
    // chapter itself falls inside it too.
    EXPECT_EQ(corpus::VerseID::chapterRange(43, 3),
              std::make_pair(std::int64_t(43003000), std::int64_t(43003999)));
}

namespace {
struct NotesPanelTest : VaultViewsTest {
    std::unique_ptr<NotesPanel> panel;
    void showPanel() {
        // The panel gets plain pointers to the fixture's vault and reader, which is why TearDown()
        // destroys it before they go.
        panel = std::make_unique<NotesPanel>(vault.get(), reader.get());
        panel->resize(340, 800);
        panel->show();
        settle();
    }
    // The list's answer comes from the index off the window's thread.
    void settle() {
        QCoreApplication::processEvents();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !panel->isWaiting(); }));
        QCoreApplication::processEvents();
    }
    // The router is shared by the whole process and would otherwise carry this test's controller
    // into the next. The panel is destroyed before the base class cleans up; left to the fixture's
    // destructor, it would go only after that.
    void TearDown() override {
        desk::AppRouter::shared().controller = nullptr;
        panel.reset();
        VaultViewsTest::TearDown();
    }
};
}  // namespace

TEST_F(NotesPanelTest, NoVaultShowsOnlyTheEmptyState) {
    showPanel();
    EXPECT_TRUE(panel->emptyState()->isVisible());
    EXPECT_EQ(panel->emptyState()->button()->text(), "Choose Vault…");
    EXPECT_FALSE(panel->searchField()->isVisible());
}

TEST_F(NotesPanelTest, ChapterLinkingAndSearchSections) {
    // John 2-4 covers the chapter on show without starting in it, so the note is listed for John 3
    // but labelled by its start, "ch. 2".
    write("Wide.md", "---\nrefs: [John 2-4]\n---\n# Wide\n");
    write("Night.md", "---\nrefs: [John 3:16, John 3:3]\n---\n# Night\nSee [[Wide]].\n");
    write("Elsewhere.md", "# Elsewhere\nabout Genesis\n");
    openVault();
    reader->setBookNum(43);
    reader->setChapterNum(3);
    showPanel();
    EXPECT_EQ(panel->sectionHeaders(), QStringList({"Notes on John 3"}));
    QStringList details;
    // Rows are ordered by where their reference starts: chapter 2, then 3:3, then 3:16, although
    // Night.md names 3:16 first. For the same verse the front-matter row precedes the prose row.
    for (const auto& row : panel->rows()) details.append(row.title + ": " + row.detail);
    // One row per reference: the indexer reads the front-matter list both as the list and as prose.
    EXPECT_EQ(details, QStringList({"Wide: ch. 2 frontmatter Wide.md", "Night: 3:3 frontmatter Night.md",
                                    "Night: 3:3 prose Night.md", "Night: 3:16 frontmatter Night.md",
                                    "Night: 3:16 prose Night.md"}));
    EXPECT_EQ(panel->newNoteButton()->toolTip(), "New note for John 3");

    // The linking section only with a note open that others link to.
    vault->loadOpenNote(row("Night.md"));
    // No note links to Night, so opening it adds no section. Wide is linked from Night and gets
    // one.
    settle();
    EXPECT_EQ(panel->sectionHeaders(), QStringList({"Notes on John 3"}));
    vault->loadOpenNote(row("Wide.md"));
    settle();
    EXPECT_EQ(panel->sectionHeaders(), QStringList({"Notes on John 3", "Linking to “Wide”"}));
    EXPECT_EQ(panel->rows().last().title, "Night");

    // A single blank already counts as a search, and its section replaces both others.
    panel->setQuery(" ");
    settle();
    EXPECT_EQ(panel->sectionHeaders(), QStringList({"Search"}));
    panel->setQuery("");
    // Elsewhere.md mentions Genesis, but a book's name without a chapter is no reference, so
    // Genesis 2 has no notes.
    reader->setBookNum(1);
    reader->setChapterNum(2);
    settle();
    EXPECT_TRUE(panel->showsEmptyChapterText());
}

TEST_F(NotesPanelTest, EditorDotSaveAndSwitching) {
    write("One.md", "# One\n");
    write("Two.md", "# Two\n");
    openVault();
    showPanel();
    vault->loadOpenNote(row("One.md"));
    EXPECT_TRUE(panel->editorPart()->isVisible());
    EXPECT_EQ(panel->editorTitle()->text(), "One");
    EXPECT_FALSE(panel->unsavedDot()->isVisible());
    EXPECT_FALSE(panel->saveButton()->isEnabled());

    // A widget gets the keyboard focus only in the active window, so the panel is made active
    // before setFocus().
    QApplication::setActiveWindow(panel.get());
    panel->editor()->textView()->setFocus();
    // The file ends with a line break, so text typed at the end lands on a line of its own: "#
    // One\nmore".
    panel->editor()->textView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(panel->editor()->textView(), "more");
    EXPECT_TRUE(panel->unsavedDot()->isVisible());
    EXPECT_TRUE(panel->saveButton()->isEnabled());
    QTest::keyClick(panel->editor()->textView(), Qt::Key_S, Qt::ControlModifier);
    // The file is read straight after the shortcut, without waiting, so saving has to be finished
    // when the key press returns.
    EXPECT_EQ(read("One.md"), "# One\nmore");
    EXPECT_FALSE(panel->unsavedDot()->isVisible());
    EXPECT_FALSE(panel->saveButton()->isEnabled());

    // Switching to another note writes the edits first.
    QTest::keyClicks(panel->editor()->textView(), " again");
    // " again" has not been saved by hand at this point. Loading Two.md must write it to One.md
    // before the editor is filled anew, or the words would be lost.
    vault->loadOpenNote(row("Two.md"));
    EXPECT_EQ(read("One.md"), "# One\nmore again");
    EXPECT_EQ(panel->editorTitle()->text(), "Two");
    panel->closeButton()->click();
    EXPECT_FALSE(panel->editorPart()->isVisible());
}

// A note too large to style shows its beginning read-only; typing changes neither the note nor its
// file, and the next small note is editable again.
TEST_F(NotesPanelTest, ALargeNoteShowsItsBeginningReadOnly) {
    // The heading takes 7 bytes and each link 5, so the loop stops after 81,919 links, at 409,602
    // bytes, just past 400 * 1024.
    QByteArray bomb = "# Bomb\n";
    while (bomb.size() < 400 * 1024) bomb += "[[a]]";
    write("Bomb.md", bomb);
    write("Small.md", "# Small\n");
    openVault();
    showPanel();
    vault->loadOpenNote(row("Bomb.md"));
    EXPECT_TRUE(panel->editorTitle()->text().contains("too large to edit here"));
    // The editor holds a shortened text, so saving from it would cut the note down to its
    // beginning.
    EXPECT_LE(panel->editor()->textView()->toPlainText().size(), VaultKit::LargeNote::previewLength);
    QApplication::setActiveWindow(panel.get());
    panel->editor()->textView()->setFocus();
    QTest::keyClicks(panel->editor()->textView(), "typed");
    EXPECT_FALSE(panel->note()->isDirty());
    EXPECT_FALSE(panel->saveButton()->isEnabled());
    vault->loadOpenNote(row("Small.md"));
    // Leaving a note writes its unsaved edits, so this is the moment when the shortened text could
    // have replaced the file. Comparing all the bytes shows that it did not.
    EXPECT_EQ(read("Bomb.md"), bomb);
    panel->editor()->textView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(panel->editor()->textView(), "more");
    // Read-only belongs to the large note and not to the editor, which has to accept typing again.
    EXPECT_TRUE(panel->note()->isDirty());
}

TEST_F(NotesPanelTest, VerseLinksNavigateClampedAndWikilinksOpen) {
    write("Two.md", "# Two\n");
    openVault();
    showPanel();
    desk::AppRouter::shared().controller = controller.get();
    // Book 19 has no chapter 151, so the link is held to chapter 150 and keeps its verse: 19151001
    // leads to 19150001.
    panel->openLink(VaultKit::EditorLink::verse(19151001));
    EXPECT_EQ(reader->bookNum(), 19);
    EXPECT_EQ(reader->chapterNum(), 150);
    EXPECT_EQ(controller->visibleVerseID(), 19150001);
    // Verse 0 stands for the chapter as a whole and is a valid target.
    panel->openLink(VaultKit::EditorLink::verse(43003000));
    EXPECT_EQ(reader->bookNum(), 43);
    EXPECT_EQ(reader->chapterNum(), 3);
    // These are ignored, not clamped. 999,999 has book 0, 67,000,001 has a book past the 66th and
    // 43,000,005 has chapter 0, so the reader stays at John 3.
    for (std::int64_t id : {std::int64_t(999'999), std::int64_t(67'000'001), std::int64_t(43'000'005)})
        panel->openLink(VaultKit::EditorLink::verse(id));
    EXPECT_EQ(reader->bookNum(), 43);
    EXPECT_EQ(reader->chapterNum(), 3);

    // A link to a title that no note has opens nothing. It is tried first, while no note is open,
    // so that the check is clear.
    panel->openLink(VaultKit::EditorLink::wiki("Nothing Here"));
    EXPECT_FALSE(vault->openNote().has_value());
    panel->openLink(VaultKit::EditorLink::wiki("Two"));
    EXPECT_EQ(vault->openNote()->relPath, "Two.md");

    // Without a controller the reader is moved directly.
    desk::AppRouter::shared().controller = nullptr;
    // The reader still stands at John 3 from the earlier links, so arriving at 19 and 150 again
    // proves that it was moved this time too.
    panel->openLink(VaultKit::EditorLink::verse(19151001));
    EXPECT_EQ(reader->bookNum(), 19);
    EXPECT_EQ(reader->chapterNum(), 150);
}

TEST_F(NotesPanelTest, AConflictWaitingWhileHiddenAlertsOnShowing) {
    write("Note.md", "# Note\n");
    openVault();
    showPanel();
    panel->hide();
    // A name with a slash is refused, which is a simple way to leave a message waiting without any
    // unsaved edits.
    EXPECT_FALSE(vault->renameNote("Note.md", "a/b").has_value());
    ASSERT_TRUE(vault->conflictMessage().has_value());
    EXPECT_EQ(panel->conflictAlert(), nullptr);
    panel->show();
    QMessageBox* alert = dialog<QMessageBox>("saveConflictAlert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "Save Conflict");
    EXPECT_EQ(alert->informativeText(), *vault->conflictMessage());
    alert->findChild<QPushButton*>("okButton")->click();
    // Pressing OK clears the message in the vault itself, so the same conflict is not waiting at
    // the next showing.
    EXPECT_FALSE(vault->conflictMessage().has_value());
}

TEST_F(NotesPanelTest, AChangeOnDiskUnderEditsShowsTheBarAndNeverLocksThePanel) {
    write("Note.md", "# Note\n");
    write("Other.md", "# Other\n");
    openVault();
    showPanel();
    vault->loadOpenNote(row("Note.md"));
    panel->editor()->textView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(panel->editor()->textView(), "mine");
    write("Note.md", "# Note\ntheirs\n");
    // The change is noticed some time after the write, so the bar is waited for. The unsaved
    // "mine" is what makes this a conflict and not a plain reload.
    ASSERT_TRUE(testsupport::waitUntil([&] { return panel->conflictBar()->isVisible(); }, 5000));
    EXPECT_EQ(panel->editor()->text(), "# Note\nmine");
    // Saving now would overwrite the other text, so the button is off although there are unsaved
    // edits.
    EXPECT_FALSE(panel->saveButton()->isEnabled());
    panel->note()->saveLater();  // an autosave meanwhile: quiet, nothing written
    // flush() makes the delayed save happen at once, so the test need not wait to see that it
    // writes nothing.
    panel->note()->flush();
    EXPECT_EQ(panel->conflictAlert(), nullptr);
    EXPECT_EQ(read("Note.md"), "# Note\ntheirs\n");

    // Going to another note is not refused: the edits go to a copy and the reader is told.
    QSignalSpy copies(&desk::SharedNotes::shared(), &desk::SharedNotes::conflictCopyWritten);
    // The spy is set up before this call because the copy is written while the notes are being
    // switched.
    vault->loadOpenNote(row("Other.md"));
    EXPECT_EQ(vault->openNote()->relPath, "Other.md");
    EXPECT_FALSE(panel->conflictBar()->isVisible());
    ASSERT_EQ(copies.size(), 1);
    // The signal carries the path of the original first and the path of its copy second; the
    // second is used below to read the copy.
    EXPECT_EQ(copies[0][0].toString(), "Note.md");
    EXPECT_TRUE(copies[0][1].toString().startsWith("Note (conflict "))
        << copies[0][1].toString().toStdString();
    EXPECT_TRUE(vault->closeOpenNote());
    // Both texts survive: the original keeps what came from outside, and the copy holds what was
    // typed.
    EXPECT_EQ(read("Note.md"), "# Note\ntheirs\n");
    EXPECT_EQ(read(copies[0][1].toString()), "# Note\nmine");
}

// Titles with numbers are listed as the folder tree lists them: "Reflection 2" before "Reflection 10".
TEST_F(NotesPanelTest, TitlesAreOrderedByTheValueOfTheirNumbers) {
    // The files are written out of order, and comparing the titles as plain text would give 0, 1,
    // 10, 100, 2. Each note refers to the same verse, so the title alone decides the order.
    for (const char* n : {"10", "2", "100", "1", "0"})
        write(QString("Reflection %1.md").arg(n),
              QString("# Reflection %1\nOn John 3:16, see [[Hub]].\n").arg(n).toUtf8());
    write("Hub.md", "# Hub\nAlso John 3:16.\n");
    openVault();
    reader->setBookNum(43);
    reader->setChapterNum(3);
    showPanel();
    const QStringList chapterOrder{"Hub",          "Reflection 0",  "Reflection 1",
                                   "Reflection 2", "Reflection 10", "Reflection 100"};
    // The rows' titles as drawn, top to bottom: one per reference, titles by their numbers' value.
    const auto drawnTitles = [&] {
        // Each title is paired with the top of its rect and sorted by it, so the result is the
        // order on screen and not merely the order in which the panel hands out its rows.
        QList<std::pair<int, QString>> shown;
        for (const NotesPanel::DrawnRow& row : panel->drawnRows())
            if (row.visible) shown.append({row.rect.top(), row.title});
        std::sort(shown.begin(), shown.end());
        QStringList titles;
        for (const auto& [y, text] : shown) titles.append(text);
        return titles;
    };
    EXPECT_EQ(drawnTitles(), chapterOrder);

    vault->loadOpenNote(row("Hub.md"));
    settle();
    EXPECT_EQ(panel->sectionHeaders(), QStringList({"Notes on John 3", "Linking to “Hub”"}));
    QStringList linking;
    for (const auto& r : panel->rows())
        if (r.header == "Linking to “Hub”") linking.append(r.title);
    // The same order without its first entry: Hub is the note being linked to and does not link to
    // itself.
    EXPECT_EQ(linking, chapterOrder.mid(1));
}

// The list is painted, not made of widgets: each row's title is drawn inside the rect it is clicked
// in, rows past the visible part scroll, a click opens the row's note, and a new chapter's rows
// replace the old ones only when the index has answered.
TEST_F(NotesPanelTest, RowsArePaintedWhereTheyAreClickedAndStayUntilTheAnswer) {
    // Each study has one reference and so gives one row, 30 in all, more than the panel's height
    // can hold.
    for (int i = 1; i <= 30; ++i)
        write(QString("Verse study %1.md").arg(i),
              QString("# Verse study %1\nOn John 3:16.\n").arg(i).toUtf8());
    write("Beginning.md", "# Beginning\nOn Gen 1:1.\n");
    openVault();
    reader->setBookNum(43);
    reader->setChapterNum(3);
    showPanel();
    ASSERT_EQ(panel->rows().size(), 30);
    auto* list = panel->findChild<QWidget*>("notesPanelRows");
    ASSERT_TRUE(list);

    const QImage shot = panel->grab().toImage();
    const QColor background = panel->palette().color(QPalette::Window);
    // Counts the pixels whose lightness is more than 60 away from the window's background, which
    // leaves out faint edges and shading. Text that was never painted, or was painted elsewhere,
    // leaves the count near zero.
    const auto inkIn = [&](const QRect& rect) {
        int ink = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                if (std::abs(pixel.lightness() - background.lightness()) > 60) ++ink;
            }
        return ink;
    };
    const QList<NotesPanel::DrawnRow> drawn = panel->drawnRows();
    int visible = 0;
    for (const NotesPanel::DrawnRow& row : drawn) {
        if (!row.visible) continue;
        ++visible;
        // The title line: the row's upper half.
        const QRect title(row.rect.left(), row.rect.top(), row.rect.width(), row.rect.height() / 2);
        // The last visible row may be cut off by the panel's edge, so its rect is limited to the
        // picture before pixels are read.
        EXPECT_GT(inkIn(title.intersected(shot.rect())), 20) << row.title.toStdString();
    }
    EXPECT_GT(visible, 3);
    EXPECT_LT(visible, 30);  // the rest lie below, reached by scrolling
    // The list has not been scrolled, so the visible rows are the first ones and the others must
    // follow them without a gap.
    const QList<NotesPanel::DrawnRow> rowsBelow(drawn.begin() + visible, drawn.end());
    for (const NotesPanel::DrawnRow& row : rowsBelow) EXPECT_FALSE(row.visible) << row.title.toStdString();

    // A click in the third row's rect opens that note.
    const NotesPanel::DrawnRow third = drawn.at(2);
    // Drawn rects are in the panel's coordinates, while the click goes to the list inside it, so
    // the point has to be converted.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->mapFrom(panel.get(), third.rect.center()));
    ASSERT_TRUE(vault->openNote().has_value());
    EXPECT_EQ(vault->openNote()->title, third.title);
    settle();

    // Another chapter: the old rows stand until the index answers.
    const QList<NotesPanel::RowInfo> before = panel->rows();
    reader->setBookNum(1);
    reader->setChapterNum(1);
    // Checked before events are processed: changing the chapter has already started the question,
    // but the rows are still those copied before it.
    EXPECT_TRUE(panel->isWaiting());
    EXPECT_EQ(panel->rows(), before);
    settle();
    ASSERT_EQ(panel->rows().size(), 1);
    EXPECT_EQ(panel->rows().first().title, "Beginning");
}

// The painted list is read out as the labels were: a child per header and row, each row named by
// its title and excerpt and placed where it is drawn, pressed like a click, and none left standing
// for a list that was replaced.
TEST_F(NotesPanelTest, AssistiveTechnologyReadsEachRowWhereItIsDrawn) {
    write("Night.md", "# Night\nOn John 3:16, grace upon grace.\n");
    write("Day.md", "# Day\nOn John 3:3.\n");
    openVault();
    reader->setBookNum(43);
    reader->setChapterNum(3);
    showPanel();
    auto* list = panel->findChild<QWidget*>("notesPanelRows");
    ASSERT_TRUE(list);
    // Qt keeps and deletes these interfaces itself, so the test only borrows the pointer.
    QAccessibleInterface* listAccess = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(listAccess);
    EXPECT_EQ(listAccess->role(), QAccessible::List);
    // Children are fetched anew at each call because the old ones disappear when the list is
    // replaced.
    const auto children = [&] {
        QList<QAccessibleInterface*> out;
        for (int i = 0; i < listAccess->childCount(); ++i) out.append(listAccess->child(i));
        return out;
    };
    const auto names = [&] {
        QStringList out;
        for (QAccessibleInterface* child : children()) out.append(child->text(QAccessible::Name));
        return out;
    };

    struct Expected {
        QString name, description;
        QAccessible::Role role;
    };
    // Day comes before Night because 3:3 comes before 3:16. The header counts as a child, so the
    // rows start at index 1.
    const QList<Expected> chapter = {{"Notes on John 3", "", QAccessible::StaticText},
                                     {"Day", "3:3 prose Day.md", QAccessible::ListItem},
                                     {"Night", "3:16 prose Night.md", QAccessible::ListItem}};
    const QList<QAccessibleInterface*> shown = children();
    ASSERT_EQ(shown.size(), chapter.size()) << names().join(" | ").toStdString();
    const QList<NotesPanel::DrawnRow> drawn = panel->drawnRows();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QAccessibleInterface* child = shown[i];
        SCOPED_TRACE(chapter[i].name.toStdString());
        EXPECT_EQ(child->text(QAccessible::Name), chapter[i].name);
        EXPECT_EQ(child->text(QAccessible::Description), chapter[i].description);
        EXPECT_EQ(child->role(), chapter[i].role);
        // Parent, index and position must lead back to the same child, since assistive technology
        // may reach a row by any of these ways.
        EXPECT_EQ(child->parent(), listAccess);
        EXPECT_EQ(listAccess->indexOfChild(child), i);
        EXPECT_EQ(listAccess->childAt(child->rect().center().x(), child->rect().center().y()), child);
        if (chapter[i].role != QAccessible::ListItem) continue;
        // Where the row is drawn, on the screen.
        const auto row = std::find_if(drawn.begin(), drawn.end(), [&](const NotesPanel::DrawnRow& r) {
            return r.title == chapter[i].name;
        });
        ASSERT_NE(row, drawn.end());
        // Accessible rects are in screen coordinates, so the drawn rect's corner is converted from
        // the panel's before the two are compared.
        EXPECT_EQ(child->rect(), QRect(panel->mapToGlobal(row->rect.topLeft()), row->rect.size()));
    }

    // Pressed like a click: the note opens.
    QAccessibleActionInterface* press = shown[2]->actionInterface();
    // shown[2] is the row for Night. A row offers pressing as its one action, while a header has
    // no action interface at all.
    ASSERT_TRUE(press);
    EXPECT_EQ(press->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    EXPECT_FALSE(shown[0]->actionInterface());  // a header does nothing
    press->doAction(QAccessibleActionInterface::pressAction());
    // The note is waited for, so the test does not depend on its being open when doAction()
    // returns.
    ASSERT_TRUE(testsupport::waitUntil([&] { return vault->openNote().has_value(); }));
    EXPECT_EQ(vault->openNote()->title, "Night");
    settle();

    // A search's row is named by its title and the excerpt drawn under it (not a child of its own).
    const QAccessible::Id stale = QAccessible::uniqueId(listAccess->child(1));
    // Only the id of the old child is kept for the final check, because a pointer to it could not
    // be used once the child is deleted.
    panel->setQuery("grace");
    settle();
    const QStringList searched = names();
    ASSERT_EQ(searched.size(), 2) << searched.join(" | ").toStdString();
    EXPECT_EQ(searched[0], "Search");
    // The title and the excerpt are joined by a comma into one name, so the search gives two
    // children, the header and a single row.
    EXPECT_TRUE(searched[1].startsWith("Night, ")) << searched[1].toStdString();
    EXPECT_TRUE(searched[1].contains("grace upon grace")) << searched[1].toStdString();
    EXPECT_EQ(QAccessible::accessibleInterface(stale), nullptr);  // the old list's child is gone
}
