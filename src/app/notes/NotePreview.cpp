/*
 * Shows one note under a header with its title, path and actions. setNote() stores the note and
 * its text; until then the buttons do nothing, since each handler checks for a note first. Opening
 * and appending go through the layout controller, renaming through the callback and copying
 * through the browser tab's helper. The append button depends on the controller's last note, not
 * on the note shown here, so it follows its own signal.
 */
#include "app/notes/NotePreview.h"

#include "VaultKit/VaultModel.h"
#include "VaultKitEditor/MarkdownTextView.h"
#include "app/notes/MarkdownPreview.h"
#include "app/notes/NotesBrowserTabView.h"
#include "app/notes/VaultViewStyle.h"
#include "desk/LayoutController.h"
#include "platform/Settings.h"
#include "platform/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

NotePreview::NotePreview(desk::LayoutController* controller, VaultKit::VaultModel* vault, QUuid paneID,
                         std::function<void(const VaultKit::NoteRow&)> onRename, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      vault_(vault),
      paneID_(paneID),
      onRename_(std::move(onRename)) {
    setObjectName("notePreview");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 6, 10, 6);
    header->setSpacing(8);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    title_ = new QLabel(this);
    title_->setObjectName("notePreviewTitle");
    title_->setFont(vaultstyle::font(13, QFont::DemiBold));
    path_ = new QLabel(this);
    path_->setObjectName("notePreviewPath");
    path_->setFont(vaultstyle::font(9.5));
    vaultstyle::setTextTone(path_, vaultstyle::Tone::tertiary);
    names->addWidget(title_);
    names->addWidget(path_);
    header->addLayout(names);
    header->addStretch(1);
    open_ = new QPushButton("Open", this);
    open_->setObjectName("notePreviewOpen");
    header->addWidget(open_);
    rename_ = vaultstyle::symbolButton("pencil", "notePreviewRename", this);
    rename_->setToolTip("Rename this note (links to it update everywhere)");
    header->addWidget(rename_);
    link_ = vaultstyle::symbolButton("link", "notePreviewCopyLink", this);
    header->addWidget(link_);
    append_ = vaultstyle::symbolButton("text.append", "notePreviewAppend", this);
    header->addWidget(append_);
    column->addLayout(header);
    column->addWidget(vaultstyle::divider(this));
    preview_ = new MarkdownPreview(this);
    // The text is passed back unchanged, so the preview sees only a new style and keeps its scroll
    // position. The handler captures the preview itself, which is also the widget it is registered
    // on.
    vaultstyle::followBodySize(preview_, [preview = preview_](double size) {
        preview->update(preview->textView()->text(), size, vaultstyle::editorFamily());
    });
    column->addWidget(preview_, 1);

    connect(open_, &QPushButton::clicked, this, [this] {
        // The pane given at construction is passed along, so the opener knows which one the
        // request came from.
        if (note_ && controller_) controller_->opener().openNote(note_->relPath, paneID_);
    });
    connect(rename_, &QToolButton::clicked, this, [this] {
        // The callback gets the note as last set. The title and path shown here change only when
        // setNote() is called again.
        if (note_ && onRename_) onRename_(*note_);
    });
    connect(link_, &QToolButton::clicked, this, [this] {
        if (note_) NotesBrowserTabView::copyLink(note_->title);
    });
    connect(append_, &QToolButton::clicked, this, [this] {
        if (note_ && controller_)
            desk::NotesBrowserState::appendLink(controller_->lastNoteRelPath(), controller_->shownNotes(),
                                                vault_, note_->title);
    });
    if (controller_)
        connect(controller_, &desk::LayoutController::lastNoteRelPathChanged, this,
                &NotePreview::updateAppendButton);
    // The signal reports only later changes, so the button's first state has to be set here.
    // Without a controller this is the only call.
    updateAppendButton();
    // View ▸ Larger Type and the reading font show at once.
    connect(&platform::Settings::standard(), &platform::Settings::changed, this, [this](const QString& key) {
        // A size change may reach the preview through followBodySize() as well. Whichever call
        // comes second with the same size and family finds a matching style key and returns
        // without rendering.
        if (note_ && (key == u"bodySize" || key == u"readingFont"))
            preview_->update(text_, vaultstyle::bodySize(), vaultstyle::editorFamily());
    });
}

void NotePreview::setNote(const VaultKit::NoteRow& note, const QString& text) {
    // A copy is kept, so the button handlers do not depend on the caller's row staying alive.
    note_ = note;
    title_->setText(note.title);
    path_->setText(note.relPath);
    link_->setToolTip("Copy [[" + note.title + "]] to the clipboard");
    // Kept so that a later change of size or font can restyle the note without asking for its text
    // again.
    text_ = text;
    preview_->update(text, vaultstyle::bodySize(), vaultstyle::editorFamily());
}

void NotePreview::updateAppendButton() {
    // With no controller there is no last note. Without a name to append to, the button is hidden,
    // not just disabled.
    const auto last =
        desk::NotesBrowserState::lastNoteName(controller_ ? controller_->lastNoteRelPath() : std::nullopt);
    append_->setVisible(last.has_value());
    if (last) append_->setToolTip("Append a link to this note into “" + *last + "”");
}

QList<QAbstractButton*> NotePreview::headerButtons() const {
    QList<QAbstractButton*> buttons{open_, rename_, link_};
    // isHidden() reflects what updateAppendButton() decided, whereas isVisible() would also be
    // false whenever the window is not shown.
    if (!append_->isHidden()) buttons.append(append_);
    return buttons;
}

}  // namespace app
