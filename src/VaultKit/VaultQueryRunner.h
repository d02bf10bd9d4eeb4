#pragma once
#include "VaultKit/VaultIndex.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace VaultKit {

// Answers the views' questions to the vault index off the window's thread, each on a reading
// connection of the runner's own, and hands every answer back on the window's thread, where the
// view that asked takes it (a view keeps what it shows until then).
//
// A question is asked on a channel: a newer question on the same channel makes an older one moot,
// so the older one is skipped when it has not started, stopped at its next step when it runs, and
// its answer dropped when it is already on its way. A question that fails (no index file yet, an
// error of SQLite) is answered with the fallback given. stop() (at quit, and when the runner goes)
// stops every question the same way and delivers no answer after it.
class VaultQueryRunner : public QObject {
    Q_OBJECT
public:
    // The questions of one view part; copies share it.
    class Channel {
    public:
        Channel() : generation_(std::make_shared<std::atomic<quint64>>(0)) {}
        // Makes whatever is asked or on its way moot, without asking anything new.
        void drop() { ++*generation_; }
        // Whether a question is asked on this channel and not yet answered (nor dropped).
        bool isWaiting() const { return *pending_ != 0; }

    private:
        friend class VaultQueryRunner;
        std::shared_ptr<std::atomic<quint64>> generation_;
        std::shared_ptr<int> pending_ = std::make_shared<int>(0);  // the window's thread only
    };

    explicit VaultQueryRunner(int threads = 2, QObject* parent = nullptr);
    ~VaultQueryRunner() override;

    // The index file later questions read; connections to another file are closed as they return.
    void setIndexPath(const QString& path);
    const QString& indexPath() const { return path_; }

    // Asks `question` on a worker thread; `answer` runs on this runner's thread with its result (or
    // with `fallback`) unless the channel was asked again or dropped meanwhile, or `receiver` is gone.
    template <typename T>
    void ask(Channel& channel, QObject* receiver, std::function<T(VaultIndex&)> question,
             std::function<void(T)> answer, T fallback = T()) {
        const quint64 ticket = ++*channel.generation_;
        *channel.pending_ += 1;
        ++waiting_;
        auto result = std::make_shared<T>(std::move(fallback));
        submit(
            channel, ticket,
            [question = std::move(question), result](VaultIndex& index) { *result = question(index); },
            [target = QPointer<QObject>(receiver), answer = std::move(answer), result](bool answered) {
                if (answered && target) answer(std::move(*result));
            });
    }

    // Questions asked and not yet answered or dropped on this runner's thread.
    int waiting() const { return waiting_; }

    // Stops every question and delivers no answer from now on; nothing asked later runs.
    void stop();
    // Waits until no question runs (tests, and the destructor).
    void waitForDone();

private:
    // Runs `body` on a worker with a reading connection; `done(answered)` then runs on this
    // runner's thread, answered false when the question became moot (the channel's pending count
    // falls either way).
    void submit(const Channel& channel, quint64 ticket, std::function<void(VaultIndex&)> body,
                std::function<void(bool)> done);

    std::unique_ptr<VaultIndex> takeConnection(const QString& path);
    void giveBack(const QString& path, std::unique_ptr<VaultIndex> connection);

    QString path_;
    int waiting_ = 0;
    std::atomic<bool> stopped_ = false;
    std::mutex mutex_;  // guards free_ and freePath_
    QString freePath_;
    std::vector<std::unique_ptr<VaultIndex>> free_;
    QThreadPool pool_;  // last: it goes first, after waiting for its workers
};

}  // namespace VaultKit
