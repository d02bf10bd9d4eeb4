/*
 * Shows one vault note in a tab and keeps it in step with the other views of that note. attach(),
 * run when the view is shown, takes the SharedNote for the tab's path; noteTextChanged() puts its
 * text in the editor or the plain large-note page, and render() sets the page, buttons and bars
 * from the note's state. Typing goes from the editor into the note, and edits from elsewhere come
 * back through noteEdited(). Hiding the view flushes the note but keeps it; detach() gives it up
 * when the tab moves to another path or the view is destroyed.
 */
#include "app/notes/NoteTabView.h"

#include "VaultKit/LargeNote.h"

#include "VaultKit/VaultModel.h"
#include "VaultKitEditor/MarkdownEditor.h"
#include "VaultKitEditor/MarkdownTextView.h"
#include "VaultKitEditor/NotePDF.h"
#include "VaultKitEditor/NotePDFExport.h"
#include "app/notes/ConflictBar.h"
#include "app/notes/EmptyStateView.h"
#include "app/notes/NoteBacklinks.h"
#include "app/notes/NoteEditorSetup.h"
#include "app/notes/RenameNotePrompt.h"
#include "app/notes/SharedNoteEdit.h"
#include "app/notes/VaultPrompts.h"
#include "app/notes/VaultViewStyle.h"
#include "app/notes/VerseInsertPanel.h"
#include "desk/LayoutController.h"
#include "desk/NoteTabState.h"
#include "desk/ReaderModel.h"
#include "desk/SharedNote.h"
#include "desk/TabStateEdit.h"
#include "platform/AppNotifications.h"
#include "platform/AppPaths.h"
#include "platform/AppearanceFollower.h"
#include "platform/Settings.h"
#include "platform/SymbolIcon.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace app {

// One provider serves all views. It is returned by reference, so assigning to the result replaces
// the dialog for each later export.
NoteTabView::SavePathProvider& NoteTabView::savePathProvider() {
    static SavePathProvider provider = [](QWidget* parent, const QString& suggestedName,
                                          std::function<void(const QString&)> done) {
        auto* dialog = new QFileDialog(parent, "Export Note as PDF");
        dialog->setObjectName("exportPDFDialog");
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setNameFilter("PDF (*.pdf)");
        dialog->setDefaultSuffix("pdf");
        dialog->setDirectory(platform::AppPaths::documentsFolder());
        dialog->selectFile(suggestedName);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // fileSelected comes only when the dialog is accepted, so cancelling never calls done.
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                         [done](const QString& path) { done(path); });
        dialog->open();
    };
    return provider;
}

// Builds the whole page without a note: the text is fetched by attach() when the view is first
// shown. The child widgets come before the connections and the closing renderMode(), which use
// them. The controller may be null, and then there is no vault either.
NoteTabView::NoteTabView(desk::LayoutController* controller, const layout_model::TabDescriptor& tab,
                         QWidget* parent)
    : QWidget(parent), controller_(controller), tab_(tab) {
    setObjectName("noteTabView");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(buildToolbar());
    column->addWidget(vaultstyle::divider(this));

    conflictBar_ =
        new ConflictBar([this](VaultKit::NoteConflict::Choice choice) { resolveConflict(choice); }, this);
    column->addWidget(conflictBar_);
    body_ = new QStackedWidget(this);
    notFound_ = new EmptyStateView("questionmark.folder", "Note not found", tab.resourceID, {}, body_);
    notFound_->setObjectName("noteNotFound");
    // The order of adding fixes the page numbers render() uses: 0 not found, 1 editor, 2 large
    // note.
    body_->addWidget(notFound_);
    VaultKit::VaultModel* vault = controller_ ? controller_->vault() : nullptr;
    body_->addWidget(buildEditorPage(vault));
    body_->addWidget(buildLargePage());
    column->addWidget(body_, 1);
    rename_ = new RenameNotePrompt(vault, controller_, this);

    connect(mode_, &QToolButton::clicked, this, &NoteTabView::toggleMode);
    connect(renameButton_, &QToolButton::clicked, this, &NoteTabView::beginRename);
    connect(export_, &QToolButton::clicked, this, &NoteTabView::exportPDF);
    connect(save_, &QPushButton::clicked, this, &NoteTabView::save);
    // The editor is passed along as the origin, so noteEdited() can tell the view's own typing
    // from edits made elsewhere and not apply it twice.
    connect(editor_, &VaultKit::MarkdownEditor::textEdited, this, [this](const VaultKit::TextChange& change) {
        if (note_ && !large_) note_->edit(change, editor_);
    });
    connect(&platform::AppNotifications::shared(), &platform::AppNotifications::posted, this,
            [this](const QString& name, const QVariantMap&) { notification(name); });
    // Handles a request that arrives while the note is already on screen; showEvent() handles one
    // made earlier. In both places the focus moves only if takeFocusRequest() returns true.
    connect(&desk::SharedNotes::shared(), &desk::SharedNotes::focusRequested, this,
            [this](const QString& relPath) {
                if (note_ && isVisible() && relPath == tab_.resourceID &&
                    desk::SharedNotes::shared().takeFocusRequest(relPath))
                    focusEditor();
            });
    renderMode();
    platform::AppearanceFollower::follow(this, [this] { renderMode(); });
}

