/*
 * Turns a widget's enter, leave and hide events into pushes and pops on Qt's application-wide
 * override-cursor stack, with pushed_ recording whether this object holds an entry.
 */
#include "app/shell/PointingHandCursor.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace app {

PointingHandCursor* PointingHandCursor::install(QWidget* widget) { return new PointingHandCursor(widget); }

PointingHandCursor::PointingHandCursor(QWidget* widget) : QObject(widget) {
    widget->installEventFilter(this);
}

// The widget is being destroyed with the pointer over it (children go before their parent's memory).
PointingHandCursor::~PointingHandCursor() { pop(); }

bool PointingHandCursor::eventFilter(QObject* watched, QEvent* event) {
    Q_UNUSED(watched);
    switch (event->type()) {
        case QEvent::Enter:
            push();
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            pop();
            break;
        default:
            break;
    }
    // The events are only observed, so the widget still handles them itself.
    return false;
}

void PointingHandCursor::push() {
    if (pushed_) return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
    pushed_ = true;
}

void PointingHandCursor::pop() {
    // Leave and Hide can both follow one Enter; the second must not pop an entry that belongs to
    // someone else.
    if (!pushed_) return;
    QGuiApplication::restoreOverrideCursor();
    pushed_ = false;
}

}  // namespace app
