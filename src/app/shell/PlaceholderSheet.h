#pragma once
#include <QString>

class QDialog;
class QWidget;

namespace app {

// Stands in for a sheet whose own view is not built yet: a plain dialog that names itself and closes.
QDialog* makePlaceholderSheet(const QString& title, QWidget* parent);

}  // namespace app
