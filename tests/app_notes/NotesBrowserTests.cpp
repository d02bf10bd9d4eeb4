/*
 * Shows a notes browser tab over a vault of Markdown files and checks what the user would see and
 * what ends up on disk. A test writes its files, opens the vault and then shows the browser, in
 * that order, because the list is filled from the vault's index. Clicks and setters change the
 * query, mode, tag or selection; the rows follow only when the index has answered, so settle()
 * comes before reading a new list. Choices about the layout are read back from the tab's state in
 * the controller, while renaming, trashing and creating are checked through the files.
 */
#include "VaultViewsFixture.h"

#include "app/notes/EmptyStateView.h"
#include "app/notes/NoteListView.h"
#include "app/notes/NotePreview.h"
#include "app/notes/NotesBrowserTabView.h"
#include "app/notes/RenameNotePrompt.h"
#include "app/notes/VaultFolderTree.h"
#include "app/notes/VaultPrompts.h"
#include "desk/NoteListModel.h"
#include "platform/Popover.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace vaultviews;
using app::NotesBrowserTabView;
using Mode = NotesBrowserTabView::Mode;

namespace {

struct NotesBrowserTest : VaultViewsTest {
    TabDescriptor tab;
    QUuid paneID;
    // A repeated showBrowser() builds the next view before this pointer lets go of the previous
    // one, so two may briefly exist over the same controller and vault.
    std::unique_ptr<NotesBrowserTabView> view;

    // A one-pane desk whose notes tab carries `state`, and the browser over it at `width`.
    void showBrowser(int width = 900, QMap<QString, QString> state = {}) {
        // The same descriptor goes into the pane and into the view, so that tab.id names one tab
        // on both sides. Tests rely on this when they change its state through the controller.
        tab = TabDescriptor::make(TabKind::notes, {}, std::nullopt, std::move(state));
        const Pane p = pane({tab});
        paneID = p.id;
        desk(LayoutNode(p));
        view = std::make_unique<NotesBrowserTabView>(controller.get(), vault.get(), paneID, tab);
        view->resize(width, 600);
        view->show();
        settle();
    }
    // The note list's answer comes from the index off the window's thread.
    void settle() {
        // One turn of the event loop lets queued work run before waiting, and the second delivers
        // what was posted while the answer arrived. A failed ASSERT here leaves only this helper,
        // not the calling test.
        QCoreApplication::processEvents();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !view->isWaiting(); }));
        QCoreApplication::processEvents();
    }
    QString listState() const {
        const auto p = controller->layout().pane(paneID);
        return p ? p->tabs.value(0).state.value("list", "<none>") : "<no pane>";
    }
    QStringList shownTitles() const {
        QStringList titles;
        for (const NotesBrowserTabView::ShownRow& row : view->rows()) titles.append(row.note.title);
        return titles;
    }
    // Gives the first row with this title, or nothing when the list has none. Callers that use ->
    // on the result need the note to be listed already.
    std::optional<NotesBrowserTabView::ShownRow> rowTitled(const QString& title) const {
        for (const NotesBrowserTabView::ShownRow& row : view->rows())
            if (row.note.title == title) return row;
        return std::nullopt;
    }
    // A click where the row is drawn.
    void click(const std::optional<NotesBrowserTabView::ShownRow>& row) {
        // The row is checked first because its rect is read next. That rect is in the viewport's
        // coordinates, so the click goes to the viewport and not to the list around it, five
        // pixels inside the corner.
        ASSERT_TRUE(row.has_value());
        QTest::mouseClick(view->noteList()->viewport(), Qt::LeftButton, {},
                          row->rect.topLeft() + QPoint(5, 5));
    }
    // Setting a file time needs an open file, and ReadWrite opens it without emptying it as
    // WriteOnly alone would. Call this before openVault() so that the index reads the chosen time.
    void setMTime(const QString& relPath, qint64 secs) {
        QFile file(vaultPath(relPath));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(secs), QFileDevice::FileModificationTime));
    }
};

}  // namespace