// The note's name and unsaved dot; the mode, rename, export and save buttons.
QHBoxLayout* NoteTabView::buildToolbar() {
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(10, 6, 10, 6);
    toolbar->setSpacing(8);
    name_ = new QLabel(noteFileStem(tab_.resourceID), this);
    name_->setObjectName("noteTabName");
    name_->setFont(vaultstyle::font(13, QFont::DemiBold));
    dot_ = vaultstyle::unsavedDot("noteDirtyDot", this);
    dot_->hide();
    mode_ = vaultstyle::symbolButton({}, "noteModeButton", this);
    renameButton_ = vaultstyle::symbolButton("pencil", "noteRenameButton", this);
    renameButton_->setToolTip("Rename this note (links to it update everywhere)");
    export_ = vaultstyle::symbolButton("arrow.down.doc", "noteExportButton", this);
    export_->setToolTip("Export this note as a PDF");
    save_ = new QPushButton("Save", this);
    save_->setObjectName("noteSaveButton");
    toolbar->addWidget(name_);
    toolbar->addWidget(dot_);
    toolbar->addStretch(1);
    for (QWidget* widget : {static_cast<QWidget*>(mode_), static_cast<QWidget*>(renameButton_),
                            static_cast<QWidget*>(export_), static_cast<QWidget*>(save_)})
        toolbar->addWidget(widget);
    return toolbar;
}

// The editor, under a notice shown for a note that is not valid UTF-8, over the backlinks.
QWidget* NoteTabView::buildEditorPage(VaultKit::VaultModel* vault) {
    auto* editorPage = new QWidget(body_);
    auto* editorColumn = new QVBoxLayout(editorPage);
    editorColumn->setContentsMargins(0, 0, 0, 0);
    editorColumn->setSpacing(0);
    invalidBytesNotice_ = new QLabel(
        QStringLiteral("This note is not valid UTF-8 text: what could not be read is shown as \uFFFD. The "
                       "file is left as it is unless you edit the note."),
        editorPage);
    invalidBytesNotice_->setObjectName("noteInvalidBytesNotice");
    invalidBytesNotice_->setWordWrap(true);
    invalidBytesNotice_->setTextFormat(Qt::PlainText);
    invalidBytesNotice_->setContentsMargins(12, 6, 12, 6);
    invalidBytesNotice_->hide();
    editorColumn->addWidget(invalidBytesNotice_);
    editor_ = makeNoteEditor(
        vault, [this](const VaultKit::EditorLink& link) { openLink(link); }, editorPage);
    editorColumn->addWidget(editor_, 1);
    backlinks_ = new NoteBacklinks(controller_, vault, editorPage);
    editorColumn->addWidget(backlinks_);
    return editorPage;
}

