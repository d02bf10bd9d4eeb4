#pragma once
#include <QByteArray>
#include <QString>

namespace platform {

// Writes whole files through SaveFile on a thread of its own, so the caller does not wait for the
// disk (a safe write syncs twice: milliseconds on a real disk). Files are written in the order they
// were first queued; a newer text for a file still waiting replaces the older one, so a burst of
// changes makes one write. A failed write is logged and dropped: the next text tries again.
class FileWriteQueue {
public:
    // The process's queue. It is never destroyed, so files may be queued until the process ends;
    // whoever must know a text is on disk waits for it (waitFor).
    static FileWriteQueue& shared();

    void enqueue(const QString& path, const QByteArray& bytes);
    // Returns once nothing for `path` is waiting or being written.
    void waitFor(const QString& path);

    FileWriteQueue(const FileWriteQueue&) = delete;
    FileWriteQueue& operator=(const FileWriteQueue&) = delete;

private:
    FileWriteQueue();
    ~FileWriteQueue() = default;
    void run();

    struct State;
    State* state_;
};

}  // namespace platform
