/*
 * Turns raw mouse events on a split's divider into two signals, dragMoved and dragFinished, and
 * paints its faint line. Press, move and release share pressed_, dragging_ and pressPosition_: a
 * left press arms the state, a move past the threshold latches dragging_, and the left release
 * clears both flags. The divider never changes its own geometry here; that is left to whoever
 * receives dragMoved.
 */
#include "app/panes/SplitDivider.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace app {

// horizontal_ starts as the opposite of the wanted value, so setHorizontal does not return early
// and the first cursor gets set.
SplitDivider::SplitDivider(bool horizontal, QWidget* parent) : QWidget(parent), horizontal_(!horizontal) {
    setObjectName(QStringLiteral("splitDivider"));
    setHorizontal(horizontal);
}

void SplitDivider::setHorizontal(bool horizontal) {
    if (horizontal == horizontal_) return;
    horizontal_ = horizontal;
    // Qt keeps the cursor while the pointer is over the band and restores the one beneath on leave.
    setCursor(horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    update();
}

void SplitDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.15);
    const double offset = (thickness - 1) / 2.0;
    const QRectF rect = horizontal_ ? QRectF(offset, 0, 1, height()) : QRectF(0, offset, width(), 1);
    painter.fillRect(rect.toAlignedRect(), line);
}

void SplitDivider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    dragging_ = false;
    pressPosition_ = event->position();
    event->accept();
}

void SplitDivider::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return QWidget::mouseMoveEvent(event);
    const QPointF delta = event->position() - pressPosition_;
    // Once dragging_ is set the distance no longer counts, so bringing the pointer back near the
    // press point keeps the drag going.
    if (!dragging_ && std::hypot(delta.x(), delta.y()) < dragThreshold) return;
    dragging_ = true;
    QWidget* split = parentWidget();
    emit dragMoved(split ? mapTo(split, event->position()) : event->position());
    event->accept();
}

void SplitDivider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
    const bool wasDragging = dragging_;
    pressed_ = false;
    dragging_ = false;
    event->accept();
    if (wasDragging) emit dragFinished();
}

}  // namespace app
