#pragma once
#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;

namespace app {

// The texts and dialogs that the vault views share: the rename and trash messages, and the
// window-modal alert with one text field. Dialogs are opened, never exec'd, so nothing blocks
// (tests find them by object name and press their buttons).
namespace vaultprompts {
// "No other notes link here." or "Wikilinks in N other note(s) will be updated to match."
QString renameMessage(int linkCount);
// "Move “<title>” to the Trash?"
QString trashTitle(const QString& title);
// "The file is recoverable from the Trash.", after "N linking note(s) will stop resolving." for N ≥ 1.
QString trashMessage(int linkingNotes);
// The confirmation with its one destructive action "Move to Trash"; `onTrash` runs on that
// button, `onClose` on every way out (after `onTrash`). Opened window-modal over `parent`.
QMessageBox* confirmTrash(QWidget* parent, const QString& title, int linkingNotes,
                          std::function<void()> onTrash, std::function<void()> onClose);
// A plain window-modal alert with an "OK" button.
QMessageBox* showAlert(QWidget* parent, const QString& title, const QString& message,
                       const QString& objectName, std::function<void()> onClose = {});
}  // namespace vaultprompts

// An alert asking for one line of text: a title, a field, a message and two buttons.
class TextPromptDialog : public QDialog {
    Q_OBJECT
public:
    TextPromptDialog(const QString& title, const QString& placeholder, const QString& acceptLabel,
                     QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    QLabel* messageLabel() const { return message_; }
    QPushButton* acceptButton() const { return accept_; }
    QPushButton* cancelButton() const { return cancel_; }
    void setMessage(const QString& message);
    QString message() const;
    // Opens window-modal with the field focused.
    void present();

private:
    QLineEdit* field_;
    QLabel* message_;
    QPushButton* accept_;
    QPushButton* cancel_;
};

}  // namespace app
