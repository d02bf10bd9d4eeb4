#include "platform/FileWriteQueue.h"

#include "platform/Logging.h"
#include "platform/SaveFile.h"

#include <QHash>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

// State: one FIFO of work. An entry is a text for a path (which a newer text may still replace while
// it waits at the tail of that path's work) or a job. `pending` counts, per path, the entries queued
// or running; waitFor sleeps until a path's count is zero, waitForAll until `busy` is.
struct FileWriteQueue::State {
    struct Entry {
        QString path;
        std::optional<QByteArray> bytes;
        std::function<void()> job;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Entry> queue;
    QHash<QString, int> pending;
    int busy = 0;
    std::thread::id writer;
};

FileWriteQueue& FileWriteQueue::shared() {
    // Leaked on purpose: a file queued while the process's statics are destroyed is still written.
    static FileWriteQueue* queue = new FileWriteQueue;
    return *queue;
}

FileWriteQueue::FileWriteQueue() : state_(new State) {
    std::thread thread([this] { run(); });
    state_->writer = thread.get_id();
    thread.detach();
}

bool FileWriteQueue::onWriterThread() const { return std::this_thread::get_id() == state_->writer; }

void FileWriteQueue::enqueue(const QString& path, const QByteArray& bytes) {
    {
        const std::lock_guard lock(state_->mutex);
        auto& queue = state_->queue;
        // The newest entry of this path, when it is a text still waiting, takes the newer text.
        for (auto it = queue.rbegin(); it != queue.rend(); ++it) {
            if (it->path != path) continue;
            if (it->bytes) {
                it->bytes = bytes;
                return;
            }
            break;
        }
        queue.push_back({path, bytes, {}});
        ++state_->pending[path];
        ++state_->busy;
    }
    state_->changed.notify_all();
}

void FileWriteQueue::post(const QString& path, std::function<void()> job) {
    {
        const std::lock_guard lock(state_->mutex);
        state_->queue.push_back({path, std::nullopt, std::move(job)});
        ++state_->pending[path];
        ++state_->busy;
    }
    state_->changed.notify_all();
}

void FileWriteQueue::call(const QString& path, const std::function<void()>& job) {
    if (onWriterThread()) {
        job();
        return;
    }
    std::promise<void> done;
    std::future<void> result = done.get_future();
    post(path, [&job, &done] {
        try {
            job();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    result.get();
}

void FileWriteQueue::waitFor(const QString& path) {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return state_->pending.value(path) == 0; });
}

void FileWriteQueue::waitForAll() {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return state_->busy == 0; });
}

void FileWriteQueue::run() {
    for (;;) {
        State::Entry entry;
        {
            std::unique_lock lock(state_->mutex);
            state_->changed.wait(lock, [&] { return !state_->queue.empty(); });
            entry = std::move(state_->queue.front());
            state_->queue.pop_front();
        }
        try {
            if (entry.bytes)
                SaveFile::write(entry.path, *entry.bytes);
            else
                entry.job();
        } catch (const std::exception& e) {
            qCWarning(platformLog) << "file not saved:" << entry.path << e.what();
        } catch (...) {
            qCWarning(platformLog) << "file not saved:" << entry.path;
        }
        {
            const std::lock_guard lock(state_->mutex);
            if (--state_->pending[entry.path] == 0) state_->pending.remove(entry.path);
            --state_->busy;
        }
        state_->changed.notify_all();
    }
}

}  // namespace platform
