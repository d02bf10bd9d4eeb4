/*
 * Shows a searchable list of notes above an editor for the vault's open note, or a prompt to
 * choose a vault while none is set. Signals from the vault, the reader and the search field lead
 * to rebuildList, which asks the index on a worker and passes the answer to showList. A picked row
 * is opened through the vault model; openNoteChanged then has holdNote swap the shared note behind
 * the editor. Typing goes into that shared note, and edits from elsewhere come back through
 * noteEdited or showNoteText.
 */
#include "app/notes/NotesPanel.h"

#include "VaultKit/LargeNote.h"
#include "VaultKit/NaturalOrder.h"
#include "VaultKit/VaultModel.h"
#include "VaultKitEditor/MarkdownEditor.h"
#include "VaultKitEditor/MarkdownTextView.h"
#include "app/notes/ConflictBar.h"
#include "app/notes/EmptyStateView.h"
#include "app/notes/NoteEditorSetup.h"
#include "app/notes/NotesPanelList.h"
#include "app/notes/SharedNoteEdit.h"
#include "app/notes/VaultPrompts.h"
#include "app/notes/VaultViewStyle.h"
#include "corpus/ScriptureTypes.h"
#include "corpus/VerseID.h"
#include "corpus/VerseRef.h"
#include "desk/AppRouter.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/SharedNote.h"
#include "platform/Settings.h"
#include "platform/SymbolIcon.h"

#include <QHBoxLayout>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace app {

// What the list shows, read on a worker: the chapter's references and the notes linking to the
// open note (or the search hits), in the order drawn.
struct PanelAnswer {
    // Filled when a query was typed; the two lists below then stay empty.
    QList<VaultKit::NoteSearchHit> searchHits;
    QList<VaultKit::NoteRangeHit> chapterHits;
    // Filled when a note was open at the time of asking and no query was typed.
    QList<VaultKit::NoteRow> linking;
};

// Both `vault` and `reader` may be null, so each use checks them. The widgets are built before any
// signal is connected, because the slots write to the list, the editor and the title without
// checking that these exist.
NotesPanel::NotesPanel(VaultKit::VaultModel* vault, desk::ReaderModel* reader, QWidget* parent)
    : QWidget(parent), vault_(vault), reader_(reader) {
    setObjectName("notesPanelView");
    setMinimumWidth(300);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    outer->addWidget(pages_);

    empty_ = new EmptyStateView("folder.badge.questionmark", {},
                                "Notes live as plain Markdown files in a folder you choose.", "Choose Vault…",
                                pages_, vaultstyle::scaled(26));
    connect(empty_, &EmptyStateView::buttonClicked, this, [this] {
        if (vault_) vault_->chooseVault();
    });
    // Added first, so this is page 0 and the splitter below is page 1; rebuild() picks the page by
    // these numbers.
    pages_->addWidget(empty_);

    split_ = new QSplitter(Qt::Vertical, pages_);
    // Without this a drag of the handle could fold a part away altogether, in spite of the minimum
    // heights of 160 and 220 that the two parts set.
    split_->setChildrenCollapsible(false);
    QWidget* listPart = buildListPart();
    buildEditorPart();
    split_->addWidget(listPart);
    split_->addWidget(editorPart_);
    split_->setStretchFactor(0, 1);
    split_->setStretchFactor(1, 2);
    pages_->addWidget(split_);

    if (vault_) {
        connect(vault_, &VaultKit::VaultModel::vaultURLChanged, this, &NotesPanel::rebuild);
        connect(vault_, &VaultKit::VaultModel::revisionChanged, this, &NotesPanel::rebuildList);
        connect(vault_, &VaultKit::VaultModel::openNoteChanged, this, &NotesPanel::openNoteChanged);
        connect(vault_, &VaultKit::VaultModel::conflictMessageChanged, this, &NotesPanel::presentConflict);
    }
    vaultstyle::followScale(this, [this] {
        title_->setFont(vaultstyle::font(13, QFont::DemiBold));
        rebuild();
    });
    // A jump to another book can change both the book and the chapter, and each signal asks for
    // the list anew.
    if (reader_) {
        connect(reader_, &desk::ReaderModel::bookNumChanged, this, &NotesPanel::rebuildList);
        connect(reader_, &desk::ReaderModel::chapterNumChanged, this, &NotesPanel::rebuildList);
    }
    // The signals tell of later changes alone, so a vault or a note that is already open is taken
    // up here.
    rebuild();
}

