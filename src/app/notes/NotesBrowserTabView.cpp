/*
 * Shows a vault's notes in a tab: search results, recent notes, folders or tags on one side, a
 * preview of the picked note on the other. Query, mode and tag are kept in fields, and a change to
 * one of them goes through rebuildList, which asks the index off the window's thread and shows
 * note rows in one reused list. A picked row goes through select to the preview. Whether the list
 * is shown lives in the tab's state: edits go out with the layout controller and come back through
 * setTab. Vault changes run rebuildAll, and watched resize events fit the header and the panes to
 * the width.
 */
#include "app/notes/NotesBrowserTabView.h"

#include "VaultKit/VaultModel.h"
#include "app/notes/EmptyStateView.h"
#include "app/notes/NoteListView.h"
#include "app/notes/NotePreview.h"
#include "app/notes/NoteRowDelegate.h"
#include "app/notes/RenameNotePrompt.h"
#include "app/notes/VaultFolderTree.h"
#include "app/notes/VaultPrompts.h"
#include "app/notes/VaultViewStyle.h"
#include "desk/LayoutController.h"
#include "desk/NoteListModel.h"
#include "desk/NotesBrowserTabState.h"
#include "desk/TabStateEdit.h"
#include "platform/AppearanceFollower.h"
#include "platform/Popover.h"
#include "platform/SymbolIcon.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {
// Index queries of the lists: a missing index or a failing query is an empty list.
template <typename F>
auto fromIndex(VaultKit::VaultModel* vault, F&& run) -> decltype(run(*vault->index())) {
    // The result has whatever type `run` returns, so `{}` is an empty value of that type. Callers
    // cannot tell a failed query from one that found nothing: with tagCounts both end at the "No
    // tags yet" placeholder.
    if (!vault || !vault->index()) return {};
    try {
        return run(*vault->index());
    } catch (const std::exception&) {
        return {};
    }
}
// Wraps plain rows for the list model, with no excerpt. It runs inside index questions, off the
// window's thread, so it works on its argument alone.
QList<desk::NoteListEntry> entriesOf(const QList<VaultKit::NoteRow>& notes) {
    QList<desk::NoteListEntry> entries;
    entries.reserve(notes.size());
    for (const VaultKit::NoteRow& note : notes) entries.append({note, std::nullopt});
    return entries;
}
}  // namespace

// Builds every widget before the first rebuildAll, which uses the pages, the header, the list and
// the preview without checking that they exist. The signals that lead to a rebuild are connected
// after the widgets are made, for the same reason.
NotesBrowserTabView::NotesBrowserTabView(desk::LayoutController* controller, VaultKit::VaultModel* vault,
                                         QUuid paneID, const layout_model::TabDescriptor& tab,
                                         QWidget* parent)
    : QWidget(parent), controller_(controller), vault_(vault), paneID_(paneID), tab_(tab) {
    setObjectName("notesBrowserTabView");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    outer->addWidget(pages_);

    noVault_ = new EmptyStateView("folder.badge.questionmark", "No vault chosen",
                                  "Notes live as plain Markdown files in a folder you choose.",
                                  "Choose Vault…", pages_);
    noVault_->setObjectName("noVaultPlaceholder");
    connect(noVault_, &EmptyStateView::buttonClicked, this, [this] {
        if (vault_) vault_->chooseVault();
    });
    // The order of the two addWidget calls on `pages_` matters: rebuildAll picks by index, 0 for
    // this placeholder and 1 for the browser itself.
    pages_->addWidget(noVault_);

    auto* main = new QWidget(pages_);
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildHeader(column, main);
    column->addWidget(vaultstyle::divider(main));

    column->addWidget(buildContent(main), 1);
    pages_->addWidget(main);

    rename_ = new RenameNotePrompt(vault_, controller_, this, [this](const QString& newPath) {
        // The index learns the new name at its next pass: until then the row follows the file here,
        // keeping its title (a front-matter title stays; a title that was the old name becomes the new one).
        if (!selected_) return;
        VaultKit::NoteRow moved = *selected_;
        // The title is compared while `relPath` still holds the old path; once that is
        // overwritten, a title taken from the file name could no longer be told from one set in
        // the note. A note titled "Plan" in Plan.md, renamed to Budget.md, becomes "Budget"; one
        // titled "Third quarter" keeps its title.
        if (moved.title == noteFileStem(moved.relPath)) moved.title = noteFileStem(newPath);
        moved.relPath = newPath;
        select(moved);
    });

    if (vault_) {
        connect(vault_, &VaultKit::VaultModel::revisionChanged, this, &NotesBrowserTabView::rebuildAll);
        connect(vault_, &VaultKit::VaultModel::vaultURLChanged, this, &NotesBrowserTabView::rebuildAll);
    }
    if (controller_)
        connect(controller_, &desk::LayoutController::layoutChanged, this,
                &NotesBrowserTabView::layoutFollowed);
    rebuildAll();
    platform::AppearanceFollower::follow(this, [this] { updateHeader(); });
    vaultstyle::followScale(this, [this] {
        // Fonts come first, as the reset below has the rows measured with them. rebuildAll then
        // makes the tag rows anew, because their labels get a font only when they are built.
        notes_->rowDelegate()->refreshFonts();
        notes_->noteModel()->reset(notes_->noteModel()->entries());  // the rows are measured again
        updateHeader();
        rebuildAll();
    });
}

