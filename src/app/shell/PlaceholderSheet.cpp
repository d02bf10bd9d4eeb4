/*
 * Builds a titled dialog holding one sentence and a Close button, and hands it back unshown, so
 * the caller decides how to present it.
 */
#include "app/shell/PlaceholderSheet.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

QDialog* makePlaceholderSheet(const QString& title, QWidget* parent) {
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    auto* label = new QLabel(QString("%1 is not available in this build yet.").arg(title), dialog);
    label->setObjectName("placeholderSheetText");
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // Close carries the reject role, so pressing it arrives as rejected() rather than accepted().
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return dialog;
}

}  // namespace app
