/*
 * Two single-shot timers share one stored action: schedule() restarts the pause timer, the
 * deadline timer caps a long burst, and both end in fire(), which stops the deadline and runs the
 * action.
 */
#include "platform/Debouncer.h"

namespace platform {

Debouncer::Debouncer(int intervalMs, QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setInterval(intervalMs);
    deadline_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &Debouncer::fire);
    connect(&deadline_, &QTimer::timeout, this, &Debouncer::flush);
}

void Debouncer::fire() {
    deadline_.stop();
    // Taken out before the call, so an action that schedules again keeps its new one.
    auto action = std::move(action_);
    action_ = nullptr;
    if (action) action();
}

void Debouncer::schedule(std::function<void()> action) {
    // The longest wait counts from the first change of a burst, not from the latest.
    if (longestWait_ > 0 && !timer_.isActive()) deadline_.start(longestWait_);
    action_ = std::move(action);
    timer_.start();
}

void Debouncer::flush() {
    if (!timer_.isActive()) return;
    timer_.stop();
    fire();
}

void Debouncer::cancel() {
    timer_.stop();
    deadline_.stop();
    action_ = nullptr;
}

}  // namespace platform
