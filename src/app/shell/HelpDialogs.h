#pragma once
#include <QList>
#include <QString>

class QDialog;
class QMenuBar;
class QWidget;

namespace app {

// The Help menu's two windows: what the application is, and every command that has a shortcut.
namespace HelpDialogs {

struct ShortcutRow {
    QString menu;     // the menu's title as shown ("Go")
    QString command;  // the item's title as shown ("Next Chapter")
    QString keys;     // the shortcuts in the platform's native form, ", "-separated
    bool operator==(const ShortcutRow&) const = default;
};

// Read from the menu bar itself, so the list cannot drift from the commands: every item with a
// shortcut, in menu order, submenus included under their top menu's title.
QList<ShortcutRow> shortcutRows(const QMenuBar& bar);

QDialog* aboutDialog(QWidget* parent);
QDialog* shortcutsDialog(const QMenuBar& bar, QWidget* parent);

}  // namespace HelpDialogs

}  // namespace app
