/*
 * Asks which version of a note to keep when its file changed under unsaved edits, and reports how
 * the choice ended. Two flags, one for an open conflict and one for a notice, decide what is
 * visible: the setters and the OK button change them, and render() derives the widgets from them.
 * A notice hides the choices; OK drops it, and the choices come back if the conflict is still
 * open. The bar writes no file itself but hands the choice to the callback.
 */
#include "app/notes/ConflictBar.h"

#include "app/notes/VaultViewStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {
constexpr const char* conflictText =
    "This note changed on disk while you were editing. Reload takes the disk version, Keep Mine "
    "writes yours over it; the other version is kept in a copy beside the note.";
}

ConflictBar::ConflictBar(std::function<void(VaultKit::NoteConflict::Choice)> onChoice, QWidget* parent)
    : QFrame(parent), onChoice_(std::move(onChoice)) {
    setObjectName("noteConflictBar");
    setFrameShape(QFrame::StyledPanel);
    setBackgroundRole(QPalette::AlternateBase);
    setAutoFillBackground(true);
    // The message across the whole bar, the buttons on a row of their own beneath it: beside the
    // buttons, in a narrow panel, the message would be squeezed into a column a word or two wide.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(6);
    message_ = new QLabel(this);
    message_->setObjectName("noteConflictMessage");
    message_->setWordWrap(true);
    message_->setFont(vaultstyle::font(11));
    message_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    column->addWidget(message_);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch(1);
    column->addLayout(row);
    using Choice = VaultKit::NoteConflict::Choice;
    // A button without a choice is the OK button and only drops the notice. The others call the
    // callback and leave both flags as they are, so the click alone does not close the bar.
    const auto button = [&](const QString& label, const char* name, std::optional<Choice> choice) {
        auto* b = new QPushButton(label, this);
        b->setObjectName(name);
        b->setFocusPolicy(Qt::TabFocus);  // a click leaves the focus in the editor
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, choice] {
            if (!choice) {
                notice_ = false;
                render();
                return;
            }
            if (onChoice_) onChoice_(*choice);
        });
        return b;
    };
    reload_ = button("Reload", "conflictReloadButton", Choice::reload);
    keepMine_ = button("Keep Mine", "conflictKeepMineButton", Choice::keepMine);
    saveCopy_ = button("Save as Copy", "conflictSaveCopyButton", Choice::saveAsCopy);
    ok_ = button("OK", "conflictOKButton", std::nullopt);
    // Both flags are still false here, so the bar starts hidden.
    render();
}

void ConflictBar::setConflict(bool conflict) {
    // Without this return, a repeated setConflict(true) would wipe out a notice the reader has not
    // confirmed yet.
    if (conflict == conflict_) return;
    conflict_ = conflict;
    if (conflict_) notice_ = false;  // a new conflict replaces an old notice
    // When the conflict ends, a notice stays up until OK, so the outcome can still be read.
    render();
}

void ConflictBar::showNotice(const QString& text) {
    notice_ = true;
    message_->setText(text);
    render();
}

void ConflictBar::render() {
    const bool choices = conflict_ && !notice_;
    // Notices use the same label, so the question has to be put back each time the choices return.
    if (choices) message_->setText(conflictText);
    for (QPushButton* b : {reload_, keepMine_, saveCopy_}) b->setVisible(choices);
    ok_->setVisible(notice_);
    setVisible(choices || notice_);
}

void ConflictBar::showOutcome(VaultKit::NoteConflict::Choice choice, const std::optional<QString>& copy,
                              bool failed) {
    using Choice = VaultKit::NoteConflict::Choice;
    // Failure is tested first, so it is reported whether or not there is a copy. A success without
    // a copy leaves the bar as it was.
    if (failed)
        showNotice("The note could not be written; your version is still here. Try again, or Save as Copy.");
    else if (!copy)
        return;
    else if (choice == Choice::saveAsCopy)
        showNotice("Your version was saved as “" + *copy + "”.");
    else
        showNotice((choice == Choice::reload ? "Your version was kept in “"
                                             : "The version from disk was kept in “") +
                   *copy + "” beside the note.");
}

}  // namespace app
