#include "platform/MenuPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace platform {
namespace {

// The widget a menu opens from, past the menus it is a submenu of; null for a menu of the menu bar.
QWidget* opener(QMenu* menu) {
    QWidget* from = menu->parentWidget();
    while (auto* parent = qobject_cast<QMenu*>(from)) from = parent->parentWidget();
    for (QWidget* w = from; w; w = w->parentWidget())
        if (qobject_cast<QMenuBar*>(w)) return nullptr;
    return from;
}

// `box` moved the least to lie within `frame` (its top left kept when it is larger).
QRect inside(QRect box, const QRect& frame) {
    if (box.right() > frame.right()) box.moveRight(frame.right());
    if (box.bottom() > frame.bottom()) box.moveBottom(frame.bottom());
    if (box.left() < frame.left()) box.moveLeft(frame.left());
    if (box.top() < frame.top()) box.moveTop(frame.top());
    return box;
}

}  // namespace

MenuPlacement::MenuPlacement(QObject* parent) : QObject(parent) {
    if (qApp) qApp->installEventFilter(this);
}

bool MenuPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show) return QObject::eventFilter(watched, event);
    auto* menu = qobject_cast<QMenu*>(watched);
    QWidget* from = menu ? opener(menu) : nullptr;
    if (!from) return QObject::eventFilter(watched, event);
    bool resized = false;
    if (menu->layoutDirection() != QGuiApplication::layoutDirection()) {
        menu->setLayoutDirection(QGuiApplication::layoutDirection());
        resized = true;
    }
    QWidget* window = from->window();
    if (menu->font() != window->font()) {
        menu->setFont(window->font());
        resized = true;
    }
    if (resized) menu->resize(menu->sizeHint());
    // Only a submenu's own parent places it beside itself; a first-level menu is kept in the window.
    if (qobject_cast<QMenu*>(menu->parentWidget())) return QObject::eventFilter(watched, event);
    const QRect frame(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QRect placed = inside(menu->geometry(), frame);
    if (placed != menu->geometry()) menu->move(placed.topLeft());
    return QObject::eventFilter(watched, event);
}

}  // namespace platform
