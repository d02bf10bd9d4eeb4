/*
 * Checks the note lists, previews, folder tree and prompts through their own public calls, mostly
 * against a real vault folder on disk. A typical test writes files, opens the vault, sets up tabs
 * with a pane layout, acts through a menu, drop or dialog button, and then reads back the files,
 * the tab paths and the widget texts. The vault, the controller and the reader come from the
 * shared fixture, so the steps within a test build on each other and their order matters. The
 * relative date and list model tests need no vault and use plain values.
 */
#include "VaultViewsFixture.h"

#include "VaultKitEditor/MarkdownTextView.h"
#include "app/notes/MarkdownPreview.h"
#include "app/notes/NoteListView.h"
#include "app/notes/NotePreview.h"
#include "app/notes/NoteRowDelegate.h"
#include "app/notes/NotesBrowserTabView.h"
#include "app/notes/RenameNotePrompt.h"
#include "app/notes/VaultFolderTree.h"
#include "app/notes/VaultPrompts.h"
#include "app/popovers/UIFont.h"
#include "desk/NoteListModel.h"
#include "desk/RelativeDate.h"
#include "platform/AppNotifications.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>

using namespace vaultviews;
using app::NotesBrowserTabView;

// The current time is an argument, so the phrases do not depend on the clock of the machine.
// Calendar days count as well as hours: 09:00 on the 15th is 30 hours before 15:00 on the 16th and
// reads "yesterday", not a number of hours.
TEST(RelativeDate, PhrasesOfTheNamedStyle) {
    const QDateTime now(QDate(2026, 12, 16), QTime(15, 0));
    const struct {
        QDateTime moment;
        const char* expected;
    } cases[] = {
        {now.addSecs(-20), "now"},
        {now.addSecs(-60), "1 minute ago"},
        {now.addSecs(-3 * 3600), "3 hours ago"},
        {QDateTime(QDate(2026, 12, 15), QTime(9, 0)), "yesterday"},
        {now.addDays(-3), "3 days ago"},
        {now.addDays(-8), "last week"},
        {now.addDays(-21), "3 weeks ago"},
        {now.addDays(-65), "2 months ago"},
        {now.addDays(-400), "last year"},
        {now.addSecs(2 * 3600), "in 2 hours"},
    };
    // The expected phrase is printed on failure to tell which case broke, as the cases share this
    // one line.
    for (const auto& c : cases) EXPECT_EQ(desk::relativeDate(c.moment, now), c.expected) << c.expected;
}