NotesBrowserTabView::~NotesBrowserTabView() {
    if (popover_) popover_->deleteLater();
}

// The note list beside the preview of the selected note.
QWidget* NotesBrowserTabView::buildContent(QWidget* main) {
    content_ = new QWidget(main);
    content_->setObjectName("notesContent");
    content_->installEventFilter(this);
    // The area's own width decides the narrow layout, not what its panes would like: the layout
    // does not pass their minimum widths up.
    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSizeConstraint(QLayout::SetNoConstraint);
    // Qt layouts take a minimum of 0 as not set and ask the widget for its hint instead. 1 is the
    // smallest value that counts as an explicit minimum.
    content_->setMinimumSize(1, 1);
    split_ = new QSplitter(Qt::Horizontal, content_);
    // Dragging the handle cannot shrink a pane to nothing. Panes are hidden by applyLayout alone,
    // so what is seen agrees with the tab's state.
    split_->setChildrenCollapsible(false);
    split_->setHandleWidth(1);
    listArea_ = new QWidget(split_);
    listArea_->setObjectName("noteListArea");
    // These limits, and the preview's 260 below, appear again in applyLayout, which restores them
    // when the tab is wide again. Change both places together.
    listArea_->setMinimumWidth(220);
    listArea_->setMaximumWidth(420);
    listLayout_ = new QVBoxLayout(listArea_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(0);
    buildNotesPage();
    previewArea_ = new QStackedWidget(split_);
    previewArea_->setObjectName("notePreviewArea");
    previewArea_->setMinimumWidth(260);
    noSelection_ = new EmptyStateView("note.text", "Select a note to preview", {}, {}, previewArea_);
    noSelection_->setObjectName("noSelectionPlaceholder");
    // `rename_` is made only after this method returns, so the callback must not run before the
    // constructor is done.
    preview_ = new NotePreview(
        controller_, vault_, paneID_, [this](const VaultKit::NoteRow& note) { beginRename(note); },
        previewArea_);
    previewArea_->addWidget(noSelection_);
    previewArea_->addWidget(preview_);
    split_->addWidget(listArea_);
    split_->addWidget(previewArea_);
    // With stretch 0 the list keeps its width as the tab grows and the preview takes the added
    // space.
    split_->setStretchFactor(0, 0);
    split_->setStretchFactor(1, 1);
    split_->setSizes({270, 600});
    contentLayout->addWidget(split_);
    return content_;
}

// Makes two rows: the header itself, and an empty row below it into which fitHeader moves the mode
// picker when the first gets too tight. The event filter goes on `main` last, when all that
// fitHeader measures is there.
void NotesBrowserTabView::buildHeader(QVBoxLayout* column, QWidget* main) {
    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 8, 8, 8);
    header->setSpacing(8);
    headerRow_ = header;
    toggle_ = vaultstyle::symbolButton({}, "noteListToggle", main);
    toggle_->setAccessibleName("Toggle note list");
    connect(toggle_, &QToolButton::clicked, this, &NotesBrowserTabView::toggleList);
    header->addWidget(toggle_);

    search_ = new QLineEdit(main);
    search_->setObjectName("notesSearchField");
    search_->setPlaceholderText("Search notes");
    search_->setAccessibleName("Search notes");
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, &NotesBrowserTabView::setQuery);
    header->addWidget(search_, 1);

    auto* picker = new QWidget(main);
    picker->setObjectName("notesModePicker");
    // At least its standard width, and as wide as its labels need at the interface scale.
    picker->setMinimumWidth(150);
    picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    modes_ = new QButtonGroup(this);
    modes_->setExclusive(true);
    for (Mode mode : desk::NotesBrowserState::allModes) {
        auto* button = new QToolButton(picker);
        button->setText(desk::NotesBrowserState::rawValue(mode));
        button->setObjectName("mode" + desk::NotesBrowserState::rawValue(mode));
        button->setCheckable(true);
        button->setChecked(mode == mode_);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The mode's number is the button's id, which lets modeButton find the button and the
        // click handler below cast the id back to a mode.
        modes_->addButton(button, static_cast<int>(mode));
        segments->addWidget(button);
    }
    // idClicked comes from clicks only, not from setChecked, so setMode can check a button without
    // being called again.
    connect(modes_, &QButtonGroup::idClicked, this, [this](int id) { setMode(static_cast<Mode>(id)); });
    header->addWidget(picker);
    picker_ = picker;

    newNote_ = vaultstyle::symbolButton("square.and.pencil", "newNoteButton", main, 14);
    newNote_->setToolTip("New note…");
    connect(newNote_, &QToolButton::clicked, this, &NotesBrowserTabView::openNewNote);
    header->addWidget(newNote_);
    column->addLayout(header);
    pickerRow_ = new QHBoxLayout;
    pickerRow_->setContentsMargins(8, 0, 8, 8);
    column->addLayout(pickerRow_);
    main->installEventFilter(this);
}

