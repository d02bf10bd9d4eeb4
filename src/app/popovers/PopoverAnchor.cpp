/*
 * Makes the transient popovers that presenters share and works out where one appears: around a
 * rectangle of text, or at the pointer. For a pointer request, a visible popover that hosts it
 * comes first, then the active window, then the window of the asking widget. The answer holds a
 * widget, a rectangle in its coordinates and an edge, which show() hands to the popover.
 */
#include "app/popovers/PopoverAnchor.h"

#include "platform/Popover.h"

#include <QApplication>
#include <QCursor>
#include <algorithm>

namespace app {

platform::Popover* newSharedPopover(const QString& objectName) {
    auto* popover = new platform::Popover;
    popover->setObjectName(objectName);
    popover->setBehavior(platform::Popover::Behavior::transient);
    return popover;
}

// Rounding goes outwards, so fractional edges stay covered: x from 10.4 to 20.2 grows to 8.4 to
// 22.2 and becomes 8 to 23.
PopoverAnchor PopoverAnchor::aroundText(const QRectF& rect, QWidget* view) {
    return {view, rect.adjusted(-2, -2, 2, 2).toAlignedRect()};
}

std::optional<PopoverAnchor> PopoverAnchor::atPointer(const QWidget* except, QWidget* from) {
    // The popover the request came from: the asking widget's, else the one under the pointer.
    auto* host = from && from->isVisible() ? qobject_cast<platform::Popover*>(from->window()) : nullptr;
    if (!host) host = qobject_cast<platform::Popover*>(QApplication::topLevelAt(QCursor::pos()));
    if (host && host != except && host->isVisible()) {
        const int y = from && from->window() == host ? from->mapTo(host, from->rect().center()).y()
                                                     : host->mapFromGlobal(QCursor::pos()).y();
        // Keeps the strip at the host's height: in a host 200 tall, y = 230 becomes 199. The inner
        // max keeps the upper bound from falling below the lower one, which std::clamp requires.
        const int clamped = std::clamp(y, 0, std::max(0, host->height() - 1));
        return PopoverAnchor{host, QRect(0, clamped - 2, host->width(), 4), platform::Popover::Edge::maxX};
    }
    QWidget* window = QApplication::activeWindow();
    if (!window && from && from->isVisible()) window = from->window();
    if (!window || window == except) return std::nullopt;
    const QPoint pointer = window->mapFromGlobal(QCursor::pos());
    return PopoverAnchor{window, QRect(pointer - QPoint(2, 2), QSize(4, 4))};
}

void PopoverAnchor::show(platform::Popover& popover) const {
    // The pointer reads null once the anchor's widget is destroyed, and nothing is shown then.
    if (widget) popover.showRelativeTo(rect, widget, edge);
}

}  // namespace app