// A note too large to edit: read-only, under a notice that says why.
QWidget* NoteTabView::buildLargePage() {
    auto* largePage = new QWidget(body_);
    auto* largeColumn = new QVBoxLayout(largePage);
    largeColumn->setContentsMargins(0, 0, 0, 0);
    largeColumn->setSpacing(0);
    largeNotice_ = new QLabel(largePage);
    largeNotice_->setObjectName("noteLargeNotice");
    largeNotice_->setWordWrap(true);
    largeNotice_->setTextFormat(Qt::PlainText);
    largeNotice_->setContentsMargins(12, 8, 12, 8);
    largeColumn->addWidget(largeNotice_);
    largeText_ = new QPlainTextEdit(largePage);
    largeText_->setObjectName("noteLargeText");
    largeText_->setReadOnly(true);
    largeText_->setFrameShape(QFrame::NoFrame);
    largeColumn->addWidget(largeText_, 1);
    return largePage;
}

// detach() here cuts the note's signals and takes the view out of the shown notes while the
// members are still alive; the shared note may live on in other views.
NoteTabView::~NoteTabView() {
    if (verseInsert_) verseInsert_->deleteLater();
    detach();
}

// Does nothing when a note is already held, so repeated show events do not count the view twice.
// The signals are connected before the first text is read, and the view pulls that text itself
// rather than waiting for textChanged.
void NoteTabView::attach() {
    if (note_) return;
    note_ =
        desk::SharedNotes::shared().acquire(controller_ ? controller_->vault() : nullptr, tab_.resourceID);
    connect(note_.get(), &desk::SharedNote::textChanged, this, &NoteTabView::noteTextChanged);
    connect(note_.get(), &desk::SharedNote::edited, this, &NoteTabView::noteEdited);
    connect(note_.get(), &desk::SharedNote::saveFailed, this,
            [this](const QString& reason) { conflictBar_->showNotice(reason); });
    connect(note_.get(), &desk::SharedNote::stateChanged, this, &NoteTabView::render);
    if (controller_) controller_->setLastNoteRelPath(tab_.resourceID);
    if (controller_) {
        // Remembered so that detach() takes the path off the same controller it was added to, or
        // skips this if that controller is gone.
        shownIn_ = controller_;
        shownIn_->shownNotes().add(tab_.resourceID);
    }
    noteTextChanged();
    render();
    backlinks_->setNotePath(tab_.resourceID);
}

// Editing needs the editor page, so a missing or large note is left alone, and reading mode is
// switched off first.
void NoteTabView::focusEditor() {
    if (isMissing() || large_) return;
    if (isReading()) toggleMode();
    // A view the reader has been in keeps its caret; a fresh one takes the caret where the reader
    // left the note, or the end of its text (where a new note is written on). Placed at once, so
    // keys typed before the focus arrives still land there.
    if (!std::exchange(caretPlaced_, true))
        editor_->placeCaret(desk::SharedNotes::shared().caret(tab_.resourceID));
    // The focus after the pane has settled (a new tab is shown before its window has the focus back).
    QPointer<NoteTabView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        auto* view = self->editor_->textView();
        view->ensureCursorVisible();
        self->activateWindow();
        view->setFocus(Qt::OtherFocusReason);
    });
}

void NoteTabView::takeKeyboard() {
    if (!isReading()) focusEditor();
}

// Uses tab_.resourceID to undo what attach() counted, so it must run while tab_ still holds the
// old path.
void NoteTabView::detach() {
    if (!note_) return;
    if (shownIn_) shownIn_->shownNotes().remove(tab_.resourceID);
    shownIn_.clear();
    // Signals are cut before the release, so that nothing the release sets off reaches this view.
    disconnect(note_.get(), nullptr, this, nullptr);
    // Moved to a local first: note_ is already empty while release() runs, and the local keeps the
    // object alive until it returns.
    const std::shared_ptr<desk::SharedNote> note = std::move(note_);
    note_.reset();
    desk::SharedNotes::shared().release(note);
}

