#pragma once
#include "layout_model/DragPayload.h"
#include "layout_model/SplitEdge.h"

#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QUuid>
#include <optional>

namespace desk {

class LayoutController;

// Where over a pane a dragged tab or module would land: one of the four edges (a new pane split off
// there) or the centre (into the pane itself).
enum class DropZone { leading, trailing, top, bottom, centre };

// The edge a zone stands for; none for the centre.
std::optional<layout_model::SplitEdge> edgeOf(DropZone zone);

// The rules of a drop on a pane, apart from the pane that shows them.
namespace PaneDrop {

// The zone of a location in the pane's own coordinates. The horizontal edges win in the corners;
// exactly a quarter in is not an edge; an unmeasured pane is all centre.
DropZone zoneAt(QPointF location, QSizeF size);
// The part of a pane of `size` a zone lights up: its half of the pane, or the whole for the centre.
QRect zoneRect(DropZone zone, QSize size);
// The change for a payload dropped on `paneID` at `edge`, run now: a module adds its tab there, a
// tab moves there.
void apply(LayoutController& controller, const layout_model::DragPayload& payload, const QUuid& paneID,
           std::optional<layout_model::SplitEdge> edge);

}  // namespace PaneDrop
}  // namespace desk
