#include "platform/FileWriteQueue.h"

#include "platform/Logging.h"
#include "platform/SaveFile.h"

#include <QHash>
#include <QStringList>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace platform {

struct FileWriteQueue::State {
    std::mutex mutex;
    std::condition_variable changed;
    QHash<QString, QByteArray> waiting;
    QStringList order;
    QString writing;
};

FileWriteQueue& FileWriteQueue::shared() {
    // Leaked on purpose: a file queued while the process's statics are destroyed is still written.
    static FileWriteQueue* queue = new FileWriteQueue;
    return *queue;
}

FileWriteQueue::FileWriteQueue() : state_(new State) {
    std::thread([this] { run(); }).detach();
}

void FileWriteQueue::enqueue(const QString& path, const QByteArray& bytes) {
    {
        const std::lock_guard lock(state_->mutex);
        if (!state_->waiting.contains(path)) state_->order.append(path);
        state_->waiting.insert(path, bytes);
    }
    state_->changed.notify_all();
}

void FileWriteQueue::waitFor(const QString& path) {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return !state_->waiting.contains(path) && state_->writing != path; });
}

void FileWriteQueue::run() {
    for (;;) {
        QString path;
        QByteArray bytes;
        {
            std::unique_lock lock(state_->mutex);
            state_->changed.wait(lock, [&] { return !state_->order.isEmpty(); });
            path = state_->order.takeFirst();
            bytes = state_->waiting.take(path);
            state_->writing = path;
        }
        try {
            SaveFile::write(path, bytes);
        } catch (const std::exception& e) {
            qCWarning(platformLog) << "file not saved:" << path << e.what();
        }
        {
            const std::lock_guard lock(state_->mutex);
            state_->writing.clear();
        }
        state_->changed.notify_all();
    }
}

}  // namespace platform
