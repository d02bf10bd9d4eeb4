/*
 * Turns a pointer position over a pane into a drop zone, the zone into the rectangle to light up
 * and into a split edge, and a finished drop into a call on the layout controller. The functions
 * hold no state; the optional edge links them, with no edge meaning a drop into the pane itself.
 */
#include "desk/PaneDrop.h"

#include "desk/LayoutController.h"

namespace desk {

using layout_model::DragPayload;
using layout_model::SplitEdge;

std::optional<SplitEdge> edgeOf(DropZone zone) {
    switch (zone) {
        case DropZone::leading:
            return SplitEdge::leading;
        case DropZone::trailing:
            return SplitEdge::trailing;
        case DropZone::top:
            return SplitEdge::top;
        case DropZone::bottom:
            return SplitEdge::bottom;
        case DropZone::centre:
            return std::nullopt;
    }
    return std::nullopt;
}

DropZone PaneDrop::zoneAt(QPointF location, QSizeF size) {
    const double w = size.width();
    const double h = size.height();
    // Written as a negated test so that a NaN size also ends here, before the divisions below.
    if (!(w > 0) || !(h > 0)) return DropZone::centre;
    const double fx = location.x() / w;
    // In a 400 by 200 pane, (90, 10) gives fx 0.225 and is leading, although fy would be 0.05.
    if (fx < 0.25) return DropZone::leading;
    if (fx > 0.75) return DropZone::trailing;
    const double fy = location.y() / h;
    if (fy < 0.25) return DropZone::top;
    if (fy > 0.75) return DropZone::bottom;
    return DropZone::centre;
}

QRect PaneDrop::zoneRect(DropZone zone, QSize size) {
    const int w = size.width();
    const int h = size.height();
    switch (zone) {
        case DropZone::leading:
            return {0, 0, w / 2, h};
        case DropZone::trailing:
            // The remainder, not w / 2, keeps an odd width covered: 101 splits into 50 and 51.
            return {w / 2, 0, w - w / 2, h};
        case DropZone::top:
            return {0, 0, w, h / 2};
        case DropZone::bottom:
            return {0, h / 2, w, h - h / 2};
        case DropZone::centre:
            return {0, 0, w, h};
    }
    return {};
}

void PaneDrop::apply(LayoutController& controller, const DragPayload& payload, const QUuid& paneID,
                     std::optional<SplitEdge> edge) {
    switch (payload.type) {
        case DragPayload::Type::module:
            controller.addTabAtEdge(payload.kind, paneID, edge);
            break;
        case DragPayload::Type::tab:
            controller.moveTab(payload.tabID, paneID, edge);
            break;
        case DragPayload::Type::none:
            break;
    }
}

}  // namespace desk
