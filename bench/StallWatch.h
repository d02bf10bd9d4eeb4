#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <vector>

namespace benchsupport {

// Watches the thread it is made on (the window's): a precise timer asks for a tick every
// millisecond, so while the thread returns to its event loop the ticks come about a millisecond
// apart, and the time between two ticks is the longest the thread was away from its loop meanwhile.
// Every gap is kept; the longest and the 99th percentile are what a reader would feel as a held frame.
class StallWatch : public QObject {
public:
    StallWatch();

    void start();
    void stop();

    // The longest gap between two ticks, in milliseconds (0 before two ticks).
    double longestMs() const;
    // The 99th percentile of the gaps, in milliseconds.
    double p99Ms() const;
    const std::vector<double>& gapsMs() const { return gaps_; }

private:
    void tick();

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
    std::vector<double> gaps_;
};

}  // namespace benchsupport