// The search field, the new note button and the notes of the chapter or the search.
QWidget* NotesPanel::buildListPart() {
    auto* listPart = new QWidget(split_);
    listPart->setMinimumHeight(160);
    auto* listColumn = new QVBoxLayout(listPart);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    auto* searchBar = new QHBoxLayout;
    searchBar->setContentsMargins(8, 8, 8, 8);
    search_ = new QLineEdit(listPart);
    search_->setObjectName("notesPanelSearch");
    search_->setPlaceholderText("Search notes");
    search_->setClearButtonEnabled(true);
    // textChanged also fires for text set by code, so setQuery needs no rebuild of its own.
    connect(search_, &QLineEdit::textChanged, this, &NotesPanel::rebuildList);
    newNote_ = vaultstyle::symbolButton("square.and.pencil", "notesPanelNewNote", listPart, 14);
    // The handler uses editor_, which buildEditorPart makes after this part; that is fine since a
    // click can come only once the constructor is done.
    connect(newNote_, &QToolButton::clicked, this, [this] {
        if (!vault_ || !reader_) return;
        vault_->createPassageNote(reader_->currentBook().name, static_cast<int>(reader_->chapterNum()));
        // The reader writes the new note next, here (not in a note tab in front).
        if (vault_->openNote()) {
            editor_->textView()->moveCursor(QTextCursor::End);
            activateWindow();
            editor_->textView()->setFocus(Qt::OtherFocusReason);
        }
    });
    searchBar->addWidget(search_, 1);
    searchBar->addWidget(newNote_);
    listColumn->addLayout(searchBar);
    listScroll_ = new QScrollArea(listPart);
    listScroll_->setObjectName("notesPanelList");
    listScroll_->setFrameShape(QFrame::NoFrame);
    listScroll_->setWidgetResizable(true);
    listScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent: the scroll area takes ownership in setWidget below.
    list_ = new NotesPanelList;
    list_->onPick = [this](const VaultKit::NoteRow& note) {
        if (!vault_) return;
        vault_->loadOpenNote(note);
        // The reader picked the note to read or write in it: the keyboard goes to it.
        if (vault_->openNote() && vault_->openNote()->relPath == note.relPath)
            editor_->textView()->setFocus(Qt::OtherFocusReason);
    };
    listScroll_->setWidget(list_);
    listColumn->addWidget(listScroll_, 1);
    return listPart;
}

// The open note: its title, the unsaved dot, Save and Close over the conflict bar and the editor.
void NotesPanel::buildEditorPart() {
    editorPart_ = new QWidget(split_);
    editorPart_->setObjectName("notesPanelEditorPart");
    editorPart_->setMinimumHeight(220);
    auto* editorColumn = new QVBoxLayout(editorPart_);
    editorColumn->setContentsMargins(0, 0, 0, 0);
    editorColumn->setSpacing(0);
    editorColumn->addLayout(buildEditorHeader());
    editorColumn->addWidget(vaultstyle::divider(editorPart_));
    conflictBar_ = new ConflictBar([this](VaultKit::NoteConflict::Choice choice) { resolveConflict(choice); },
                                   editorPart_);
    editorColumn->addWidget(conflictBar_);
    editor_ = makeNoteEditor(
        vault_, [this](const VaultKit::EditorLink& link) { openLink(link); }, editorPart_);
    connect(editor_, &VaultKit::MarkdownEditor::textEdited, this, [this](const VaultKit::TextChange& change) {
        // A large note shows only its beginning: that is never taken for the note's text.
        if (note_ && !large_) note_->edit(change, editor_);
    });
    editorColumn->addWidget(editor_, 1);
}

