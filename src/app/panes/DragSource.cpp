/*
 * Runs text drags and holds back the changes asked for meanwhile. While exec blocks, dragDepth is
 * above zero and afterDrag queues; when the outermost drag returns, exec passes the queue to
 * schedule, which runs each change from a zero timer, or queues it again if another drag has
 * begun. The counter and the list are shared statics without a lock, so calls belong on the GUI
 * thread.
 */
#include "app/panes/DragSource.h"

#include <QApplication>
#include <QDrag>
#include <QList>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace app {
namespace {

struct Pending {
    QPointer<QObject> context;
    std::function<void()> change;
};

int dragDepth = 0;
QList<Pending>& pending() {
    static QList<Pending> list;
    return list;
}

void schedule(QPointer<QObject> context, std::function<void()> change) {
    if (!context) return;
    QTimer::singleShot(0, context.data(), [context, change = std::move(change)] {
        // The drag may have begun since: wait for it too.
        if (dragDepth > 0)
            pending().append({context, change});
        else if (context)
            change();
    });
}

}  // namespace

QMimeData* DragSource::textItem(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

void DragSource::exec(QWidget* source, const QString& text) {
    auto* drag = new QDrag(source);
    drag->setMimeData(textItem(text));
    if (source) {
        const QPixmap picture = source->grab();
        drag->setPixmap(picture);
        // The grabbed picture is measured in device pixels but the hot spot is not: a width of 200
        // at ratio 2 gives 50, the middle.
        drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2) / picture.devicePixelRatio());
    }
    ++dragDepth;
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    --dragDepth;
    // The queue is emptied before the loop, and schedule never runs a change at once, so none runs
    // inside exec.
    if (dragDepth == 0)
        for (Pending& waiting : std::exchange(pending(), {}))
            schedule(waiting.context, std::move(waiting.change));
}

void DragSource::afterDrag(QObject* context, std::function<void()> change) {
    if (dragDepth > 0)
        pending().append({context, std::move(change)});
    else
        schedule(context, std::move(change));
}

bool DragSource::isDragging() { return dragDepth > 0; }

bool DragSource::isDragMove(QPoint from, QPoint to) {
    return (to - from).manhattanLength() >= QApplication::startDragDistance();
}

}  // namespace app
