/*
 * Tracks popovers by when they were last shown. The constructor seeds the list and installs an
 * application-wide event filter, which moves a popover to the end each time it is shown; the query
 * then skips destroyed and hidden ones.
 */
#include "tools/capture/PopoverShowOrder.h"

#include "platform/Popover.h"

#include <QApplication>
#include <QEvent>

namespace app {

PopoverShowOrder::PopoverShowOrder(QObject* parent) : QObject(parent) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* popover = qobject_cast<platform::Popover*>(widget)) shown_.append(popover);
    qApp->installEventFilter(this);
}

PopoverShowOrder::~PopoverShowOrder() {
    if (qApp) qApp->removeEventFilter(this);
}

QList<platform::Popover*> PopoverShowOrder::visiblePopovers() const {
    QList<platform::Popover*> visible;
    for (const QPointer<platform::Popover>& popover : shown_)
        if (popover && popover->isVisible()) visible.append(popover);
    return visible;
}

bool PopoverShowOrder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        if (auto* popover = qobject_cast<platform::Popover*>(watched)) {
            shown_.removeAll(QPointer<platform::Popover>(popover));
            // Entries for destroyed popovers have turned null. They are dropped only here, so
            // readers of the list must still test for null.
            shown_.removeAll(QPointer<platform::Popover>());
            shown_.append(popover);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace app