QHBoxLayout* NotesPanel::buildEditorHeader() {
    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 6, 10, 6);
    title_ = new QLabel(editorPart_);
    title_->setObjectName("notesPanelNoteTitle");
    title_->setFont(vaultstyle::font(13, QFont::DemiBold));
    dot_ = vaultstyle::unsavedDot("unsavedDot", editorPart_);
    save_ = new QPushButton("Save", editorPart_);
    save_->setObjectName("notesPanelSave");
    // Ctrl+S saves the note while the panel has the focus, not while another view of the window does.
    auto* saveShortcut = new QShortcut(QKeySequence("Ctrl+S"), this);
    saveShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // click() does nothing on a disabled button, so the shortcut obeys the same rule as Save
    // itself: renderNoteState enables it for a dirty note without a conflict.
    connect(saveShortcut, &QShortcut::activated, save_, &QPushButton::click);
    connect(save_, &QPushButton::clicked, this, [this] {
        if (note_) note_->save();
    });
    close_ = vaultstyle::symbolButton("xmark.circle.fill", "notesPanelClose", editorPart_, 14);
    close_->setToolTip("Close note");
    connect(close_, &QToolButton::clicked, this, [this] {
        // Unsaved edits are written first; when the write fails (a full disk, a read-only folder)
        // the note stays open with them. Edits under a change on disk go to a conflict copy as the
        // note is let go, and the reader is told where.
        if (note_) {
            note_->flush();
            if (note_->isDirty() && !note_->conflicted()) return;
        }
        // The panel's own hold on the note is not dropped here; holdNote does that once
        // openNoteChanged finds no open note.
        if (vault_) vault_->closeOpenNote();
    });
    header->addWidget(title_);
    header->addWidget(dot_);
    header->addStretch(1);
    header->addWidget(save_);
    header->addWidget(close_);
    return header;
}

// The note is let go here, while the editor and the other child widgets still exist; QWidget's
// destructor deletes them later. The empty path makes holdNote release without taking a new note.
NotesPanel::~NotesPanel() {
    if (alert_) alert_->deleteLater();
    holdNote({});
}

// Picks the page and, with a vault, refreshes both halves. It runs at the start, when the vault's
// folder changes and when the text scale changes.
void NotesPanel::rebuild() {
    const bool hasVault = vault_ && vault_->vaultURL();
    pages_->setCurrentIndex(hasVault ? 1 : 0);
    if (!hasVault) return;
    rebuildList();
    openNoteChanged();
}

QString NotesPanel::query() const { return search_->text(); }
// Goes through the field, whose textChanged asks for the new list. Setting the text it already has
// emits nothing, so no question is asked.
void NotesPanel::setQuery(const QString& query) { search_->setText(query); }

// Gathers on the window's thread all that the question needs, then asks. The list is not touched
// here: showList replaces it when the answer comes, so rows() and sectionHeaders() show the former
// state until then.
void NotesPanel::rebuildList() {
    if (!vault_ || !vault_->vaultURL()) return;
    if (reader_) newNote_->setToolTip("New note for " + reader_->referenceTitle());
    // The question is asked off the window's thread; the list shows what it had until the answer.
    const QString query = search_->text();
    // Stays empty without a reader; the answer then has no chapter hits.
    std::optional<std::pair<std::int64_t, std::int64_t>> chapter;
    if (reader_) chapter = corpus::VerseID::chapterRange(reader_->bookNum(), reader_->chapterNum());
    const QString heading = "Notes on " + (reader_ ? reader_->referenceTitle() : QString());
    // A copy, since the open note may change before the answer arrives. Of this row showList reads
    // just the id and the title.
    std::optional<VaultKit::NoteRow> open;
    if (const auto& note = vault_->openNote())
        open = VaultKit::NoteRow{note->id, note->relPath, note->title, 0};
    // Runs on a worker, so it captures plain values and neither `this` nor a widget. The query,
    // the chapter and the id are those of the moment of asking.
    const auto question = [query, chapter, openID = open ? std::optional(open->id) : std::nullopt](
                              VaultKit::VaultIndex& index) {
        PanelAnswer answer;
        if (!query.isEmpty()) {
            answer.searchHits = index.search(query, searchLimit);
            return answer;
        }
        if (chapter) answer.chapterHits = index.notesInRange(chapter->first, chapter->second);
        // Titles in the folder tree's order ("Reflection 2" before "Reflection 10"); the index
        // orders them by their bytes.
        std::stable_sort(answer.chapterHits.begin(), answer.chapterHits.end(),
                         [](const VaultKit::NoteRangeHit& a, const VaultKit::NoteRangeHit& b) {
                             if (a.ref.verseStart != b.ref.verseStart)
                                 return a.ref.verseStart < b.ref.verseStart;
                             return VaultKit::NaturalOrder::less(a.note.title, b.note.title);
                         });
        if (openID) {
            answer.linking = index.linkingNotes(*openID);
            std::stable_sort(answer.linking.begin(), answer.linking.end(),
                             [](const VaultKit::NoteRow& a, const VaultKit::NoteRow& b) {
                                 return VaultKit::NaturalOrder::less(a.title, b.title);
                             });
        }
        return answer;
    };
    // The query, heading and open note travel with the answer, so the list is labelled by what was
    // asked, not by what the field or the reader holds by then.
    vault_->queries().ask<PanelAnswer>(
        channel_, this, question,
        [this, query, heading, open](PanelAnswer answer) { showList(query, heading, open, answer); });
}