TEST_F(NotesBrowserTest, NoVaultShowsThePlaceholder) {
    showBrowser();
    EXPECT_TRUE(view->noVaultPlaceholder()->isVisible());
    EXPECT_EQ(view->noVaultPlaceholder()->titleLabel()->text(), "No vault chosen");
    EXPECT_EQ(view->noVaultPlaceholder()->button()->text(), "Choose Vault…");
    EXPECT_FALSE(view->searchField()->isVisible());
}

TEST_F(NotesBrowserTest, WidthRuleAndListState) {
    // The limit itself still counts as wide: 470 is not narrow, 469.5 is. The resizes at the end
    // of the test check the same edge on the real widget, with 470 and 469.
    EXPECT_FALSE(desk::NotesBrowserState::isNarrowWidth(470));
    EXPECT_TRUE(desk::NotesBrowserState::isNarrowWidth(469.5));
    write("A.md", "# A\n");
    openVault();
    // A missing key, an empty value and "1" all show the list; only "0" hides it. The hidden case
    // has to stay last, because the toggle click after the loop starts from the view it leaves
    // behind.
    for (const auto& [state, shown] : {std::pair<QMap<QString, QString>, bool>{{}, true},
                                       {{{"list", ""}}, true},
                                       {{{"list", "1"}}, true},
                                       {{{"list", "0"}}, false}}) {
        showBrowser(900, state);
        EXPECT_EQ(view->isListShown(), shown);
        EXPECT_EQ(view->listArea()->isVisible(), shown);
        EXPECT_TRUE(view->previewArea()->isVisible());
        EXPECT_EQ(view->listToggle()->toolTip(), shown ? "Hide the note list" : "Show the note list");
        EXPECT_EQ(view->listToggle()->accessibleName(), "Toggle note list");
    }
    // Showing the list again stores an empty string, not "1", so the state goes back to its
    // default value.
    view->listToggle()->click();
    EXPECT_EQ(listState(), "");
    EXPECT_TRUE(view->listArea()->isVisible());
    view->resize(470, 600);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->isNarrow());
    // One pixel less makes the view narrow, where there is room for one part only: the list is
    // still marked as shown, so it stays and the preview gives way.
    view->resize(469, 600);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->isNarrow());
    EXPECT_TRUE(view->listArea()->isVisible());
    EXPECT_FALSE(view->previewArea()->isVisible());
}

TEST_F(NotesBrowserTest, PickingHidesTheListWhenNarrowOnly) {
    write("Studies/Romans 8.md", "# Romans 8\n#grace\n");
    openVault();
    const auto pickInEveryMode = [&](int width) {
        QStringList states;
        // Puts the list back to shown and drops the selection between picks. Otherwise a "0" left
        // by one way of picking would pass for the result of the next, and picking the same note
        // again would change nothing.
        const auto reset = [&] {
            controller->setTabState(tab.id, "list", "");
            view->select(std::nullopt);
        };
        showBrowser(width);
        click(rowTitled("Romans 8"));  // Recent
        states.append(listState());
        reset();
        view->setQuery("grace");
        settle();
        click(rowTitled("Romans 8"));  // a search hit
        states.append(listState());
        reset();
        // The query is cleared before the mode changes because a search takes the place of the
        // mode's own list.
        view->setQuery("");
        view->setMode(Mode::folders);
        view->folderTree()->itemForFolder("Studies")->setExpanded(true);
        // The tree's signal is emitted directly, which runs the view's handler without needing the
        // item's position on screen.
        emit view->folderTree()->itemClicked(view->folderTree()->itemForNote("Studies/Romans 8.md"), 0);
        states.append(listState());
        reset();
        view->setMode(Mode::tags);
        view->setSelectedTag("grace");
        settle();
        click(rowTitled("Romans 8"));
        states.append(listState());
        EXPECT_EQ(view->selected()->relPath, "Studies/Romans 8.md");
        return states;
    };
    // At 400 each of the four picks writes "0". At 900 a pick writes nothing: the first finds the
    // key still missing, and the other three find the empty string that reset() stored.
    EXPECT_EQ(pickInEveryMode(400), QStringList({"0", "0", "0", "0"}));
    EXPECT_EQ(pickInEveryMode(900), QStringList({"<none>", "", "", ""}));
}