// Takes one list through search results, recent notes, selection and text scale. The settings made
// on the delegate and model carry over from one part to the next.
TEST_F(VaultViewsTest, RowsShowSnippetDateAndSelection) {
    const VaultKit::NoteRow note{1, "Studies/Romans 8.md", "Romans 8", 1'700'000'000};
    const VaultKit::NoteRow other{2, "Other.md", "Other", 1'700'000'000};
    app::NoteListView list;
    list.resize(320, 300);
    list.show();
    app::NoteRowDelegate* rows = list.rowDelegate();
    // Asks the delegate for the geometry and fonts of a row with an option built by hand. It
    // computes afresh on each call, so calling it after a change to the model or delegate shows
    // the new state. The rectangles are in viewport coordinates and can be used on the grabbed
    // image below.
    const auto look = [&](int row) {
        QStyleOptionViewItem option;
        option.initFrom(list.viewport());
        option.widget = &list;
        option.rect = list.visualRect(list.model()->index(row, 0));
        return rows->layout(option, list.model()->index(row, 0));
    };

    // A search hit: an empty snippet gives no snippet line, no date.
    rows->setShowsDate(false);
    list.setShowsSnippets(true);
    list.noteModel()->reset({{note, QString()}, {other, QString("the spirit of life")}});
    EXPECT_TRUE(look(0).snippet.isEmpty());
    EXPECT_TRUE(look(0).date.isEmpty());
    EXPECT_EQ(look(0).path, "Studies/Romans 8.md");
    EXPECT_EQ(look(1).snippet, "the spirit of life");
    EXPECT_GT(look(1).snippetRect.height(), 0);
    // Row heights differ within one list: the row without a snippet takes less room, so the view
    // cannot assume a uniform height.
    EXPECT_LT(list.visualRect(list.model()->index(0, 0)).height(),
              list.visualRect(list.model()->index(1, 0)).height());

    // Recent: the date before the path, relative to the moment of drawing.
    rows->setShowsDate(true);
    // The notes are stamped 1'700'000'000, so this moment is 10'805 seconds later. The five extra
    // seconds keep it just past three whole hours.
    rows->setNow(QDateTime::fromSecsSinceEpoch(1'700'000'000 + 3 * 3600 + 5));
    // Here the entries have no snippet at all (nullopt), whereas the search hit above had an empty
    // one.
    list.noteModel()->reset({{note, std::nullopt}, {other, std::nullopt}});
    EXPECT_EQ(look(0).date, "3 hours ago");
    EXPECT_LT(look(0).dateRect.right(), look(0).pathRect.left());

    // Selection goes by note ID, not by row: ID 1 is the note in row 0.
    list.noteModel()->setSelectedID(1);
    EXPECT_EQ(look(0).titleFont.weight(), QFont::DemiBold);
    EXPECT_EQ(look(1).titleFont.weight(), QFont::Normal);
    // Drawn: the selected row is tinted, the other not; both carry their title in ink.
    const QImage shot = list.viewport()->grab().toImage();
    // Compares a pixel 8 in from the left edge of the box with one 3 beyond its right edge. This
    // works only while no text or icon is drawn at the left point and the box leaves a margin on
    // its right.
    const auto tinted = [&](const QRect& box) {
        const QColor background = shot.pixelColor(box.right() + 3, box.center().y());
        return shot.pixelColor(box.left() + 8, box.center().y()) != background;
    };
    // Looks for a pixel in the first 40 columns that differs from the top right corner of the same
    // box. The reference lies inside the box, so the tint of a selected row does not count as ink.
    // The title must be short enough to leave that corner empty.
    const auto inked = [&](const QRect& box) {
        const QColor background = shot.pixelColor(box.right(), box.top());
        for (int x = box.left(); x < box.left() + 40; ++x)
            for (int y = box.top(); y <= box.bottom(); ++y)
                if (shot.pixelColor(x, y) != background) return true;
        return false;
    };
    EXPECT_TRUE(tinted(look(0).fill));
    EXPECT_FALSE(tinted(look(1).fill));
    EXPECT_TRUE(inked(look(0).titleRect));
    EXPECT_TRUE(inked(look(1).titleRect));
    list.noteModel()->setSelectedID(std::nullopt);
    EXPECT_EQ(look(0).titleFont.weight(), QFont::Normal);

    // No stored scale, an unknown one, and "large".
    for (const auto& [scale, size] :
         {std::pair<QVariant, double>{QVariant(), 12}, {QString("huge"), 12}, {QString("large"), 15}}) {
        // An invalid QVariant stands for a setting that is absent, so the key is removed rather
        // than stored with an empty value.
        if (scale.isValid())
            platform::Settings::standard().setValue("uiTextScale", scale);
        else
            platform::Settings::standard().remove("uiTextScale");
        // The new scale is read on request here. The expected size goes through uiFont as well, so
        // both sides get the same conversion from the nominal 12 or 15.
        rows->refreshFonts();
        EXPECT_DOUBLE_EQ(look(0).titleFont.pointSizeF(), app::uiFont(size).pointSizeF());
    }
}

// Checks which row signals an update sends, not just the final order, since views keep their
// selection and scroll position through moves but lose them on a reset.
TEST(NoteListModel, UpdatesMoveInsertAndRemoveRowsInPlace) {
    // Builds entries that depend on the ID alone: 2 gives "n2.md" titled "N2". The same ID in two
    // lists therefore means an equal entry, and a difference between lists is purely one of order
    // or presence.
    const auto notes = [](std::initializer_list<int> ids) {
        QList<desk::NoteListEntry> entries;
        for (int id : ids)
            entries.append(
                desk::NoteListEntry{{id, QString("n%1.md").arg(id), QString("N%1").arg(id), 0}, {}});
        return entries;
    };
    const auto ids = [](const desk::NoteListModel& model) {
        QList<int> shown;
        for (const desk::NoteListEntry& entry : model.entries()) shown.append(int(entry.note.id));
        return shown;
    };
    const struct {
        const char* what;
        QList<desk::NoteListEntry> before, after;
        // These count signals, not rows: emptying a list of two is one removal covering both.
        // Moves are the fewest that do the job. Reversing 1 2 3 4 takes three, as one note can
        // stay while the others move round it, and sending the first of five to the end takes one,
        // not four.
        int moves, inserts, removes;
    } cases[] = {
        {"the changed note goes to the top", notes({1, 2, 3, 4, 5}), notes({4, 1, 2, 3, 5}), 1, 0, 0},
        {"a note goes down", notes({1, 2, 3, 4, 5}), notes({2, 3, 4, 5, 1}), 1, 0, 0},
        {"new and gone", notes({1, 2, 3, 4}), notes({9, 1, 3, 4, 8}), 0, 2, 1},
        {"two swap", notes({1, 2, 3, 4}), notes({1, 3, 2, 4}), 1, 0, 0},
        {"reversed", notes({1, 2, 3, 4}), notes({4, 3, 2, 1}), 3, 0, 0},
        {"emptied", notes({1, 2}), notes({}), 0, 0, 1},
    };
    for (const auto& c : cases) {
        desk::NoteListModel model;
        model.reset(c.before);
        // The spies are attached after the reset, so they record only what the update does.
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.update(c.after);
        QList<int> wanted;
        for (const desk::NoteListEntry& entry : c.after) wanted.append(int(entry.note.id));
        EXPECT_EQ(ids(model), wanted) << c.what;
        EXPECT_EQ(moved.size(), c.moves) << c.what;
        EXPECT_EQ(inserted.size(), c.inserts) << c.what;
        EXPECT_EQ(removed.size(), c.removes) << c.what;
        // The one reset is the call that filled the model above; a second would mean the update
        // replaced the whole list.
        EXPECT_EQ(model.resetCount(), 1) << c.what;
    }

    // A renamed note keeps its row and only that row says it changed.
    desk::NoteListModel model;
    model.reset(notes({1, 2, 3}));
    QList<desk::NoteListEntry> renamed = notes({1, 2, 3});
    // The ID stays the same, which is how the row is recognised as the same note under a new
    // title.
    renamed[1].note.title = "Renamed";
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.update(renamed);
    ASSERT_EQ(changed.size(), 1);
    // The first two arguments of dataChanged are the top left and bottom right index; both being
    // row 1 limits the change to that row.
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
    EXPECT_EQ(model.entry(1).note.title, "Renamed");

    // A change worked out (on another thread) against a list the model no longer shows is worked
    // out again against the one it shows, so the rows still end as the answer has them.
    model.reset(notes({1, 2, 3}));
    const auto stale = desk::NoteListChange::between(model.entries(), notes({3, 1, 2}), 256);
    model.update(notes({2, 1, 3, 4}));
    // The stale change was worked out from 1 2 3 and lifts the third row to the top. Played as it
    // stands on 2 1 3 4 it would give 3 2 1 4, with note 4 left over, instead of the wanted 3 1 2.
    model.apply(stale);
    EXPECT_EQ(ids(model), QList<int>({3, 1, 2}));

    // Too much changed at once: taken whole.
    QList<desk::NoteListEntry> many, others;
    // The two lists share no note: IDs run from 0 in one and from 10'000 in the other. They stay
    // apart as long as maxSteps is at most 5'000.
    for (int i = 0; i < 2 * desk::NoteListModel::maxSteps; ++i) {
        many.append(desk::NoteListEntry{{i, "a.md", "A", 0}, {}});
        others.append(desk::NoteListEntry{{10'000 + i, "b.md", "B", 0}, {}});
    }
    model.reset(many);
    // Read after the model is filled, so that the difference below belongs to the update alone.
    const int resets = model.resetCount();
    model.update(others);
    EXPECT_EQ(model.resetCount(), resets + 1);
    EXPECT_EQ(model.entries(), others);
}

// Follows the last note from unset to set, and then a link appended to it in three situations: not
// open, open in a hidden tab, and on screen.
TEST_F(VaultViewsTest, RowMenuAndPreviewHeaderFollowTheLastNote) {
    write("Romans Outline.md", "# Romans Outline\n");
    write("Journal.md", "# Journal\n");
    openVault();
    const VaultKit::NoteRow outline = row("Romans Outline.md");
    const QUuid paneID = controller->activePane()->id;

    // The menu is made without a parent, so the unique_ptr owns it. No last note is set yet, hence
    // no entry for appending a link.
    std::unique_ptr<QMenu> menu(
        NotesBrowserTabView::rowContextMenu(controller.get(), vault.get(), paneID, outline, {}, {}, nullptr));
    EXPECT_EQ(actionTexts(menu.get()),
              QStringList({"Open as Tab", "Copy Link", "Rename…", "—", "Move to Trash…"}));
    app::NotePreview preview(controller.get(), vault.get(), paneID, {});
    preview.setNote(outline, "# Romans Outline\n");
    EXPECT_EQ(preview.headerButtons().size(), 3);

    controller->setLastNoteRelPath("Journal.md");
    // A menu is fixed once built and has to be made again to show the new entry. The preview
    // header is the same object as before and gains its fourth button by itself.
    menu.reset(
        NotesBrowserTabView::rowContextMenu(controller.get(), vault.get(), paneID, outline, {}, {}, nullptr));
    EXPECT_EQ(actionTexts(menu.get()), QStringList({"Open as Tab", "Copy Link", "Rename…",
                                                    "Append Link to “Journal”", "—", "Move to Trash…"}));
    EXPECT_EQ(preview.headerButtons().size(), 4);
    EXPECT_EQ(preview.headerButtons().last()->toolTip(), "Append a link to this note into “Journal”");

    // Not open in any pane: appended to the file.
    desk::NotesBrowserState::appendLink(controller->lastNoteRelPath(), controller->shownNotes(), vault.get(),
                                        "Romans Outline");
    // The added text is a line break, the link and a line break. After the final line break of the
    // heading this leaves one blank line before the link.
    EXPECT_EQ(read("Journal.md"), "# Journal\n\n[[Romans Outline]]\n");

    // Open in a pane but with no view on screen (a tab not showing): still reaches the file, once.
    desk(LayoutNode(pane({noteTab("Journal.md")})));
    controller->setLastNoteRelPath("Journal.md");
    QSignalSpy posted(&platform::AppNotifications::shared(), &platform::AppNotifications::posted);
    desk::NotesBrowserState::appendLink(controller->lastNoteRelPath(), controller->shownNotes(), vault.get(),
                                        "Romans Outline");
    EXPECT_EQ(read("Journal.md"), "# Journal\n\n[[Romans Outline]]\n\n[[Romans Outline]]\n");
    // On screen: posted to its view, which takes it into the text it edits.
    controller->shownNotes().add("Journal.md");
    desk::NotesBrowserState::appendLink(controller->lastNoteRelPath(), controller->shownNotes(), vault.get(),
                                        "Romans 8");
    // The spy has been listening since before the append to the hidden tab, so a single post also
    // proves that the earlier append went to the file without posting.
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0][0].toString(), "appendToNote");
    EXPECT_EQ(posted[0][1].toMap().value("relPath").toString(), "Journal.md");
    EXPECT_EQ(posted[0][1].toMap().value("snippet").toString(), "\n[[Romans 8]]\n");
    // Undoes the registration made by hand above, since no real view exists here to take itself
    // off the list.
    controller->shownNotes().remove("Journal.md");

    menu.reset(
        NotesBrowserTabView::rowContextMenu(controller.get(), vault.get(), paneID, outline, {}, {}, nullptr));
    action(menu.get(), "Copy Link")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "[[Romans Outline]]");
}

// Covers the key that stands for size and font, and then when a preview renders again and where it
// leaves the scroll bar.
TEST_F(VaultViewsTest, PreviewStylesOnlyWhenTextOrKeyChange) {
    // The key is the size with one decimal, a bar and the font family, or "sys" when no family is
    // given.
    EXPECT_EQ(app::MarkdownPreview::styleKey(14, QString("Georgia")), "14.0|Georgia");
    EXPECT_EQ(app::MarkdownPreview::styleKey(15.5, std::nullopt), "15.5|sys");

    platform::Settings::standard().setValue("readingFont", "Source Sans 3");
    platform::Settings::standard().remove("bodySize");
    app::NotePreview header(controller.get(), vault.get(), {}, {});
    header.setNote({1, "a.md", "A", 0}, "# A\n");
    // With no stored body size the preview uses 14, and the font name stored above results in the
    // system font, not in a key with that name.
    EXPECT_EQ(header.preview()->currentStyleKey(), "14.0|sys");

    app::MarkdownPreview preview;
    preview.resize(500, 200);
    preview.show();
    QString longText;
    // 200 paragraphs in a view 200 pixels high give the scroll bar a range. At the halfway
    // position, a kept place can be told from a jump to the top.
    for (int i = 0; i < 200; ++i) longText += "Line " + QString::number(i) + "\n\n";
    preview.update(longText, 14, std::nullopt);
    QScrollBar* bar = preview.textView()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const int renders = preview.renderCount();
    preview.update(longText, 14, std::nullopt);
    EXPECT_EQ(preview.renderCount(), renders);  // nothing changed: untouched
    preview.update(longText, 16, std::nullopt);
    EXPECT_EQ(preview.renderCount(), renders + 1);
    EXPECT_GT(bar->value(), 0);  // a size change keeps the place
    preview.update(longText + "more\n", 16, std::nullopt);
    EXPECT_EQ(bar->value(), 0);  // a new text starts at the top
}

// Uses one prompt object for several renames in a row. Each attempt closes it, so setTarget comes
// before each new one.
TEST_F(VaultViewsTest, RenamePromptMessagesRetargetsAndRefills) {
    EXPECT_EQ(app::vaultprompts::renameMessage(0), "No other notes link here.");
    EXPECT_EQ(app::vaultprompts::renameMessage(1), "Wikilinks in 1 other note will be updated to match.");
    EXPECT_EQ(app::vaultprompts::renameMessage(2), "Wikilinks in 2 other notes will be updated to match.");

    write("Studies/Romans 8 Study.md", "# Romans 8\n");
    write("Other.md", "See [[Romans 8 Study]].\n");
    openVault();
    desk(LayoutNode(pane({noteTab("Studies/Romans 8 Study.md")})));
    QWidget host;
    QStringList renamed;
    // The callback receives the path the note has after the rename; the list shows how often it
    // ran and with what.
    app::RenameNotePrompt prompt(vault.get(), controller.get(), &host,
                                 [&](const QString& path) { renamed.append(path); });
    const VaultKit::NoteRow note = row("Studies/Romans 8 Study.md");

    prompt.setTarget(note);
    EXPECT_EQ(prompt.text(), "Romans 8 Study");
    EXPECT_EQ(prompt.message(), "Wikilinks in 1 other note will be updated to match.");
    // Accepting an unchanged name counts as success: the callback runs with the old path and the
    // tab stays as it was.
    prompt.rename();  // the same name
    EXPECT_FALSE(prompt.isOpen());
    EXPECT_EQ(renamed, QStringList({"Studies/Romans 8 Study.md"}));
    EXPECT_EQ(noteTabPaths(), QStringList({"Studies/Romans 8 Study.md"}));

    prompt.setTarget(note);
    // A slash would make the name a path, so it is refused. The prompt still closes, but the
    // callback does not run and the count stays at one.
    prompt.setText("a/b");
    prompt.rename();
    EXPECT_FALSE(prompt.isOpen());
    EXPECT_EQ(renamed.size(), 1);
    EXPECT_EQ(noteTabPaths(), QStringList({"Studies/Romans 8 Study.md"}));

    prompt.setTarget(note);
    prompt.setText("typed away");
    prompt.dialog()->cancelButton()->click();
    EXPECT_FALSE(prompt.isOpen());
    prompt.setTarget(note);
    // The field is filled from the note each time a target is set, so text typed before a cancel
    // does not come back.
    EXPECT_EQ(prompt.text(), "Romans 8 Study");

    prompt.setText("Romans Eight");
    prompt.dialog()->acceptButton()->click();
    // Only the name is typed; the folder and the extension are kept, so "Romans Eight" becomes
    // "Studies/Romans Eight.md".
    EXPECT_EQ(renamed.last(), "Studies/Romans Eight.md");
    EXPECT_EQ(noteTabPaths(), QStringList({"Studies/Romans Eight.md"}));
    EXPECT_TRUE(exists("Studies/Romans Eight.md"));
}

// One tree goes through menus, moves, drops, trash and new notes in turn; the later parts rely on
// where the earlier ones left the files.
TEST_F(VaultViewsTest, FolderTreeOrderMovesTrashAndDrops) {
    write("Studies/Intro.md", "# Intro\n");
    write("Studies/Romans/Romans 1.md", "# Romans 1\n");
    write("Root Note.md", "# Root Note\n");
    openVault();
    QStringList selected;
    app::VaultFolderTree tree(vault.get(), controller.get(),
                              [&](const VaultKit::NoteRow& note) { selected.append(note.relPath); });
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    // Folders come before notes: "Studies" stands above "Root Note" although the alphabet would
    // put it after.
    EXPECT_EQ(tree.topLevelItem(0)->text(0), "Studies");
    EXPECT_FALSE(tree.topLevelItem(0)->isExpanded());
    EXPECT_EQ(tree.topLevelItem(1)->text(0), "Root Note");
    std::unique_ptr<QMenu> menu(tree.noteMenu(row("Root Note.md")));
    EXPECT_EQ(actionTexts(menu.get()),
              QStringList({"Open as Tab", "Copy Link", "Rename…", "Move To", "—", "Move to Trash…"}));
    // The submenu belongs to the menu above and is triggered further down, so that menu has to
    // stay alive until then.
    QMenu* moveTo = action(menu.get(), "Move To")->menu();
    EXPECT_EQ(actionTexts(moveTo), QStringList({"Vault root", "Studies", "Studies/Romans"}));

    // Expansion survives a rebuild.
    tree.itemForFolder("Studies")->setExpanded(true);
    pass();
    // The items are looked up again rather than kept as pointers, because a rebuild may replace
    // them.
    EXPECT_TRUE(tree.itemForFolder("Studies")->isExpanded());
    EXPECT_FALSE(tree.itemForFolder("Studies/Romans")->isExpanded());

    // A move retargets the note's tabs in both panes; a refused one (same folder) none.
    const Pane left = pane({noteTab("Root Note.md")});
    const Pane right = pane({noteTab("Root Note.md")});
    desk(LayoutNode(
        layout_model::Split{layout_model::Axis::horizontal, 0.5, LayoutNode(left), LayoutNode(right)}));
    // The empty string is the vault root, where the note already lies.
    tree.moveNote("Root Note.md", "");
    EXPECT_EQ(noteTabPaths(), QStringList({"Root Note.md", "Root Note.md"}));
    action(moveTo, "Studies/Romans")->trigger();
    EXPECT_EQ(noteTabPaths(), QStringList({"Studies/Romans/Root Note.md", "Studies/Romans/Root Note.md"}));
    EXPECT_TRUE(exists("Studies/Romans/Root Note.md"));
    pass();

    // Drops from outside change nothing; this tree's own drag moves.
    QMimeData hello;
    hello.setText("hello");
    tree.dropOnFolder(&hello, "Studies");
    QMimeData forged;
    forged.setText("vaultnote:../x");
    tree.dropOnFolder(&forged, "Studies");
    QMimeData outsider;
    outsider.setText("vaultnote:Studies/Intro.md");
    // This drag has the same text as the tree's own drag further down and even carries the tree's
    // format, but with a different value. The text and the presence of the format are thus not
    // enough to move a note.
    outsider.setData(app::VaultFolderTree::ownDragFormat, "{not this tree}");
    tree.dropOnFolder(&outsider, "Studies/Romans");
    EXPECT_TRUE(exists("Studies/Intro.md"));
    std::unique_ptr<QMimeData> own(tree.dragData(row("Studies/Intro.md")));
    EXPECT_EQ(own->text(), "vaultnote:Studies/Intro.md");
    tree.dropOnFolder(own.get(), "Studies/Romans");
    EXPECT_TRUE(exists("Studies/Romans/Intro.md"));
    pass();

    // Trash: confirmed, the tabs close; a failed trash (file already gone) closes none.
    desk(LayoutNode(pane({noteTab("Studies/Romans/Root Note.md"), noteTab("Studies/Romans/Intro.md")})));
    tree.beginTrash(row("Studies/Romans/Root Note.md"));
    auto* box = dialog<QMessageBox>("trashConfirmation");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Move “Root Note” to the Trash?");
    EXPECT_EQ(box->informativeText(), "The file is recoverable from the Trash.");
    box->findChild<QPushButton*>("moveToTrashButton")->click();
    EXPECT_FALSE(exists("Studies/Romans/Root Note.md"));
    EXPECT_EQ(noteTabPaths(), QStringList({"Studies/Romans/Intro.md"}));
    // The row is fetched while the file still exists, then the file is deleted directly on disk,
    // so the trash step fails and the tab must stay.
    const VaultKit::NoteRow intro = row("Studies/Romans/Intro.md");
    QFile::remove(vaultPath("Studies/Romans/Intro.md"));
    tree.beginTrash(intro);
    dialog<QMessageBox>("trashConfirmation")->findChild<QPushButton*>("moveToTrashButton")->click();
    EXPECT_EQ(noteTabPaths(), QStringList({"Studies/Romans/Intro.md"}));

    // "New Note Here" at Romans 8, twice.
    reader->setBookNum(45);
    reader->setChapterNum(8);
    tree.newNoteHere("Studies");
    // The name comes from the reader's place, Romans 8, and is taken the second time. The new note
    // gets a 2 appended instead of overwriting the first, and becomes the last note.
    tree.newNoteHere("Studies");
    EXPECT_TRUE(exists("Studies/Romans 8.md"));
    EXPECT_TRUE(exists("Studies/Romans 8 2.md"));
    EXPECT_EQ(controller->lastNoteRelPath(), "Studies/Romans 8 2.md");

    // Picking a note selects it.
    pass();
    tree.itemForFolder("Studies")->setExpanded(true);
    QTreeWidgetItem* item = tree.itemForNote("Studies/Romans 8.md");
    ASSERT_NE(item, nullptr);
    emit tree.itemClicked(item, 0);
    // The list has been filling since the start of the test, so a single entry also shows that
    // moving, trashing and creating notes did not call the selection callback.
    EXPECT_EQ(selected, QStringList({"Studies/Romans 8.md"}));
}

// Checks that the tree hands its prompts the right target: the parent folder for a new folder, and
// the note's name and link count for a rename.
TEST_F(VaultViewsTest, FolderTreePromptsCreateFoldersAndRename) {
    write("Studies/Romans 8.md", "# Romans 8\n");
    openVault();
    app::VaultFolderTree tree(vault.get(), controller.get(), {});
    tree.beginNewFolder("Studies");
    auto* prompt = tree.newFolderDialog();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->message(), "Inside Studies");
    prompt->field()->setText("Greek");
    prompt->acceptButton()->click();
    EXPECT_TRUE(QFileInfo(vaultPath("Studies/Greek")).isDir());

    tree.beginRename(row("Studies/Romans 8.md"));
    EXPECT_EQ(tree.renamePrompt()->text(), "Romans 8");
    // This is the only note in the vault, so there is nothing that could link to it.
    EXPECT_EQ(tree.renamePrompt()->message(), "No other notes link here.");
}