// Rebuilds three things in step: the drawn items, the headers, and rows_, which ties each note row
// to its place among the items. A search shows its hits alone; otherwise the chapter's notes come
// first, then those linking to the open note.
void NotesPanel::showList(const QString& query, const QString& heading,
                          const std::optional<VaultKit::NoteRow>& open, const PanelAnswer& answer) {
    using Item = NotesPanelList::Item;
    rows_.clear();
    headers_.clear();
    emptyChapter_ = false;
    QList<Item> items;
    const auto addHeader = [&](const QString& text) {
        headers_.append(text);
        items.append({Item::Kind::header, text, {}, {}, {}, {}});
    };
    // The row takes the latest header as its section, so addHeader must come before it.
    const auto addRow = [&](const VaultKit::NoteRow& note, const QString& range, const QString& kind) {
        const QString detail = range.isEmpty() ? note.relPath : range + ' ' + kind + ' ' + note.relPath;
        // items.size() is read before the append below and is thus the index the new item will
        // get. With a header at 0, a hit at 1, its snippet at 2 and the next hit at 3, rows_ holds
        // 1 and 3.
        rows_.append(
            {RowInfo{headers_.value(headers_.size() - 1), note.title, detail, note.relPath}, items.size()});
        items.append({Item::Kind::row, note.title, range, kind, note.relPath, note});
    };
    if (!query.isEmpty()) {
        addHeader("Search");
        for (const VaultKit::NoteSearchHit& hit : answer.searchHits) {
            addRow(hit.note, {}, {});
            if (!hit.excerpt.isEmpty()) items.append({Item::Kind::snippet, hit.excerpt, {}, {}, {}, {}});
        }
    } else {
        addHeader(heading);
        for (const VaultKit::NoteRangeHit& hit : answer.chapterHits)
            addRow(hit.note, corpus::VerseRef::rangeLabel(hit.ref.verseStart, hit.ref.verseEnd),
                   hit.ref.kind);
        if (answer.chapterHits.isEmpty()) {
            emptyChapter_ = true;
            items.append({Item::Kind::empty, "No notes reference this chapter yet.", {}, {}, {}, {}});
        }
        // Remembers which open note the list accounts for, so that openNoteChanged can tell
        // whether to ask again. It is set even when nothing links to the note; otherwise the list
        // would pass for outdated at every signal. A search leaves it as it was.
        listedOpenNoteID_.reset();
        if (open) {
            listedOpenNoteID_ = open->id;
            if (!answer.linking.isEmpty()) {
                addHeader("Linking to “" + open->title + "”");
                for (const VaultKit::NoteRow& note : answer.linking) addRow(note, {}, {});
            }
        }
    }
    // Read before the items are replaced, so that a refresh leaves the reader at the same offset.
    // The scroll bar clamps the value when the new list is too short for it.
    const int scroll = listScroll_->verticalScrollBar()->value();
    list_->setItems(std::move(items));
    listScroll_->verticalScrollBar()->setValue(scroll);
}