// attach() comes first because focusEditor() gives up while no note is held.
void NoteTabView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    attach();
    if (desk::SharedNotes::shared().takeFocusRequest(tab_.resourceID)) focusEditor();
}

// The note stays attached while the view is hidden, so changes from elsewhere still reach the
// editor and the next show has nothing to fetch.
void NoteTabView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A large note is not in the editor, so the editor's caret says nothing about it.
    if (note_ && !large_)
        desk::SharedNotes::shared().rememberCaret(tab_.resourceID,
                                                  editor_->textView()->textCursor().position());
    // Left: what was typed is written now (another view of the note may stay on screen).
    if (note_) note_->flush();
}

// A new path swaps the note, while a changed state alone only updates the mode. Both comparisons
// are made before tab_ is overwritten, since they need the old descriptor.
void NoteTabView::setTab(const layout_model::TabDescriptor& tab) {
    const bool moved = tab.resourceID != tab_.resourceID;
    const bool modeChanged = desk::NoteTabState::decode(tab.state) != desk::NoteTabState::decode(tab_.state);
    if (moved && note_) {
        detach();  // the old path's edits are written before the tab follows the file
        shownOnce_ = false;
        tab_ = tab;
        name_->setText(noteFileStem(tab.resourceID));
        notFound_->descriptionLabel()->setText(tab.resourceID);
        // A hidden view waits: showEvent() attaches it when it is next shown.
        if (isVisible()) attach();
    }
    tab_ = tab;
    if (modeChanged) renderMode();
}

bool NoteTabView::isReading() const { return desk::NoteTabState::decode(tab_.state).reading; }
bool NoteTabView::isDirty() const { return note_ && note_->isDirty(); }
bool NoteTabView::isMissing() const { return !note_ || note_->isMissing(); }
QString NoteTabView::text() const { return note_ ? note_->text() : QString(); }

void NoteTabView::toggleMode() {
    desk::TabStateEdit::edit<desk::NoteTabState>(controller_, tab_,
                                                 [](auto& state) { state.reading = !state.reading; });
    // Without the tab in the layout (tests of a lone view) the state is applied here.
    if (controller_ && controller_->layout().paneContainingTab(tab_.id)) {
        // The changed descriptor is read back and applied at once, so isReading() is up to date
        // and the editor writable when focusEditor(), notification() or insertPending() go on.
        const auto pane = controller_->layout().paneContainingTab(tab_.id);
        for (const auto& t : pane->tabs)
            if (t.id == tab_.id) setTab(t);
    }
}

// The button shows what a click leads to, not the present mode: a pencil while reading, a book
// while editing.
void NoteTabView::renderMode() {
    const bool reading = isReading();
    mode_->setIcon(
        platform::SymbolIcon::icon(reading ? "pencil.line" : "book", 13, vaultstyle::secondary(this)));
    mode_->setToolTip(reading ? "Edit this note" : "Reading view (fully rendered)");
    editor_->setReadOnly(reading);
}

// Runs on attaching and whenever the whole text has to be set again. Size is judged anew each
// time, so a note that grows or shrinks past the limit changes page.
void NoteTabView::noteTextChanged() {
    large_ = note_ && VaultKit::LargeNote::isLarge(note_->text());
    if (large_) {
        // Never handed to the editor: styling it would hold the window for seconds or minutes.
        const auto path = note_->filePath();
        const qint64 bytes = path ? QFileInfo(*path).size() : note_->text().size();
        largeNotice_->setText(VaultKit::LargeNote::notice(note_->text(), bytes));
        largeText_->setPlainText(VaultKit::LargeNote::preview(note_->text()));
        render();
        return;
    }
    // The same note's newer text (a reload, an append) keeps the reader's place.
    if (note_) editor_->setText(note_->text(), shownOnce_);
    shownOnce_ = true;
    render();
}

// The view that made the edit has it already. Another view tries to apply just the change; when
// takeOthersEdit() returns false, the whole text is set again.
void NoteTabView::noteEdited(const VaultKit::TextChange& change, const QObject* origin) {
    if (origin == editor_ || !note_) return;
    if (!takeOthersEdit(*editor_, *note_, change, large_)) noteTextChanged();
}

