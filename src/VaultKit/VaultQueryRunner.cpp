/*
 * Runs index questions on a small thread pool and brings their outcome back to the runner's thread
 * through queued calls. Each question carries a ticket, and it is current while its channel's
 * generation still equals that ticket. Workers read the generation and the stop flag, both atomic,
 * while the pending and waiting counts are touched only on the runner's thread. Reading
 * connections are kept for reuse under a mutex.
 */
#include "VaultKit/VaultQueryRunner.h"

#include "VaultKit/Logging.h"

#include <QMetaObject>

namespace VaultKit {

VaultQueryRunner::VaultQueryRunner(int threads, QObject* parent) : QObject(parent) {
    pool_.setMaxThreadCount(threads);
}

VaultQueryRunner::~VaultQueryRunner() {
    // Stopping first makes running questions moot, so the wait is for their next step rather than
    // their full run.
    stop();
    waitForDone();
}

void VaultQueryRunner::setIndexPath(const QString& path) { path_ = path; }

void VaultQueryRunner::stop() { stopped_ = true; }

void VaultQueryRunner::waitForDone() { pool_.waitForDone(); }

void VaultQueryRunner::submit(const Channel& channel, quint64 ticket, std::function<void(VaultIndex&)> body,
                              std::function<void(bool)> done) {
    auto generation = channel.generation_;
    auto pending = channel.pending_;
    // Holds the shared counters rather than the channel, so the channel may be gone by the time
    // the answer arrives.
    const auto finish = [this, pending, generation, ticket](std::function<void(bool)> done) {
        // Whether it was answered is decided on this thread, where the channel is asked again.
        QMetaObject::invokeMethod(
            this,
            [this, pending, generation, ticket, done = std::move(done)] {
                *pending -= 1;
                --waiting_;
                // Asked twice, a channel stands at 2: the answer with ticket 1 gets false, the one
                // with ticket 2 gets true. After a stop, done is not called at all.
                if (!stopped_) done(*generation == ticket);
            },
            Qt::QueuedConnection);
    };
    // Still goes through finish, so the counts raised by ask fall again.
    if (stopped_) return finish(std::move(done));
    // The path is copied here, on the runner's thread; a later setIndexPath does not affect
    // questions already queued.
    pool_.start([this, path = path_, generation, ticket, body = std::move(body), done = std::move(done),
                 finish]() mutable {
        const auto moot = [this, generation, ticket] { return stopped_ || *generation != ticket; };
        if (!moot() && !path.isEmpty()) {
            try {
                std::unique_ptr<VaultIndex> index = takeConnection(path);
                {
                    // A moot question stops at its next step instead of running to its end.
                    const corpus::SQLiteDB::Interruption interruption(index->connection(), moot);
                    body(*index);
                }
                giveBack(path, std::move(index));
            } catch (const std::exception& e) {
                if (!moot()) qCWarning(vaultLog) << "vault question not answered:" << e.what();
                // The fallback stands; a connection that failed is not reused.
            }
        }
        finish(std::move(done));
    });
}

std::unique_ptr<VaultIndex> VaultQueryRunner::takeConnection(const QString& path) {
    {
        const std::lock_guard lock(mutex_);
        if (freePath_ == path && !free_.empty()) {
            std::unique_ptr<VaultIndex> index = std::move(free_.back());
            free_.pop_back();
            return index;
        }
    }
    // Opened outside the lock, so a slow open does not hold up the other workers.
    return VaultIndex::openForReading(path);
}

void VaultQueryRunner::giveBack(const QString& path, std::unique_ptr<VaultIndex> connection) {
    const std::lock_guard lock(mutex_);
    // Keeps the rule that all connections in free_ belong to freePath_.
    if (freePath_ != path) {
        free_.clear();  // connections to the index of before
        freePath_ = path;
    }
    free_.push_back(std::move(connection));
}

}  // namespace VaultKit
