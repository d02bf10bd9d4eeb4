/*
 * Blocks in a modal dialog, opened at the home directory, until the reader picks a folder or
 * cancels.
 */
#include "app/shell/VaultChooserDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace app {

std::optional<QString> chooseVaultFolder(const VaultKit::VaultModel::ChooserRequest& request) {
    QFileDialog dialog(QApplication::activeWindow(), request.message, QDir::homePath());
    dialog.setObjectName(QStringLiteral("vaultChooser"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
    // The empty check guards constFirst below, which needs an element; cancelling takes the same
    // nullopt way out.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

}  // namespace app
