/*
 * Turns the drag events of one pane into a highlighted zone and, on a drop, into a layout change.
 * PaneView builds a fresh delegate for each event, so nothing is remembered here between them; the
 * zone survives only through the read and write callbacks.
 */
#include "app/panes/PaneDropDelegate.h"

#include "app/panes/DragSource.h"
#include "desk/LayoutController.h"
#include "platform/AppNotifications.h"

#include <QMimeData>

namespace app {

using layout_model::DragPayload;
using layout_model::SplitEdge;

PaneDropDelegate::PaneDropDelegate(desk::LayoutController* controller, const QUuid& paneID, SizeSource size,
                                   ZoneRead readZone, ZoneWrite writeZone)
    : controller_(controller),
      paneID_(paneID),
      size_(std::move(size)),
      readZone_(std::move(readZone)),
      writeZone_(std::move(writeZone)) {}

void PaneDropDelegate::dropEntered(QPointF location) {
    writeZone_(desk::PaneDrop::zoneAt(location, size_()));
}

void PaneDropDelegate::dropUpdated(QPointF location) {
    writeZone_(desk::PaneDrop::zoneAt(location, size_()));
}

void PaneDropDelegate::dropExited() { writeZone_(std::nullopt); }

bool PaneDropDelegate::performDrop(const QMimeData* data) {
    // The edge is fixed now; a drop that came without any update lands in the centre.
    const std::optional<DropZone> zone = readZone_();
    const std::optional<SplitEdge> edge = zone ? edgeOf(*zone) : std::nullopt;
    // The zone has to be read above before this clears it, or every drop would count as one in the
    // centre.
    writeZone_(std::nullopt);
    platform::AppNotifications::shared().post(finishedNotification);
    if (!data || !data->hasText()) return false;
    const DragPayload payload = DragPayload::decode(data->text());
    if (payload.type == DragPayload::Type::none || !controller_) return false;
    // The scheduled call can outlive this delegate, a temporary in PaneView, so it takes copies
    // and never captures this.
    const QPointer<desk::LayoutController> controller = controller_;
    const QUuid paneID = paneID_;
    DragSource::afterDrag(controller, [controller, payload, paneID, edge] {
        if (controller) desk::PaneDrop::apply(*controller, payload, paneID, edge);
    });
    return true;
}

}  // namespace app