// Decides whether the mode picker fits beside the search field and moves it between the two header
// rows. Both rows belong to layouts of the same widget, so the picker's parent stays the same, and
// eventFilter relies on that parent to know whose events to follow.
void NotesBrowserTabView::fitHeader() {
    if (!picker_ || !headerRow_ || !pickerRow_) return;
    // The search field keeps room for its placeholder, its clear button and its frame.
    const int search = search_->fontMetrics().horizontalAdvance(search_->placeholderText()) + 48;
    const QMargins margins = headerRow_->contentsMargins();
    // The width needed for all four items in one row, with the three gaps between them. With a 28
    // px toggle, 140 for the search, 180 for the picker, 28 for the new-note button, margins of 16
    // and gaps of 24, the sum is 416: a 415 px header stacks, a 416 px one does not.
    const int beside = margins.left() + margins.right() + toggle_->sizeHint().width() + search +
                       picker_->sizeHint().width() + newNote_->sizeHint().width() + 3 * headerRow_->spacing();
    const bool stacked = picker_->parentWidget()->width() < beside;
    // The row that holds the picker is the only record of the present arrangement. If it already
    // matches, nothing is moved, so a plain resize does not rebuild the rows.
    if (stacked == (pickerRow_->indexOf(picker_) >= 0)) return;
    if (stacked) {
        headerRow_->removeWidget(picker_);
        pickerRow_->addWidget(picker_, 1);
    } else {
        pickerRow_->removeWidget(picker_);
        // Placed by the position of the new-note button, which keeps the order toggle, search,
        // picker, new note.
        headerRow_->insertWidget(headerRow_->indexOf(newNote_), picker_);
    }
    // Below the field the picker takes the width; beside it, its own.
    picker_->setSizePolicy(stacked ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QAbstractButton* NotesBrowserTabView::modeButton(Mode mode) const {
    return modes_->button(static_cast<int>(mode));
}

// Decoded from the tab's state at each call. No second copy is kept that could drift from the
// layout.
bool NotesBrowserTabView::isListShown() const {
    return desk::NotesBrowserTabState::decode(tab_.state).listShown;
}

// Takes over a newer descriptor of this tab. The decoded states are compared, so a change
// elsewhere in the descriptor does not touch the widgets. `tab_` is replaced before the updates,
// since updateHeader and applyLayout read the new state from it.
void NotesBrowserTabView::setTab(const layout_model::TabDescriptor& tab) {
    const bool listChanged =
        desk::NotesBrowserTabState::decode(tab.state) != desk::NotesBrowserTabState::decode(tab_.state);
    tab_ = tab;
    if (listChanged) {
        updateHeader();
        applyLayout();
    }
}

// layoutChanged does not say which tab changed, so this one is looked up by its id. A tab that is
// in no pane of the layout keeps its last descriptor.
void NotesBrowserTabView::layoutFollowed() {
    if (!controller_) return;
    const auto pane = controller_->layout().paneContainingTab(tab_.id);
    if (!pane) return;
    for (const layout_model::TabDescriptor& tab : pane->tabs)
        if (tab.id == tab_.id) setTab(tab);
}

// Changes the state only. The icon and the panes follow when setTab sees that the decoded state
// differs.
void NotesBrowserTabView::toggleList() {
    desk::TabStateEdit::edit<desk::NotesBrowserTabState>(
        controller_, tab_, [](auto& state) { state.listShown = !state.listShown; });
}

void NotesBrowserTabView::updateHeader() {
    const bool shown = isListShown();
    toggle_->setIcon(platform::SymbolIcon::icon(
        "sidebar.leading", 14, shown ? vaultstyle::accent(this) : vaultstyle::secondary(this)));
    toggle_->setToolTip(shown ? "Hide the note list" : "Show the note list");
}

// Serves clicks and calls from code alike; for the latter the button is checked here and the
// exclusive group clears the others. The picked tag is kept, so going to another mode and back to
// the tags shows the same tag again.
void NotesBrowserTabView::setMode(Mode mode) {
    if (QAbstractButton* button = modeButton(mode); button && !button->isChecked()) button->setChecked(true);
    if (mode == mode_) return;
    mode_ = mode;
    rebuildList();
}

// When called from code, setText emits textChanged and enters this method a second time. The inner
// call stores the query and rebuilds; back in the outer call `query` equals `query_` and it
// returns, so the list is rebuilt once.
void NotesBrowserTabView::setQuery(const QString& query) {
    if (search_->text() != query) search_->setText(query);  // comes back through textChanged
    if (query == query_) return;
    query_ = query;
    rebuildList();
}

// Without a tag the list of all tags comes back, which is how the back button uses it. The tag
// shows only in tags mode with an empty query; otherwise it is just remembered.
void NotesBrowserTabView::setSelectedTag(const std::optional<QString>& tag) {
    selectedTag_ = tag;
    rebuildList();
}

// Sets the one selection that the list, the preview and rebuildAll share. It is stored first
// because rebuildPreview reads it. In a narrow tab, where list and preview take turns, picking a
// note also turns the list off so that the preview appears; clearing the selection leaves the list
// as it is.
void NotesBrowserTabView::select(const std::optional<VaultKit::NoteRow>& note) {
    selected_ = note;
    notes_->noteModel()->setSelectedID(note ? std::optional(note->id) : std::nullopt);
    rebuildPreview();
    if (note && isNarrow_ && isListShown())
        desk::TabStateEdit::edit<desk::NotesBrowserTabState>(controller_, tab_,
                                                             [](auto& state) { state.listShown = false; });
}

// Brings the whole view in line with the vault, at the start and after each change of its revision
// or folder. The selected row is refreshed before the preview is rebuilt from it. Without a vault
// only the page and the header are updated.
void NotesBrowserTabView::rebuildAll() {
    ++rebuildCount_;
    const bool hasVault = vault_ && vault_->vaultURL();
    pages_->setCurrentIndex(hasVault ? 1 : 0);
    updateHeader();
    if (!hasVault) return;
    // The selection is the note at its path as the index now has it (renamed notes get new rows).
    if (selected_) {
        // If the index has no row at this path, the old row stays selected. The preview does not
        // need the index: rebuildPreview asks the vault for the text by path.
        const QString path = selected_->relPath;
        if (const auto current =
                fromIndex(vault_, [&](VaultKit::VaultIndex& index) { return index.note(path); }))
            selected_ = current;
    }
    rebuildList();
    rebuildPreview();
    applyLayout();
}

// Builds the one page that search, recent notes and a single tag's notes share. The header with
// the back button is part of it and is shown for a tag only.
void NotesBrowserTabView::buildNotesPage() {
    notesPage_ = new QWidget(listArea_);
    auto* column = new QVBoxLayout(notesPage_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    tagHeader_ = new QWidget(notesPage_);
    tagHeader_->setObjectName("tagNotesView");
    auto* headerColumn = new QVBoxLayout(tagHeader_);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 6, 10, 6);
    header->setSpacing(8);
    QToolButton* back = vaultstyle::symbolButton("chevron.left", "tagBackButton", tagHeader_);
    connect(back, &QToolButton::clicked, this, [this] { setSelectedTag(std::nullopt); });
    tagName_ = new QLabel(tagHeader_);
    vaultstyle::setTextTone(tagName_, vaultstyle::Tone::accent);
    header->addWidget(back);
    header->addWidget(tagName_);
    header->addStretch(1);
    headerColumn->addLayout(header);
    headerColumn->addWidget(vaultstyle::divider(tagHeader_));
    column->addWidget(tagHeader_);
    notes_ = new NoteListView(notesPage_);
    column->addWidget(notes_, 1);
    listLayout_->addWidget(notesPage_);
    connect(notes_, &NoteListView::notePicked, this, [this](const VaultKit::NoteRow& note) { select(note); });
    // The menu's callbacks hold a guarded pointer, which turns null when this view is destroyed,
    // and they then do nothing. They also capture the row by value, because the reference they are
    // given need not last until an action is chosen.
    QPointer<NotesBrowserTabView> self(this);
    notes_->menuProvider = [self](const VaultKit::NoteRow& note, QWidget* parent) -> QMenu* {
        if (!self) return nullptr;
        return rowContextMenu(
            self->controller_, self->vault_, self->paneID_, note,
            [self, note] {
                if (self) self->beginRename(note);
            },
            [self, note] {
                if (self) self->beginTrash(note);
            },
            parent);
    };
}

// Puts an answer into the list. `kind` names the question, including the query or the tag. For the
// same kind, as after a change in the vault, the steps are applied to the present rows and the
// scroll position is not reset; for another kind the rows are replaced and the list starts at the
// top. Dates and excerpts exclude each other: search shows excerpts, the other lists dates.
void NotesBrowserTabView::showNotes(const QString& kind, const desk::NoteListChange& change, bool showDate) {
    desk::NoteListModel* model = notes_->noteModel();
    notes_->rowDelegate()->setShowsDate(showDate);
    notes_->setShowsSnippets(!showDate);
    if (kind == listKind_) {
        model->apply(change);
    } else {
        model->reset(change.next);
        notes_->scrollToTop();
        listKind_ = kind;
    }
    notes_->viewport()->update();
    // rebuildList hides this page for the folders and the tag list. Coming from those, it appears
    // only now, with its rows already in place.
    notesPage_->show();
}

void NotesBrowserTabView::askNotes(
    const QString& kind, bool showDate,
    std::function<QList<desk::NoteListEntry>(VaultKit::VaultIndex&)> question) {
    // The list keeps what it shows until the index answers, off the window's thread; the answer
    // is compared with the list shown there too (100,000 rows take a while), so the window only
    // takes the steps.
    if (!vault_) return showNotes(kind, {}, showDate);
    // A copy for the comparison, so that the model is not read from another thread. For a
    // different kind it is empty, as those rows have nothing to do with the new question.
    const QList<desk::NoteListEntry> shown =
        kind == listKind_ ? notes_->noteModel()->entries() : QList<desk::NoteListEntry>();
    const bool sameKind = kind == listKind_;
    vault_->queries().ask<desk::NoteListChange>(
        notesChannel_, this,
        [question = std::move(question), shown, sameKind](VaultKit::VaultIndex& index) {
            // This runs off the window's thread. A question may therefore use only the index it is
            // given and what it captured by value, never the view's fields; the callers copy the
            // query and the tag for this reason.
            QList<desk::NoteListEntry> next = question(index);
            // No steps are worked out for a new kind, since showNotes resets the model to `next`.
            if (!sameKind) return desk::NoteListChange{shown, std::move(next), true, {}, {}, {}};
            return desk::NoteListChange::between(shown, next, desk::NoteListModel::maxSteps);
        },
        [this, kind, showDate](desk::NoteListChange change) { showNotes(kind, change, showDate); });
}

// Chooses what the list area shows. A query wins over the mode: typing "plan" while the folders
// are shown gives search results, and clearing the field brings the folders back. Tags mode shows
// all tags, or the notes of one once it is picked. The tag list is built anew each time, while the
// tree and the notes page are kept and hidden.
void NotesBrowserTabView::rebuildList() {
    // A click on a tag row leads here while that button is still emitting its signal. Deleting the
    // list at once would destroy the button under its own handler, so it is hidden now and deleted
    // later.
    if (list_) {
        list_->hide();
        list_->deleteLater();
    }
    if (tree_) tree_->hide();
    QWidget* list = nullptr;
    const bool notesShown =
        !query_.isEmpty() || mode_ == Mode::recent || (mode_ == Mode::tags && selectedTag_);
    if (!notesShown) {
        notesChannel_.drop();  // an answer on its way is not shown over the folders or the tags
        notesPage_->hide();
        // With the kind forgotten, the next notes list counts as new: it is reset and scrolled to
        // the top, even if it asks the same question as before.
        listKind_.clear();
    }
    tagHeader_->setVisible(query_.isEmpty() && mode_ == Mode::tags && selectedTag_);
    if (!query_.isEmpty()) {
        // The query goes to the index as typed: a query of blanks still searches.
        askNotes("search\n" + query_, false, [query = query_](VaultKit::VaultIndex& index) {
            QList<desk::NoteListEntry> entries;
            const auto hits = index.search(query, searchLimit);
            entries.reserve(hits.size());
            // The excerpt travels with the row as its snippet, which entriesOf leaves unset.
            for (const VaultKit::NoteSearchHit& hit : hits) entries.append({hit.note, hit.excerpt});
            return entries;
        });
    } else if (mode_ == Mode::recent) {
        askNotes("recent", true, [](VaultKit::VaultIndex& index) {
            return entriesOf(VaultKit::VaultModel::sortByRecency(index.allNotes()));
        });
    } else if (mode_ == Mode::folders) {
        // The tree is made the first time the folders are shown. From then on the same object is
        // refreshed when it is needed again.
        if (!tree_) {
            tree_ = new VaultFolderTree(
                vault_, controller_, [this](const VaultKit::NoteRow& note) { select(note); }, listArea_);
            listLayout_->addWidget(tree_);
        } else {
            tree_->rebuild();
        }
        tree_->show();
    } else if (!selectedTag_) {
        // Unlike the note lists, the tags are read at once on the window's thread, so the rows can
        // be built right here.
        const auto tags = fromIndex(vault_, [](VaultKit::VaultIndex& index) { return index.tagCounts(); });
        auto* scroll = new QScrollArea;
        scroll->setObjectName("tagList");
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto* body = new QWidget;
        auto* rows = new QVBoxLayout(body);
        rows->setContentsMargins(6, 6, 6, 6);
        rows->setSpacing(2);
        for (const VaultKit::TagCount& tag : tags) {
            auto* button = new QPushButton;
            button->setObjectName("tagRow");
            // Holds the tag without the "#" of the label; tagRows reads it back from here.
            button->setProperty("tag", tag.tag);
            button->setFlat(true);
            button->setCursor(Qt::PointingHandCursor);
            auto* line = new QHBoxLayout(button);
            line->setContentsMargins(8, 4, 8, 4);
            auto* name = new QLabel("#" + tag.tag, button);
            name->setFont(vaultstyle::font(12, QFont::Medium));
            vaultstyle::setTextTone(name, vaultstyle::Tone::accent);
            auto* count = new QLabel(QString::number(tag.count), button);
            count->setFont(vaultstyle::font(9.5));
            vaultstyle::setTextTone(count, vaultstyle::Tone::tertiary);
            line->addWidget(name);
            line->addStretch(1);
            line->addWidget(count);
            // A push button takes its size hint from its own text and icon, not from a layout
            // inside it, and this one has neither. Without a minimum the labels could be cut off.
            // A name 17 px high gives a row of 27.
            button->setMinimumHeight(name->sizeHint().height() + 10);
            const QString text = tag.tag;
            connect(button, &QPushButton::clicked, this, [this, text] { setSelectedTag(text); });
            rows->addWidget(button);
        }
        rows->addStretch(1);
        scroll->setWidget(body);
        if (tags.isEmpty()) {
            auto* stack = new QStackedWidget;
            stack->setObjectName("tagList");
            auto* placeholder =
                new EmptyStateView("number", "No tags yet", "Write #tags anywhere in a note.");
            placeholder->setObjectName("noTagsPlaceholder");
            stack->addWidget(placeholder);
            // The scroll area was never shown and has no parent that would delete it; its body
            // goes with it. The stack takes its place under the same object name.
            delete scroll;
            noTags_ = placeholder;
            list = stack;
        } else {
            list = scroll;
        }
    } else {
        const QString tag = *selectedTag_;
        tagName_->setFont(vaultstyle::font(12, QFont::DemiBold));
        tagName_->setText("#" + tag);
        askNotes("tag\n" + tag, true,
                 [tag](VaultKit::VaultIndex& index) { return entriesOf(index.notesWithTag(tag)); });
    }
    // Null for everything but the tag list. Assigning it in every case also drops the pointer to
    // the old list, which is about to be deleted.
    list_ = list;
    if (list) {
        listLayout_->addWidget(list);
        list->show();
    }
}

// Shows the selected note's text, or the placeholder when nothing is selected or the text cannot
// be read. In the second case the selection stays, so a later rebuildAll can bring the preview
// back.
void NotesBrowserTabView::rebuildPreview() {
    std::optional<QString> text;
    if (selected_ && vault_) text = vault_->noteText(selected_->relPath);
    if (text) {
        preview_->setNote(*selected_, *text);
        previewArea_->setCurrentWidget(preview_);
    } else {
        previewArea_->setCurrentWidget(noSelection_);
    }
}

QList<NotesBrowserTabView::ShownRow> NotesBrowserTabView::rows() const {
    QList<ShownRow> found;
    // isHidden tells whether the page itself was hidden, not whether it is on screen, so the rows
    // are still reported while the tab is covered by another.
    if (notesPage_->isHidden()) return found;
    const desk::NoteListModel* model = notes_->noteModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        const desk::NoteListEntry& entry = model->entry(row);
        // The rectangle is in the coordinates of the list's viewport and moves as the list
        // scrolls.
        found.append({entry.note, entry.snippet, notes_->rowDelegate()->showsDate(),
                      model->selectedID() == entry.note.id, notes_->visualRect(model->index(row))});
    }
    return found;
}

// Empty outside the tag list, where `list_` is null, and also when the placeholder stands in for
// it, as that has no tag rows.
QStringList NotesBrowserTabView::tagRows() const {
    QStringList tags;
    if (!list_) return tags;
    for (QPushButton* button : list_->findChildren<QPushButton*>("tagRow"))
        tags.append(button->property("tag").toString());
    return tags;
}

// Only watches: the events go on to their widgets. A font change matters to the header alone,
// because the width of the search placeholder is part of its measure.
bool NotesBrowserTabView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        updateNarrow();
    if (picker_ && watched == picker_->parentWidget() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
         event->type() == QEvent::FontChange))
        fitHeader();
    return QWidget::eventFilter(watched, event);
}

