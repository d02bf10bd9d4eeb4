#include "app/panes/PaneDropDelegate.h"

#include "app/panes/DragSource.h"
#include "desk/LayoutController.h"
#include "platform/AppNotifications.h"

#include <QMimeData>

namespace app {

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

PaneDropDelegate::PaneDropDelegate(desk::LayoutController* controller, const QUuid& paneID, SizeSource size,
                                   ZoneRead readZone, ZoneWrite writeZone)
    : controller_(controller),
      paneID_(paneID),
      size_(std::move(size)),
      readZone_(std::move(readZone)),
      writeZone_(std::move(writeZone)) {}

DropZone PaneDropDelegate::zoneAt(QPointF location, QSizeF size) {
    const double w = size.width();
    const double h = size.height();
    if (!(w > 0) || !(h > 0)) return DropZone::centre;
    const double fx = location.x() / w;
    if (fx < 0.25) return DropZone::leading;
    if (fx > 0.75) return DropZone::trailing;
    const double fy = location.y() / h;
    if (fy < 0.25) return DropZone::top;
    if (fy > 0.75) return DropZone::bottom;
    return DropZone::centre;
}

void PaneDropDelegate::dropEntered(QPointF location) { writeZone_(zoneAt(location, size_())); }

void PaneDropDelegate::dropUpdated(QPointF location) { writeZone_(zoneAt(location, size_())); }

void PaneDropDelegate::dropExited() { writeZone_(std::nullopt); }

bool PaneDropDelegate::performDrop(const QMimeData* data) {
    // The edge is fixed now; a drop that came without any update lands in the centre.
    const std::optional<DropZone> zone = readZone_();
    const std::optional<SplitEdge> edge = zone ? edgeOf(*zone) : std::nullopt;
    writeZone_(std::nullopt);
    platform::AppNotifications::shared().post(finishedNotification);
    if (!data || !data->hasText()) return false;
    const DragPayload payload = DragPayload::decode(data->text());
    if (payload.type == DragPayload::Type::none || !controller_) return false;
    const QPointer<desk::LayoutController> controller = controller_;
    const QUuid paneID = paneID_;
    DragSource::afterDrag(controller, [controller, payload, paneID, edge] {
        if (controller) apply(*controller, payload, paneID, edge);
    });
    return true;
}

void PaneDropDelegate::apply(desk::LayoutController& controller, const DragPayload& payload,
                             const QUuid& paneID, std::optional<SplitEdge> edge) {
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

}  // namespace app
