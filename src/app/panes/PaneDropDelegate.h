#pragma once
#include "layout_model/DragPayload.h"
#include "layout_model/SplitEdge.h"

#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QUuid>
#include <functional>
#include <optional>

class QMimeData;

namespace desk {
class LayoutController;
}

namespace app {

// Where over a pane a dragged tab or module would land: one of the four edges (a new pane split off
// there) or the centre (into the pane itself).
enum class DropZone { leading, trailing, top, bottom, centre };

// The edge a zone stands for; none for the centre.
std::optional<layout_model::SplitEdge> edgeOf(DropZone zone);

// A pane as a drop target. It works out the zone under the pointer, which the pane shows as its
// highlight, and on a drop decodes the dragged text and asks the controller to add the module's tab
// or to move the tab. The zone itself lives in the pane; the delegate reads and writes it.
class PaneDropDelegate {
public:
    // Posted once at every drop; every pane clears its highlight on it.
    static constexpr const char* finishedNotification = "paneDropFinished";

    using SizeSource = std::function<QSizeF()>;
    using ZoneRead = std::function<std::optional<DropZone>()>;
    using ZoneWrite = std::function<void(std::optional<DropZone>)>;

    PaneDropDelegate(desk::LayoutController* controller, const QUuid& paneID, SizeSource size,
                     ZoneRead readZone, ZoneWrite writeZone);

    // The zone of a location in the pane's own coordinates. The horizontal edges win in the corners;
    // exactly a quarter in is not an edge; an unmeasured pane is all centre.
    static DropZone zoneAt(QPointF location, QSizeF size);

    void dropEntered(QPointF location);
    void dropUpdated(QPointF location);
    void dropExited();
    // Clears the zone and posts the notification whatever is dropped, then schedules the change the
    // text asks for. False (refused) without plain text or with text that means nothing.
    bool performDrop(const QMimeData* data);

    // The change for a payload dropped on `paneID` at `edge`, run now.
    static void apply(desk::LayoutController& controller, const layout_model::DragPayload& payload,
                      const QUuid& paneID, std::optional<layout_model::SplitEdge> edge);

private:
    QPointer<desk::LayoutController> controller_;
    QUuid paneID_;
    SizeSource size_;
    ZoneRead readZone_;
    ZoneWrite writeZone_;
};

}  // namespace app
