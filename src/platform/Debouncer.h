#pragma once
#include <QObject>
#include <QTimer>
#include <functional>

namespace platform {

// Runs an action once, `interval` after the last schedule() call (a burst runs it once). With a
// longest wait set, a burst that never pauses still runs the latest action at least that often.
class Debouncer : public QObject {
    Q_OBJECT
public:
    explicit Debouncer(int intervalMs, QObject* parent = nullptr);

    void setInterval(int intervalMs) { timer_.setInterval(intervalMs); }
    int interval() const { return timer_.interval(); }
    // 0 (the default) waits for a pause however long the burst.
    void setLongestWait(int ms) { longestWait_ = ms; }
    int longestWait() const { return longestWait_; }

    // Restarts the wait; the latest action replaces any earlier pending one.
    void schedule(std::function<void()> action);
    // Runs a pending action now (e.g. at quit); does nothing when none is pending.
    void flush();
    void cancel();
    bool isPending() const { return timer_.isActive(); }

private:
    void fire();

    QTimer timer_;
    QTimer deadline_;
    int longestWait_ = 0;
    std::function<void()> action_;
};

}  // namespace platform