// Brings the editor part in line with the vault's open note. The list is asked again only if its
// linking section belongs to another note; during a search that section isn't shown, and clearing
// the field asks anyway.
void NotesPanel::openNoteChanged() {
    if (!vault_) return;
    const auto& open = vault_->openNote();
    editorPart_->setVisible(open.has_value());
    holdNote(open ? open->relPath : QString());
    if (!open) {
        if (listedOpenNoteID_) rebuildList();
        return;
    }
    // holdNote returns early for a note already held, so the title and the missing state are
    // refreshed here for that case.
    renderNoteState();
    if (listedOpenNoteID_ != open->id && search_->text().isEmpty()) rebuildList();
}

// Makes note_ the shared note at `relPath`, or none for an empty path. Each acquire is paired with
// a release, made when the path changes or the panel goes. Asking for the path already held
// changes nothing, which keeps the editor's text and place.
void NotesPanel::holdNote(const QString& relPath) {
    if (note_ && note_->relPath() == relPath) return;
    if (note_) {
        // Disconnected first, so that signals sent while the note is written on release don't
        // reach this panel. The exchange below empties note_ before release runs, so the panel no
        // longer counts the note as its own by then.
        disconnect(note_.get(), nullptr, this, nullptr);
        // The last view of a note writes it (or keeps its edits in a conflict copy) as it lets go.
        desk::SharedNotes::shared().release(std::exchange(note_, nullptr));
    }
    if (relPath.isEmpty() || !vault_) return;
    note_ = desk::SharedNotes::shared().acquire(vault_, relPath);
    connect(note_.get(), &desk::SharedNote::textChanged, this, &NotesPanel::showNoteText);
    connect(note_.get(), &desk::SharedNote::edited, this, &NotesPanel::noteEdited);
    connect(note_.get(), &desk::SharedNote::stateChanged, this, &NotesPanel::renderNoteState);
    connect(note_.get(), &desk::SharedNote::saveFailed, this,
            [this](const QString& reason) { conflictBar_->showNotice(reason); });
    // A new note: its text from the start, and no reader's place to keep.
    large_ = false;
    editor_->setText(QString());
    showNoteText();
}

// Loads the whole text into the editor. large_ is settled before the text is set, because the
// textEdited handler reads it to keep a shortened text out of the note.
void NotesPanel::showNoteText() {
    if (!note_) return;
    // A note too large to style shows its beginning, read-only, as in a note tab.
    large_ = VaultKit::LargeNote::isLarge(note_->text());
    editor_->setReadOnly(large_);
    if (large_)
        editor_->setText(VaultKit::LargeNote::preview(note_->text()));
    else
        editor_->setText(note_->text(), true);  // the same note's newer text keeps the reader's place
    renderNoteState();
}

// Takes over an edit made in another view of the same note. The panel's own typing comes back with
// editor_ as its origin and is skipped, since the editor already has it. When the change can't be
// applied in place, the whole text is loaded again.
void NotesPanel::noteEdited(const VaultKit::TextChange& change, const QObject* origin) {
    if (origin == editor_ || !note_) return;
    if (!takeOthersEdit(*editor_, *note_, change, large_)) showNoteText();
}

void NotesPanel::renderNoteState() {
    if (!vault_ || !note_) return;
    const auto& open = vault_->openNote();
    if (!open) return;
    const bool missing = note_->isMissing() || open->missing;
    // Being too large wins over being deleted: a note that is both shows the first suffix.
    title_->setText(large_
                        ? open->title + QStringLiteral(" (too large to edit here: its beginning, read-only)")
                    : missing ? open->title + " (deleted on disk)"
                              : open->title);
    const bool dirty = note_->isDirty();
    dot_->setVisible(dirty);
    // During a conflict the dot still shows the unsaved edits, but Save is off: the choice is made
    // in the conflict bar, through resolveConflict.
    save_->setEnabled(dirty && !note_->conflicted());
    conflictBar_->setConflict(note_->conflicted());
}

