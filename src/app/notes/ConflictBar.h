#pragma once
#include "VaultKit/NoteConflict.h"

#include <QFrame>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace app {

// The strip above a note's editor that appears when the note's file changed on disk under unsaved
// edits: "Reload", "Keep Mine" and "Save as Copy". It never blocks the window; the reader can go on
// typing and choose later. After a choice it can say where the other version went, with "OK".
class ConflictBar : public QFrame {
    Q_OBJECT
public:
    explicit ConflictBar(std::function<void(VaultKit::NoteConflict::Choice)> onChoice,
                         QWidget* parent = nullptr);

    // Shows the three choices (or hides the bar) unless a notice is up.
    void setConflict(bool conflict);
    // Shows one line with "OK" in place of the choices.
    void showNotice(const QString& text);
    bool showsNotice() const { return notice_; }
    // Says how a choice ended: the write failed, or where the other version (or the reader's, for
    // Save as Copy) was kept. Nothing when the choice made no copy.
    void showOutcome(VaultKit::NoteConflict::Choice choice, const std::optional<QString>& copy, bool failed);

    QLabel* messageLabel() const { return message_; }
    QPushButton* reloadButton() const { return reload_; }
    QPushButton* keepMineButton() const { return keepMine_; }
    QPushButton* saveCopyButton() const { return saveCopy_; }
    QPushButton* okButton() const { return ok_; }

private:
    void render();

    std::function<void(VaultKit::NoteConflict::Choice)> onChoice_;
    QLabel* message_;
    QPushButton* reload_;
    QPushButton* keepMine_;
    QPushButton* saveCopy_;
    QPushButton* ok_;
    bool conflict_ = false;
    bool notice_ = false;
};

}  // namespace app
