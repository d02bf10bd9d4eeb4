#pragma once
#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace platform {

// Ends the application through its normal quit path when the session sends SIGTERM (logout),
// SIGHUP (the terminal went away) or SIGINT (Ctrl+C): every aboutToQuit flush runs and the process
// exits with status 0. The handler only writes one byte into a socket pair (async-signal-safe);
// the event loop reads it and calls QCoreApplication::quit(). One instance, on the main thread;
// the previous handlers come back when it goes.
class QuitOnSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignals(QObject* parent = nullptr);
    ~QuitOnSignals() override;

    // The signal that asked for the quit, 0 while none arrived.
    int received() const { return received_; }

private:
    int fds_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    int received_ = 0;
};

}  // namespace platform
