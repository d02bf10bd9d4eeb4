/*
 * Watches every key press in the application for Ctrl+Q and, when a modal dialog is active,
 * triggers the quit action found in a window above it.
 */
#include "app/shell/QuitFromDialogs.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QWidget>

namespace app {

QuitFromDialogs::QuitFromDialogs(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool QuitFromDialogs::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    // The modifiers must match exactly, so Ctrl+Shift+Q passes through untouched.
    if (key->keyCombination() != QKeyCombination(Qt::ControlModifier, Qt::Key_Q))
        return QObject::eventFilter(watched, event);
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return QObject::eventFilter(watched, event);  // the window's own shortcut acts
    // Climbs from the dialog's parent, so nested dialogs still lead to the main window; a dialog
    // without a parent leaves the key alone.
    for (QWidget* owner = modal->parentWidget(); owner; owner = owner->parentWidget()) {
        auto* quit = owner->window()->findChild<QAction*>(QStringLiteral("quitAction"));
        // An action whose shortcuts no longer include Ctrl+Q is passed over.
        if (!quit || !quit->shortcuts().contains(pressed)) continue;
        // After this event: the quit closes the dialog the key is being delivered to.
        QMetaObject::invokeMethod(quit, &QAction::trigger, Qt::QueuedConnection);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace app
