#include "platform/Debouncer.h"

namespace platform {

Debouncer::Debouncer(int intervalMs, QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        auto action = std::move(action_);
        action_ = nullptr;
        if (action) action();
    });
}

void Debouncer::schedule(std::function<void()> action) {
    action_ = std::move(action);
    timer_.start();
}

void Debouncer::flush() {
    if (!timer_.isActive()) return;
    timer_.stop();
    auto action = std::move(action_);
    action_ = nullptr;
    if (action) action();
}

void Debouncer::cancel() {
    timer_.stop();
    action_ = nullptr;
}

}  // namespace platform
