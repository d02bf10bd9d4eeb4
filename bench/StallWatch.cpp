#include "StallWatch.h"

#include "BenchSupport.h"

#include <algorithm>

namespace benchsupport {

StallWatch::StallWatch() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    connect(&timer_, &QTimer::timeout, this, &StallWatch::tick);
}

void StallWatch::start() {
    gaps_.clear();
    clock_.start();
    last_ = clock_.nsecsElapsed();
    timer_.start();
}

void StallWatch::stop() {
    // The time since the last tick counts too: a stall at the very end is a stall.
    tick();
    timer_.stop();
}

void StallWatch::tick() {
    const qint64 now = clock_.nsecsElapsed();
    if (last_ >= 0) gaps_.push_back(double(now - last_) / 1e6);
    last_ = now;
}

double StallWatch::longestMs() const {
    return gaps_.empty() ? 0 : *std::max_element(gaps_.begin(), gaps_.end());
}

double StallWatch::p99Ms() const { return percentile(gaps_, 0.99); }

}  // namespace benchsupport