TEST_F(NotesBrowserTest, ListsInTheIndexOrderAndStateSurvivesARevision) {
    write("Beta.md", "# Beta\nabout grace #faith\n");
    write("Alpha.md", "# Alpha\nabout grace\n");
    write("Gamma.md", "# Gamma\n");
    // Beta and Alpha share a time and Gamma is older, so the expected order needs both rules:
    // newest first, then by title. Beta is written before Alpha so that the order of writing
    // cannot give the right answer by chance.
    setMTime("Beta.md", 1'700'000'000);
    setMTime("Alpha.md", 1'700'000'000);
    setMTime("Gamma.md", 1'600'000'000);
    openVault();
    showBrowser();
    EXPECT_EQ(shownTitles(), QStringList({"Alpha", "Beta", "Gamma"}));  // equal times keep title order
    EXPECT_TRUE(rowTitled("Alpha")->showsDate);

    view->setQuery("   ");  // blanks still search; the index decides
    EXPECT_EQ(view->query(), "   ");
    view->setQuery("grace");
    EXPECT_EQ(shownTitles().size(), 3) << "the last list stands until the index answers";
    settle();
    // Alpha and Beta contain "grace" and Gamma does not. Search hits also drop the date that the
    // recent list shows.
    EXPECT_EQ(shownTitles().size(), 2);
    EXPECT_FALSE(rowTitled("Alpha")->showsDate);

    view->setQuery("");
    view->setMode(Mode::tags);
    // Read without settle(): the tag names are there at once, and only the notes under a chosen
    // tag have to be waited for.
    EXPECT_EQ(view->tagRows(), QStringList({"faith"}));
    view->setSelectedTag("faith");
    settle();
    EXPECT_EQ(shownTitles(), QStringList({"Beta"}));
    view->setMode(Mode::recent);
    view->setMode(Mode::tags);
    settle();
    EXPECT_EQ(view->selectedTag(), "faith");
    EXPECT_EQ(shownTitles(), QStringList({"Beta"}));

    view->select(row("Beta.md"));
    view->setQuery("grace");
    // The count is taken after the query is set and before the new file exists, so a later rise
    // can show that the view took in the new revision.
    const int before = view->rebuildCount();
    write("Delta.md", "# Delta\nmore grace\n");
    pass();
    settle();
    EXPECT_GT(view->rebuildCount(), before);
    EXPECT_EQ(view->query(), "grace");
    EXPECT_EQ(view->mode(), Mode::tags);
    EXPECT_EQ(view->selectedTag(), "faith");
    EXPECT_EQ(view->selected()->relPath, "Beta.md");
    // Alpha, Beta and Delta match "grace". The tag "faith" alone would list just Beta, so three
    // rows show that the search still rules over the remembered tag.
    EXPECT_EQ(shownTitles().size(), 3);
    EXPECT_TRUE(rowTitled("Beta")->selected);
}

TEST_F(NotesBrowserTest, NoTagsShowsThePlaceholder) {
    // The "# " here starts a heading and is not a tag, so the vault has a note but no tags.
    write("Plain.md", "# Plain\n");
    openVault();
    showBrowser();
    view->setMode(Mode::tags);
    ASSERT_NE(view->noTagsPlaceholder(), nullptr);
    EXPECT_TRUE(view->noTagsPlaceholder()->isVisible());
}

TEST_F(NotesBrowserTest, TrashConfirmationAndSelection) {
    // With no linking notes the first sentence is left out entirely, and one note takes the
    // singular.
    EXPECT_EQ(app::vaultprompts::trashMessage(0), "The file is recoverable from the Trash.");
    EXPECT_EQ(app::vaultprompts::trashMessage(1),
              "1 linking note will stop resolving. The file is recoverable from the Trash.");
    EXPECT_EQ(app::vaultprompts::trashMessage(2),
              "2 linking notes will stop resolving. The file is recoverable from the Trash.");
    write("Target.md", "# Target\n");
    write("Other.md", "# Other\n");
    write("L1.md", "[[Target]]\n");
    write("L2.md", "[[Target]]\n");
    openVault();
    showBrowser();
    const Pane second = pane({noteTab("Target.md")});
    // The first pane is rebuilt with the old paneID and tab so that the open view still finds its
    // place. Target.md is now open in both panes, which the last check of the test needs.
    controller->replaceLayout(Layout(LayoutNode(
        layout_model::Split{layout_model::Axis::horizontal, 0.5,
                            LayoutNode(Pane(paneID, {tab, noteTab("Target.md")}, 0)), LayoutNode(second)})));

    view->select(row("Target.md"));
    // beginTrash() returns with the question still open, so the test can find the box and press
    // its button. Trashing a note that is not selected must leave the selection alone.
    view->beginTrash(row("Other.md"));
    auto* box = dialog<QMessageBox>("trashConfirmation");
    ASSERT_NE(box, nullptr);
    box->findChild<QPushButton*>("moveToTrashButton")->click();
    EXPECT_FALSE(exists("Other.md"));
    EXPECT_EQ(view->selected()->relPath, "Target.md");

    view->beginTrash(row("Target.md"));
    box = dialog<QMessageBox>("trashConfirmation");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->informativeText(),
              "2 linking notes will stop resolving. The file is recoverable from the Trash.");
    box->findChild<QPushButton*>("moveToTrashButton")->click();
    EXPECT_FALSE(exists("Target.md"));
    EXPECT_FALSE(view->selected().has_value());
    // Tabs on the trashed note are closed in both panes, not just in the pane that holds the
    // browser.
    EXPECT_TRUE(noteTabPaths().isEmpty());
}

TEST_F(NotesBrowserTest, NewNotePopoverCreatesAndRefuses) {
    write("Tovramere Study/Existing.md", "# Existing\n");
    write("Studies/Romans.md", "# Romans\n");
    openVault();
    showBrowser();
    view->openNewNote();
    ASSERT_TRUE(view->newNotePopover()->isShown());
    QComboBox* folders = view->newNoteFolderPicker();
    QStringList options;
    for (int i = 0; i < folders->count(); ++i) options.append(folders->itemText(i));
    // The vault root comes first and the folders follow by name. The preselected entry is the last
    // of the three, so it is not simply the first in the list.
    EXPECT_EQ(options, QStringList({"Vault root", "Studies", "Tovramere Study"}));
    EXPECT_EQ(folders->currentText(), "Tovramere Study");

    // Surrounding blanks are cut before the title is judged: the first two leave nothing and the
    // third leaves a name starting with a dot. Return must refuse them just as the disabled button
    // does.
    for (const QString& blank : {QString("   "), QString("\t "), QString(" .hidden")}) {
        view->newNoteTitleField()->setText(blank);
        EXPECT_FALSE(view->createButton()->isEnabled()) << blank.toStdString();
        QTest::keyClick(view->newNoteTitleField(), Qt::Key_Return);
        EXPECT_TRUE(view->newNotePopover()->isShown());
    }
    // The blanks go and the slash becomes a dash, so "  a/b  " gives the file "a-b.md" and the
    // heading "# a-b" rather than a note inside a folder "a".
    view->newNoteTitleField()->setText("  a/b  ");
    EXPECT_TRUE(view->createButton()->isEnabled());
    folders->setCurrentIndex(0);
    view->createButton()->click();
    EXPECT_FALSE(view->newNotePopover()->isShown());
    EXPECT_EQ(read("a-b.md"), "# a-b\n\n");
    const auto p = controller->layout().pane(paneID);
    ASSERT_TRUE(p);
    // The new note opens in the browser's own pane and becomes its active tab.
    EXPECT_EQ(p->tabs.value(p->activeTab).resourceID, "a-b.md");

    // Without the notes folder at the top, "Vault root" is preselected.
    vault->setNotesFolder("Elsewhere");
    view->openNewNote();
    EXPECT_EQ(view->newNoteFolderPicker()->currentText(), "Vault root");
}

TEST_F(NotesBrowserTest, RenameKeepsTheSelectionOnTheNewPath) {
    // The front-matter title differs from both file names, so a title guessed from the new path
    // would be noticed.
    write("Old.md", "---\ntitle: Front Title\n---\nbody\n");
    openVault();
    showBrowser();
    view->select(row("Old.md"));
    view->beginRename(row("Old.md"));
    view->renamePrompt()->setText("New");
    view->renamePrompt()->rename();
    // Before the index has seen "New.md" the selection follows the file, its front-matter title kept.
    EXPECT_TRUE(exists("New.md"));
    ASSERT_TRUE(view->selected().has_value());
    EXPECT_EQ(view->selected()->relPath, "New.md");
    EXPECT_EQ(view->selected()->title, "Front Title");
    settle();
    pass();
    // And after: the index's row of the new path, still selected.
    ASSERT_TRUE(view->selected().has_value());
    EXPECT_EQ(view->selected()->relPath, "New.md");
    // The id now matches the index's own row, so the selection held over from the rename has been
    // replaced by the real one.
    EXPECT_EQ(view->selected()->id, row("New.md").id);
}

TEST_F(NotesBrowserTest, AChangeMovesItsRowAndKeepsTheListInPlace) {
    for (int i = 0; i < 60; ++i) {
        // Padding to two digits gives N00 to N59, and each note is one second newer than the one
        // before, so N59 is on top.
        const QString name = QString("N%1").arg(i, 2, 10, QChar(u'0'));
        write(name + ".md", "# " + name.toUtf8() + "\n");
        setMTime(name + ".md", 1'600'000'000 + i);
    }
    openVault();
    showBrowser(900);
    app::NoteListView* list = view->noteList();
    ASSERT_EQ(list->model()->rowCount(), 60);
    EXPECT_EQ(view->rows().first().note.title, "N59");
    view->select(row("N30.md"));
    QScrollBar* bar = list->verticalScrollBar();
    // Without something to scroll, the later check of the position would prove nothing. Halfway
    // down, a jump in either direction would show.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    const int resets = list->noteModel()->resetCount();
    QSignalSpy moved(list->model(), &QAbstractItemModel::rowsMoved);
    QSignalSpy removed(list->model(), &QAbstractItemModel::rowsRemoved);

    // Writing gives the file the current time, far later than the others, so N10 has to travel
    // from the lower part of the list to the top.
    write("N10.md", "# N10\nedited elsewhere\n");  // now the newest
    pass();
    settle();
    EXPECT_EQ(list->noteModel()->resetCount(), resets) << "taken by rows, not rebuilt";
    // One move signal, not a removal and an insertion: that is what lets the selection and scroll
    // position survive.
    EXPECT_EQ(moved.size(), 1);
    EXPECT_EQ(view->rows().first().note.title, "N10");
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_TRUE(rowTitled("N30")->selected);

    // The keyboard picks the current row with Return; a right click offers the row's menu.
    list->setFocus();
    list->setCurrentIndex(list->model()->index(2, 0));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(view->selected().has_value());
    EXPECT_EQ(view->selected()->id, view->rows().at(2).note.id);
    // The rect is read only now because the rows have moved since the list was first shown.
    const QRect third = view->rows().at(2).rect;
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, third.center(),
                                list->viewport()->mapToGlobal(third.center()));
    QCoreApplication::sendEvent(list->viewport(), &menuEvent);
    QMenu* menu = nullptr;
    // The menu is a window of its own, so it is looked for by name among the top-level widgets;
    // hidden ones are passed over.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "noteRowMenu" && widget->isVisible()) menu = qobject_cast<QMenu*>(widget);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().first()->text(), "Open as Tab");
    menu->close();

    // A note gone from the vault: its row alone goes.
    QFile::remove(vaultPath("N20.md"));
    pass();
    settle();
    EXPECT_EQ(list->noteModel()->resetCount(), resets);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(list->model()->rowCount(), 59);
    EXPECT_FALSE(rowTitled("N20").has_value());
}
