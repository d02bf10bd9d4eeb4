#pragma once
#include "desk/PaneDrop.h"

#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QUuid>
#include <functional>
#include <optional>

class QMimeData;

namespace app {

using desk::DropZone;
using desk::edgeOf;

// A pane as a drop target (the zone and the change are the desk's PaneDrop rules). It works out
// the zone under the pointer, which the pane shows as its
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

    void dropEntered(QPointF location);
    void dropUpdated(QPointF location);
    void dropExited();
    // Clears the zone and posts the notification whatever is dropped, then schedules the change the
    // text asks for. False (refused) without plain text or with text that means nothing.
    bool performDrop(const QMimeData* data);

private:
    QPointer<desk::LayoutController> controller_;
    QUuid paneID_;
    SizeSource size_;
    ZoneRead readZone_;
    ZoneWrite writeZone_;
};

}  // namespace app
