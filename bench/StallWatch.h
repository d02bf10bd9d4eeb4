#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace benchsupport {

// Watches the thread it is made on (the window's): a precise timer asks for a tick every
// millisecond, so while the thread returns to its event loop the ticks come about a millisecond
// apart, and the time between two ticks is the longest the thread was away from its loop meanwhile.
// Every gap is kept; the longest and the 99th percentile are what a reader would feel as a held frame.
// Beside each gap, the processor time the thread itself used in it: a long gap in which the thread
// hardly ran was the machine's doing (other processes had the cores), not work of the window's.
//
// With TOVRAMERE_STALL_STACKS=<ms> in the environment, a sampler thread interrupts the watched
// thread every <ms> while it is away from its loop and writes its stack to stderr ("stall stack at
// N ms" and the frames as module+offset, for addr2line): what held the frame.
class StallWatch : public QObject {
public:
    StallWatch();
    ~StallWatch() override;

    void start();
    void stop();

    // The longest gap between two ticks, in milliseconds (0 before two ticks).
    double longestMs() const;
    // The 99th percentile of the gaps, in milliseconds.
    double p99Ms() const;
    const std::vector<double>& gapsMs() const { return gaps_; }
    // The most processor time the thread used within one gap, in milliseconds.
    double longestBusyMs() const;

private:
    void tick();
    void sample(int everyMs);

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
    qint64 lastBusy_ = 0;
    std::vector<double> gaps_;
    std::vector<double> busy_;
    std::atomic<qint64> lastTick_{-1};
    std::atomic<bool> sampling_{false};
    std::unique_ptr<std::thread> sampler_;
};

}  // namespace benchsupport
