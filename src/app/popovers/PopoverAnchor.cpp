#include "app/popovers/PopoverAnchor.h"

#include "platform/Popover.h"

#include <QApplication>
#include <QCursor>

namespace app {

platform::Popover* newSharedPopover(const QString& objectName) {
    auto* popover = new platform::Popover;
    popover->setObjectName(objectName);
    popover->setBehavior(platform::Popover::Behavior::transient);
    return popover;
}

PopoverAnchor PopoverAnchor::aroundText(const QRectF& rect, QWidget* view) {
    return {view, rect.adjusted(-2, -2, 2, 2).toAlignedRect()};
}

std::optional<PopoverAnchor> PopoverAnchor::atPointer(const QWidget* except, QWidget* from) {
    QWidget* window = QApplication::activeWindow();
    if (!window && from && from->isVisible()) window = from->window();
    if (!window || window == except) return std::nullopt;
    const QPoint pointer = window->mapFromGlobal(QCursor::pos());
    return PopoverAnchor{window, QRect(pointer - QPoint(2, 2), QSize(4, 4))};
}

void PopoverAnchor::show(platform::Popover& popover) const {
    if (widget) popover.showRelativeTo(rect, widget, platform::Popover::Edge::maxY);
}

}  // namespace app