void NoteTabView::render() {
    const bool dirty = isDirty();
    dot_->setVisible(dirty);
    save_->setEnabled(dirty);
    // Missing is tested before large, so a large note that disappears shows page 0 and not page 2.
    body_->setCurrentIndex(isMissing() ? 0 : large_ ? 2 : 1);
    if (note_ && note_->leftVault())
        notFound_->descriptionLabel()->setText(
            "“" + tab_.resourceID +
            "” became a link to another file, or leads out of the vault, so it is treated as deleted "
            "and nothing is read from it or written to it." +
            (note_->keptAt() ? "\nYour text was kept in “" + *note_->keptAt() + "”." : QString()));
    invalidBytesNotice_->setVisible(note_ && !large_ && note_->invalidBytesReplaced());
    // A large note is only read here: nothing to save, rename or export.
    mode_->setEnabled(!large_);
    conflictBar_->setConflict(note_ && note_->conflicted());
}

void NoteTabView::save() {
    if (note_) note_->save();
}

// The bar shows the outcome whether or not resolving worked, but a tab opens only when resolve()
// succeeded, returned a path and the choice was saveAsCopy.
void NoteTabView::resolveConflict(VaultKit::NoteConflict::Choice choice) {
    if (!note_) return;
    bool failed = false;
    const auto copy = note_->resolve(choice, &failed);
    if (!failed && copy && choice == VaultKit::NoteConflict::Choice::saveAsCopy && controller_) {
        // The reader goes on with their version, in a tab of its own beside this one.
        std::optional<QUuid> pane;
        if (const auto p = controller_->layout().paneContainingTab(tab_.id)) pane = p->id;
        controller_->opener().openNote(*copy, pane);
    }
    conflictBar_->showOutcome(choice, copy, failed);
}

// Unsaved text is saved before the prompt gets its target. With no vault, no index, a failed
// lookup or a path the index does not know, no target is set and nothing is reported.
void NoteTabView::beginRename() {
    if (isDirty()) save();
    VaultKit::VaultModel* vault = controller_ ? controller_->vault() : nullptr;
    if (!vault || !vault->index()) return;
    std::optional<VaultKit::NoteRow> row;
    try {
        row = vault->index()->note(tab_.resourceID);
    } catch (const std::exception&) {
        return;
    }
    if (row) rename_->setTarget(row);
}

// The text is not captured here: writePDF() reads it once a path is chosen, so edits that reach
// the note while the dialog is open are exported too.
void NoteTabView::exportPDF() {
    if (isDirty()) save();  // a refused save does not stop the export
    QPointer<NoteTabView> self(this);
    savePathProvider()(this, VaultKit::NotePDF::defaultFileName(tab_.resourceID),
                       [self](const QString& path) {
                           if (self && !path.isEmpty()) self->writePDF(path);
                       });
}

