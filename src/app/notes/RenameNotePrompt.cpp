/*
 * Runs the rename dialog from a target note to a new path. setTarget() fills the name and link
 * count and shows the dialog, which is created once and then reused. Typing keeps text_ current,
 * accepting leads to rename(), and both that and cancelling end in close(), which clears the
 * target.
 */
#include "app/notes/RenameNotePrompt.h"

#include "VaultKit/VaultModel.h"
#include "app/notes/VaultPrompts.h"
#include "desk/LayoutController.h"

#include <QFileInfo>
#include <QLineEdit>

namespace app {

QString noteFileStem(const QString& relPath) {
    const QString name = relPath.section(u'/', -1);
    // Only the last dot counts, and not one at the start: "a/b.c.md" gives "b.c", while ".md"
    // stays ".md".
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

RenameNotePrompt::RenameNotePrompt(VaultKit::VaultModel* vault, desk::LayoutController* controller,
                                   QWidget* host, std::function<void(const QString&)> onRenamed)
    : QObject(host), vault_(vault), controller_(controller), host_(host), onRenamed_(std::move(onRenamed)) {}

RenameNotePrompt::~RenameNotePrompt() {
    // The pointer is null if the dialog was destroyed first.
    if (dialog_) dialog_->deleteLater();
}

void RenameNotePrompt::setTarget(const std::optional<VaultKit::NoteRow>& target) {
    if (!target) {
        close();
        return;
    }
    target_ = target;
    text_ = noteFileStem(target->relPath);
    linkCount_ = vault_ ? vault_->linkingNoteCount(target->relPath) : 0;
    if (!dialog_) {
        dialog_ = new TextPromptDialog("Rename Note", "Name", "Rename", host_);
        dialog_->setObjectName("renameNotePrompt");
        // textEdited reports typing only, so the setText() calls in this class do not come back
        // through it.
        connect(dialog_->field(), &QLineEdit::textEdited, this,
                [this](const QString& text) { text_ = text; });
        connect(dialog_, &QDialog::accepted, this, &RenameNotePrompt::rename);
        connect(dialog_, &QDialog::rejected, this, &RenameNotePrompt::cancel);
    }
    dialog_->field()->setText(text_);
    dialog_->setMessage(message());
    if (!dialog_->isVisible()) dialog_->present();
}

void RenameNotePrompt::setText(const QString& text) {
    text_ = text;
    if (dialog_) dialog_->field()->setText(text);
}

QString RenameNotePrompt::message() const { return vaultprompts::renameMessage(linkCount_); }

void RenameNotePrompt::rename() {
    if (target_ && vault_) {
        // A copy, so the old path stays usable for the tabs even if target_ changes during the
        // rename.
        const QString oldPath = target_->relPath;
        if (const auto newPath = vault_->renameNote(oldPath, text_)) {
            // Tabs are moved to the new path before the callback hears of it.
            if (controller_) controller_->opener().retargetNoteTabs(oldPath, *newPath);
            if (onRenamed_) onRenamed_(*newPath);
        }
    }
    close();
}

void RenameNotePrompt::cancel() { close(); }

void RenameNotePrompt::close() {
    target_.reset();
    if (dialog_ && dialog_->isVisible()) {
        // Closing the dialog reports a rejection, which would come back here.
        QSignalBlocker block(dialog_);
        dialog_->hide();
    }
}

}  // namespace app
