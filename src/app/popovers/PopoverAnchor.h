#pragma once
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QWidget>

#include "platform/Popover.h"

#include <optional>

namespace app {

// Where a popover is shown: a rectangle in a widget's coordinates.
// A presenter's popover: transient, named for tests, kept by its presenter until the process ends.
platform::Popover* newSharedPopover(const QString& objectName);

struct PopoverAnchor {
    QPointer<QWidget> widget;
    QRect rect;
    platform::Popover::Edge edge = platform::Popover::Edge::maxY;

    // A rectangle the reading view reports, grown by 2 points on every side.
    static PopoverAnchor aroundText(const QRectF& rect, QWidget* view);
    // A 4 × 4 square centred on the pointer in the active window. With no active window (the keyboard
    // is elsewhere while the reader clicks one of our windows), in the window of `from`, the widget
    // that asked, when it is on screen. None otherwise, and never in `except`, a popover itself.
    // Asked from inside another popover (a chip in a list of chips), the anchor is that popover's
    // side at the height of the click: what opens stands beside the list and covers none of it.
    static std::optional<PopoverAnchor> atPointer(const QWidget* except = nullptr, QWidget* from = nullptr);

    // Shows (or moves) the popover beside the anchor, below it when there is room.
    void show(platform::Popover& popover) const;
};

}  // namespace app