// The outcome is shown for every choice, failures included. Only a copy that was really made is
// opened afterwards, and only if the choice was to save as a copy.
void NotesPanel::resolveConflict(VaultKit::NoteConflict::Choice choice) {
    if (!note_) return;
    bool failed = false;
    const auto copy = note_->resolve(choice, &failed);
    conflictBar_->showOutcome(choice, copy, failed);
    if (failed || !copy || choice != VaultKit::NoteConflict::Choice::saveAsCopy || !vault_) return;
    // The reader goes on with their version, in the copy.
    QString title = copy->section(u'/', -1);
    if (title.endsWith(QStringLiteral(".md"), Qt::CaseInsensitive)) title.chop(3);
    vault_->loadOpenNote(VaultKit::NoteRow{-1, *copy, title, 0});
}

// A wiki link opens the note it resolves to and does nothing if there is none. Any other link must
// parse as a verse; it goes to the layout's navigator if there is a controller, else to this
// panel's reader.
void NotesPanel::openLink(const VaultKit::EditorLink& link) {
    if (!vault_) return;
    if (link.kind == VaultKit::EditorLink::Kind::wiki) {
        if (const auto note = vault_->resolveWikilink(link.target)) vault_->loadOpenNote(*note);
        return;
    }
    const std::optional<corpus::VerseRef> ref = corpus::VerseRef::target(link.id);
    if (!ref) return;
    if (desk::LayoutController* controller = desk::AppRouter::shared().controller) {
        controller->navigator().navigateToVerseID(link.id);
    } else if (reader_) {
        // The book is set first, so that currentBook() gives the linked book's chapter count. A
        // link to chapter 60 of a book with 50 chapters lands on 50.
        reader_->setBookNum(ref->book);
        reader_->setChapterNum(std::min(ref->chapter, reader_->currentBook().chapterCount));
    }
}

void NotesPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    presentConflict();
}

// Called when the message changes and when the panel is shown, so one that came while it was
// hidden is caught up with. While alert_ is set no second alert is opened.
void NotesPanel::presentConflict() {
    // A message waits in the model while the panel is hidden.
    if (!vault_ || !vault_->conflictMessage() || alert_ || !isVisible()) return;
    // The alert's callback can run after the model is gone; the guarded pointer is null by then.
    QPointer<VaultKit::VaultModel> vault = vault_;
    // A full disk or a read-only folder is no conflict, and is not called one.
    const QString title =
        vault_->saveFailure() ? QStringLiteral("Couldn't Save") : QStringLiteral("Save Conflict");
    alert_ = vaultprompts::showAlert(this, title, *vault_->conflictMessage(), "saveConflictAlert", [vault] {
        if (vault) vault->clearConflictMessage();
    });
}

QStringList NotesPanel::sectionHeaders() const { return headers_; }

QList<NotesPanel::RowInfo> NotesPanel::rows() const {
    QList<RowInfo> infos;
    for (const auto& [info, item] : rows_) infos.append(info);
    return infos;
}

// `index` counts note rows, not headers or snippets; rows_ translates it to the item's index. It
// runs the same onPick as the list does, and an index out of range is ignored.
void NotesPanel::clickRow(qsizetype index) {
    if (index < 0 || index >= rows_.size() || !list_->onPick) return;
    list_->onPick(list_->items()[rows_[index].second].note);
}

// Gives each row's place in panel coordinates and whether it is in view. For a viewport 200 high
// scrolled by 100, a row at 50 with height 24 maps to -50 and is out of view; one at 280 maps to
// 180 and counts as shown though its end is cut off.
QList<NotesPanel::DrawnRow> NotesPanel::drawnRows() const {
    QList<DrawnRow> drawn;
    if (!list_->isVisible()) return drawn;
    const QRect shown = listScroll_->viewport()->rect();
    for (const auto& [info, item] : rows_) {
        const QRect rect = list_->itemRect(item);
        const QRect inViewport(list_->mapTo(listScroll_->viewport(), rect.topLeft()), rect.size());
        drawn.append({info.title, QRect(list_->mapTo(this, rect.topLeft()), rect.size()),
                      shown.intersects(inViewport)});
    }
    return drawn;
}

// Tells of the last answer shown; a search clears it, even one without hits.
bool NotesPanel::showsEmptyChapterText() const { return emptyChapter_; }

}  // namespace app
