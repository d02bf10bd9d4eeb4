/*
 * Runs a job once, after a window's first paint or a time limit, whichever comes first. Both ways
 * lead to queue(), whose flag lets only the first through.
 */
#include "platform/AfterFirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace platform {

void AfterFirstPaint::run(QWidget* window, std::function<void()> work, int fallbackMs) {
    if (!window || !work) return;
    // The window owns the object as its parent, so pending timers go with it.
    new AfterFirstPaint(window, std::move(work), fallbackMs);
}

AfterFirstPaint::AfterFirstPaint(QWidget* window, std::function<void()> work, int fallbackMs)
    : QObject(window), window_(window), work_(std::move(work)) {
    window->installEventFilter(this);
    QTimer::singleShot(fallbackMs, this, [this] { queue(); });
}

bool AfterFirstPaint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Paint) queue();
    return false;
}

// The paint in progress finishes first: the work runs on the next turn of the event loop.
void AfterFirstPaint::queue() {
    if (queued_) return;
    queued_ = true;
    if (window_) window_->removeEventFilter(this);
    QTimer::singleShot(0, this, [this] {
        // Moved to a local first: the job may destroy the window, and this object with it.
        const std::function<void()> work = std::move(work_);
        deleteLater();
        work();
    });
}

}  // namespace platform