// Acts only when the width crosses the limit. applyLayout changes the panes' minimum widths, but
// those are not passed up to `content_`, so the switch cannot change the width it was decided on.
void NotesBrowserTabView::updateNarrow() {
    const bool narrow = desk::NotesBrowserState::isNarrowWidth(content_->width());
    if (narrow == isNarrow_) return;
    isNarrow_ = narrow;
    applyLayout();
}

// In a wide tab the preview is always there and the state adds or removes the list. In a narrow
// one the state chooses between them: list shown means no preview, list hidden means preview
// alone.
void NotesBrowserTabView::applyLayout() {
    const bool shown = isListShown();
    const bool listVisible = isNarrow_ ? shown : shown;
    const bool previewVisible = isNarrow_ ? !shown : true;
    listArea_->setVisible(listVisible);
    previewArea_->setVisible(previewVisible);
    // Alone in a narrow tab the list takes the whole width.
    listArea_->setMaximumWidth(isNarrow_ ? QWIDGETSIZE_MAX : 420);
    // With no minimum, the single pane can follow a tab narrower than 220 or 260 px.
    listArea_->setMinimumWidth(isNarrow_ ? 0 : 220);
    previewArea_->setMinimumWidth(isNarrow_ ? 0 : 260);
}

void NotesBrowserTabView::beginRename(const VaultKit::NoteRow& note) { rename_->setTarget(note); }

