#include "platform/Popover.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace platform {

namespace {

// The part of `rect` (in `widget`'s coordinates) inside the bounds of the widget and of each of its
// ancestors up to the window: what scrolling the text, or hiding a pane, can take out of view. A child
// painted over the rectangle does not hide it: a text view's own viewport covers the whole view,
// and QWidget::visibleRegion leaves such opaque children out.
QRect visiblePart(const QWidget* widget, QRect rect) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (!w->isVisible()) return {};
        rect &= w->rect();
        if (rect.isEmpty() || w->isWindow()) break;
        rect.translate(w->pos());
    }
    return rect;
}

}  // namespace

Popover::Popover(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
}

Popover::~Popover() {
    if (filtering_) qApp->removeEventFilter(this);
}

void Popover::setContentWidget(QWidget* content) {
    if (content_ == content) return;
    if (content_) {
        layout()->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = content;
    if (content) layout()->addWidget(content);
}

void Popover::showRelativeTo(const QRect& anchorRect, QWidget* anchor, Edge preferredEdge) {
    if (!anchor) return;
    if (anchor_ != anchor) {
        disconnect(anchorGone_);
        anchorGone_ = connect(anchor, &QObject::destroyed, this, &QWidget::hide);
    }
    anchor_ = anchor;
    anchorRect_ = anchorRect;
    preferredEdge_ = preferredEdge;
    adjustSize();
    place();
    // Only an anchor on screen can scroll out of view; one never shown is not followed.
    followsAnchor_ = !visiblePart(anchor, anchorRect).isEmpty();
    show();
    raise();
    if (!filtering_) {
        qApp->installEventFilter(this);
        filtering_ = true;
    }
}

QRect Popover::roomFor(const QWidget* anchor) const {
    QScreen* screen = anchor->screen();
    const QRect global(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QRect screenRoom = screen ? screen->availableGeometry() : global;
    QRect room = screenRoom;
    const QWidget* window = anchor->window();
    if (const auto* host = qobject_cast<const Popover*>(window);
        host && host != this && host->room_.isValid())
        room = host->room_;  // what opens from a popover keeps to the room that popover keeps to
    else if (const auto* main = qobject_cast<const QMainWindow*>(window))
        if (const QWidget* content = main->centralWidget(); content && content->isVisible())
            room = QRect(content->mapToGlobal(QPoint(0, 0)), content->size()) & screenRoom;
    return room.isEmpty() ? screenRoom : room;
}

void Popover::place() {
    const QRect global(anchor_->mapToGlobal(anchorRect_.topLeft()), anchorRect_.size());
    // The window's content area: a popover over the toolbar (or the status bar) hides the controls the
    // reader came from, and one reaching past the window's edge sits over another program.
    const QRect room = roomFor(anchor_);
    room_ = room;
    // Taller or wider than the room: shortened, its content's scroll area taking the difference.
    if (height() > room.height() || width() > room.width())
        resize(std::min(width(), room.width()), std::min(height(), room.height()));
    const QSize size = this->size();
    constexpr int gap = 4;

    auto placeFor = [&](Edge edge) {
        switch (edge) {
            case Edge::maxY:
                return QRect(QPoint(global.center().x() - size.width() / 2, global.bottom() + 1 + gap), size);
            case Edge::minY:
                return QRect(
                    QPoint(global.center().x() - size.width() / 2, global.top() - gap - size.height()), size);
            case Edge::maxX:
                return QRect(QPoint(global.right() + 1 + gap, global.center().y() - size.height() / 2), size);
            case Edge::minX:
                return QRect(
                    QPoint(global.left() - gap - size.width(), global.center().y() - size.height() / 2),
                    size);
        }
        return QRect(global.bottomLeft(), size);
    };
    auto opposite = [](Edge edge) {
        switch (edge) {
            case Edge::maxY:
                return Edge::minY;
            case Edge::minY:
                return Edge::maxY;
            case Edge::maxX:
                return Edge::minX;
            case Edge::minX:
                return Edge::maxX;
        }
        return Edge::maxY;
    };
    // An edge has room when the popover fits beside the anchor along that edge's axis; the other
    // axis is settled by keeping it in the room. (A tall popover beside a tag near the top of the
    // text still belongs beside the tag, slid down below the toolbar, not in a corner of the screen.)
    const auto fits = [&](Edge edge) {
        const QRect frame = placeFor(edge);
        switch (edge) {
            case Edge::maxX:
            case Edge::minX:
                return frame.left() >= room.left() && frame.right() <= room.right();
            case Edge::maxY:
            case Edge::minY:
                return frame.top() >= room.top() && frame.bottom() <= room.bottom();
        }
        return false;
    };
    const bool sideways = preferredEdge_ == Edge::maxX || preferredEdge_ == Edge::minX;
    Edge edge = preferredEdge_;
    for (const Edge candidate : {preferredEdge_, opposite(preferredEdge_), sideways ? Edge::maxY : Edge::maxX,
                                 sideways ? Edge::minY : Edge::minX})
        if (fits(candidate)) {
            edge = candidate;
            break;
        }
    QRect frame = placeFor(edge);
    frame.moveLeft(
        std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() + 1 - frame.width())));
    frame.moveTop(
        std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() + 1 - frame.height())));
    move(frame.topLeft());
    anchorAt_ = global.topLeft();
}

bool Popover::isAnchorOrAncestor(const QObject* object) const {
    for (const QWidget* w = anchor_; w; w = w->parentWidget())
        if (w == object) return true;
    return false;
}

void Popover::followAnchor() {
    followPending_ = false;
    if (!isVisible()) return;
    if (!anchor_ || visiblePart(anchor_, anchorRect_).isEmpty()) {
        hide();
        return;
    }
    // Placed anew beside the anchor where it now is: moved along with it, it would reach over the
    // toolbar once the text carried the anchor near the top.
    if (anchor_->mapToGlobal(anchorRect_.topLeft()) != anchorAt_) place();
}

bool Popover::eventFilter(QObject* watched, QEvent* event) {
    if (!isVisible()) return QWidget::eventFilter(watched, event);
    // A scroll moves the anchor (or a widget holding it) or hides it: follow once the layout
    // has settled, on the next turn.
    const QEvent::Type type = event->type();
    if (followsAnchor_ && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Hide) &&
        !followPending_ && watched->isWidgetType() && isAnchorOrAncestor(watched)) {
        followPending_ = true;
        QMetaObject::invokeMethod(this, &Popover::followAnchor, Qt::QueuedConnection);
    }
    if (behavior_ != Behavior::transient) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Presses inside the popover or in a window it opened (a button's menu) keep it open.
        bool inside = false;
        for (const QWidget* w = widget; w && !inside; w = w->parentWidget()) inside = w == this;
        if (widget && !inside) hide();
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        hide();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Popover::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (filtering_) {
        qApp->removeEventFilter(this);
        filtering_ = false;
    }
    emit closed();
}

void Popover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace platform
