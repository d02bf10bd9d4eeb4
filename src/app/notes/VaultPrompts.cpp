/*
 * Builds the wording and the dialogs that the vault views use to ask and to warn. Each dialog is
 * opened window-modal and returns control at once, so the answer arrives later, through a callback
 * or through the dialog's own signals. The message boxes delete themselves on closing, while
 * TextPromptDialog stays with its owner and can be presented again.
 */
#include "app/notes/VaultPrompts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace vaultprompts {

// A count of 1 gives "1 other note" and 3 gives "3 other notes".
QString renameMessage(int linkCount) {
    if (linkCount == 0) return QStringLiteral("No other notes link here.");
    return "Wikilinks in " + QString::number(linkCount) + " other note" + (linkCount == 1 ? "" : "s") +
           " will be updated to match.";
}

QString trashTitle(const QString& title) { return QString("Move “%1” to the Trash?").arg(title); }

// For 2 the text is "2 linking notes will stop resolving. The file is recoverable from the
// Trash."; a count below 1 drops the first sentence.
QString trashMessage(int linkingNotes) {
    const QString recoverable = QStringLiteral("The file is recoverable from the Trash.");
    if (linkingNotes < 1) return recoverable;
    return QString::number(linkingNotes) + " linking note" + (linkingNotes == 1 ? "" : "s") +
           " will stop resolving. " + recoverable;
}

// The box deletes itself after closing, so the returned pointer is good only while it is open.
QMessageBox* confirmTrash(QWidget* parent, const QString& title, int linkingNotes,
                          std::function<void()> onTrash, std::function<void()> onClose) {
    auto* box = new QMessageBox(QMessageBox::Warning, trashTitle(title), trashTitle(title),
                                QMessageBox::NoButton, parent);
    box->setObjectName("trashConfirmation");
    box->setInformativeText(trashMessage(linkingNotes));
    QPushButton* trash = box->addButton("Move to Trash", QMessageBox::DestructiveRole);
    trash->setObjectName("moveToTrashButton");
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    cancel->setObjectName("cancelButton");
    // Enter falls on Cancel, so trashing takes a deliberate choice of the other button.
    box->setDefaultButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // finished() fires for both buttons and for Escape, so the clicked button is what tells a yes
    // from a no. onTrash runs before onClose, which lets onClose rely on the work being done.
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, trash, onTrash = std::move(onTrash), onClose = std::move(onClose)] {
                         if (box->clickedButton() == trash && onTrash) onTrash();
                         if (onClose) onClose();
                     });
    box->open();
    return box;
}

// onClose runs however the alert is dismissed, and may be empty. As with confirmTrash(), the
// pointer returned does not outlive the closing.
QMessageBox* showAlert(QWidget* parent, const QString& title, const QString& message,
                       const QString& objectName, std::function<void()> onClose) {
    auto* box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, parent);
    box->setObjectName(objectName);
    box->setInformativeText(message);
    box->addButton(QMessageBox::Ok)->setObjectName("okButton");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QObject::connect(box, &QMessageBox::finished, box, [onClose = std::move(onClose)] {
        if (onClose) onClose();
    });
    box->open();
    return box;
}

}  // namespace vaultprompts

// Leaves the message empty; the owner sets it before presenting the dialog.
TextPromptDialog::TextPromptDialog(const QString& title, const QString& placeholder,
                                   const QString& acceptLabel, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    field_ = new QLineEdit(this);
    field_->setObjectName("promptField");
    field_->setPlaceholderText(placeholder);
    field_->setMinimumWidth(260);
    layout->addWidget(field_);
    message_ = new QLabel(this);
    message_->setObjectName("promptMessage");
    message_->setWordWrap(true);
    layout->addWidget(message_);
    auto* buttons = new QDialogButtonBox(this);
    accept_ = buttons->addButton(acceptLabel, QDialogButtonBox::AcceptRole);
    accept_->setObjectName("promptAccept");
    // Makes Enter in the text field press the accept button.
    accept_->setDefault(true);
    cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
    cancel_->setObjectName("promptCancel");
    layout->addWidget(buttons);
    // Accepting does not look at the text, so an empty field is accepted too; the owner reads
    // field() in its handler.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// An empty message hides the label, so it leaves no gap in the layout.
void TextPromptDialog::setMessage(const QString& message) {
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
}

QString TextPromptDialog::message() const { return message_->text(); }

// Focus is set after opening, when the window is there to take it. Selecting the old text lets
// typing replace it when a reused dialog still holds some.
void TextPromptDialog::present() {
    open();
    field_->setFocus();
    field_->selectAll();
}

}  // namespace app