// Counts the notes that link to this one before asking, so the prompt can state it. The file is
// touched only in the confirm callback, which works on its own copy of the row and does nothing if
// the view is gone by then.
void NotesBrowserTabView::beginTrash(const VaultKit::NoteRow& note) {
    const int linking = vault_ ? vault_->linkingNoteCount(note.relPath) : 0;
    QPointer<NotesBrowserTabView> self(this);
    vaultprompts::confirmTrash(this, note.title, linking,
                               [self, note] {
                                   if (self) self->trash(note);
                               },
                               {});
}

// The file goes first: if that fails, the note's tabs and the selection stay as they were. The
// selection is cleared only if it is this very note.
void NotesBrowserTabView::trash(const VaultKit::NoteRow& note) {
    if (!vault_ || !vault_->trashNote(note.relPath)) return;
    if (controller_) controller_->opener().closeNoteTabs(note.relPath);
    if (selected_ && selected_->id == note.id) select(std::nullopt);
}

// Builds the popover once and reuses it, so the signals are connected a single time and one press
// creates one note. The title and the folders are filled in afresh at each opening, as the vault
// may have changed since.
void NotesBrowserTabView::openNewNote() {
    if (!popover_) {
        popover_ = new platform::Popover(this);
        popover_->setObjectName("newNotePopover");
        // The reader types the title next: the popover takes the keyboard when it shows.
        popover_->setAttribute(Qt::WA_ShowWithoutActivating, false);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(12);
        auto* heading = new QLabel("New Note", content);
        heading->setFont(vaultstyle::font(13, QFont::DemiBold));
        column->addWidget(heading);
        newTitle_ = new QLineEdit(content);
        newTitle_->setObjectName("newNoteTitle");
        newTitle_->setPlaceholderText("Title");
        newTitle_->setFixedWidth(260);
        column->addWidget(newTitle_);
        auto* folderRow = new QHBoxLayout;
        auto* folderLabel = new QLabel("Folder", content);
        folderLabel->setFont(vaultstyle::font(10.5));
        vaultstyle::setTextTone(folderLabel, vaultstyle::Tone::secondary);
        newFolder_ = new QComboBox(content);
        newFolder_->setObjectName("newNoteFolder");
        newFolder_->setMaximumWidth(190);
        folderRow->addWidget(folderLabel);
        folderRow->addWidget(newFolder_);
        folderRow->addStretch(1);
        column->addLayout(folderRow);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        create_ = new QPushButton("Create", content);
        create_->setObjectName("createNoteButton");
        create_->setDefault(true);
        buttons->addWidget(create_);
        column->addLayout(buttons);
        popover_->setContentWidget(content);
        connect(newTitle_, &QLineEdit::textChanged, this, &NotesBrowserTabView::updateCreateEnabled);
        connect(newTitle_, &QLineEdit::returnPressed, this, &NotesBrowserTabView::createNewNote);
        connect(create_, &QPushButton::clicked, this, &NotesBrowserTabView::createNewNote);
    }
    newTitle_->clear();
    newFolder_->clear();
    // Each entry carries its path as data, which createNewNote reads; the label of this first one
    // is not a path.
    newFolder_->addItem("Vault root", QString());
    QString preselect;
    if (vault_) {
        if (const auto tree = vault_->folderTree()) {
            for (const QString& path : desk::NotesBrowserState::folderPaths(tree->subfolders))
                newFolder_->addItem(path, path);
            for (const VaultKit::FolderNode& top : tree->subfolders)
                if (top.name == vault_->notesFolder()) {
                    preselect = top.path;
                    break;
                }
        }
    }
    // Preselects the top-level folder named as the vault's notes folder. With the entries Vault
    // root, Archive and Notes and a notes folder "Notes", that is index 2. If nothing matches,
    // findData may give -1, and the maximum turns it into 0, the root.
    newFolder_->setCurrentIndex(std::max(0, newFolder_->findData(preselect)));
    updateCreateEnabled();
    popover_->showRelativeTo(newNote_->rect(), newNote_, platform::Popover::Edge::maxY);
    // The button sits at the window's right edge: the popover is kept over the window.
    const QRect room = window()->geometry();
    // Read after the popover is shown, since showRelativeTo places it. Only its left edge is
    // adjusted.
    QRect frame = popover_->geometry();
    if (room.width() >= frame.width()) {
        frame.moveLeft(std::clamp(frame.left(), room.left(), room.right() - frame.width()));
        popover_->move(frame.topLeft());
    }
    popover_->activateWindow();
    // Focus chooses the field inside the popover, but keys reach it only while the popover is the
    // active window, hence the activation before it.
    newTitle_->setFocus(Qt::PopupFocusReason);
}

void NotesBrowserTabView::updateCreateEnabled() {
    if (create_) create_->setEnabled(desk::NotesBrowserState::isCreatableTitle(newTitle_->text()));
}

// Returns true only when a note was made. Otherwise the popover stays open with the title as
// typed.
bool NotesBrowserTabView::createNewNote() {
    if (!newTitle_ || !vault_) return false;
    // The same test that enables the button, needed again because Return in the title field comes
    // here without the button.
    if (!desk::NotesBrowserState::isCreatableTitle(newTitle_->text())) return false;
    QString title = desk::NotesBrowserState::trimBlanks(newTitle_->text());
    // A slash would read as a folder in the path. " 2024/05 plan " is trimmed and becomes "2024-05
    // plan", which is also the heading the note starts with.
    title.replace(u'/', u'-');
    const QString folder = newFolder_->currentData().toString();
    const auto relPath = vault_->createNoteInFolder(folder, title, "# " + title + "\n\n");
    if (!relPath) return false;
    popover_->hide();
    if (controller_) controller_->opener().openNote(*relPath, paneID_);
    return true;
}

}  // namespace app