void NoteTabView::writePDF(const QString& destination) {
    const QString markdown = text();
    // Refused at once, before any work: nothing to wait for.
    if (VaultKit::LargeNote::isTooLargeToExport(markdown)) {
        vaultprompts::showAlert(this, "Could not export this note", VaultKit::LargeNote::exportRefusal(),
                                "exportFailedAlert");
        return;
    }
    // The older job's own cancelled handler removes it and its dialog, since each handler holds
    // the pair it was made with.
    if (pdfExport_) pdfExport_->cancel();  // the newer destination wins
    // Laid out and drawn on a thread of its own; the window goes on, and the reader can cancel.
    auto* job = new VaultKit::NotePDFExport(markdown, noteFileStem(tab_.resourceID), destination,
                                            vaultstyle::editorFamily(), 12, this);
    pdfExport_ = job;
    // A range of 0 to 0 shows a busy bar until the first progress signal brings the page count.
    auto* progress =
        new QProgressDialog(QStringLiteral("Exporting “%1” as PDF…").arg(noteFileStem(tab_.resourceID)),
                            QStringLiteral("Cancel"), 0, 0, this);
    progress->setObjectName("exportProgress");
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(400);
    // With auto reset on, reaching the maximum, say page 12 of 12, would reset and hide the dialog
    // before the job reports its end.
    progress->setAutoReset(false);
    progress->setAutoClose(false);
    connect(progress, &QProgressDialog::canceled, job, &VaultKit::NotePDFExport::cancel);
    connect(job, &VaultKit::NotePDFExport::progressed, progress, [progress](int done, int pages) {
        progress->setMaximum(pages);
        progress->setLabelText(QStringLiteral("Exporting page %1 of %2…").arg(done).arg(pages));
        // Last: a modal progress dialog runs the event loop in setValue, and a quit handled there
        // (SIGTERM, logout) can delete the dialog and this view before it returns.
        progress->setValue(done);
    });
    // deleteLater, because this runs inside a signal of the job itself.
    const auto end = [job, progress] {
        progress->deleteLater();
        job->deleteLater();
    };
    connect(job, &VaultKit::NotePDFExport::cancelled, this, end);
    connect(job, &VaultKit::NotePDFExport::finished, this, [this, end](const QString& failure) {
        end();
        if (!failure.isEmpty())
            vaultprompts::showAlert(this, "Could not export this note", failure, "exportFailedAlert");
    });
    // Started last, when the signals are connected, so no early one is lost.
    job->start();
}

void NoteTabView::openLink(const VaultKit::EditorLink& link) {
    openLink(link, QApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
}

// Wiki links open a note of the vault and other links go to a verse. target stays empty when the
// tab is in no pane.
void NoteTabView::openLink(const VaultKit::EditorLink& link, bool forceNewPane) {
    if (!controller_) return;
    // The pane is chosen (and split off when needed) before the link is resolved.
    std::optional<QUuid> target;
    if (const auto pane = controller_->layout().paneContainingTab(tab_.id))
        target = controller_->opener().companionPane(pane->id, forceNewPane);
    if (link.kind == VaultKit::EditorLink::Kind::wiki) {
        VaultKit::VaultModel* vault = controller_->vault();
        if (!vault) return;
        if (const auto note = vault->resolveWikilink(link.target))
            controller_->opener().openNote(note->relPath, target);
        return;
    }
    controller_->navigator().focusVerse(link.id, target);
}

bool NoteTabView::isActiveTab() const {
    if (!controller_) return false;
    const auto pane = controller_->activePane();
    // activeTab is checked at both ends before it is used as an index: with three tabs only 0 to 2
    // pass, and an empty pane passes none.
    if (!pane || pane->activeTab < 0 || pane->activeTab >= pane->tabs.size()) return false;
    return pane->tabs[pane->activeTab].id == tab_.id;
}

// Each view hears the same notifications, so only the active tab answers; otherwise one request
// would make each open note export itself.
void NoteTabView::notification(const QString& name) {
    if (name == u"exportNoteRequested") {
        if (isActiveTab()) exportPDF();
    } else if (name == u"insertVerseRequested") {
        if (!isActiveTab()) return;
        if (isReading()) toggleMode();
        showVerseInsert();
    }
}

void NoteTabView::showVerseInsert() {
    // One panel at a time. It deletes itself on closing, which clears the QPointer and lets the
    // next request open a new one.
    if (!controller_ || verseInsert_) return;
    QPointer<NoteTabView> self(this);
    verseInsert_ = new VerseInsertPanel(
        controller_->reader().store(),
        [self](const QString& block) {
            if (self) self->insertPending(block);
        },
        this);
    verseInsert_->setAttribute(Qt::WA_DeleteOnClose);
    verseInsert_->open();
}

// Reading mode makes the editor read-only, so it is left before the block goes in.
void NoteTabView::insertPending(const QString& block) {
    // Always into this tab's own editor, wherever the focus was last.
    if (isReading()) toggleMode();
    editor_->textView()->insertBlock(block);
}

}  // namespace app
