#pragma once
#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {

// Writes whole files through SaveFile on a thread of its own, so the caller does not wait for the
// disk (a safe write syncs twice: milliseconds on a real disk). Work runs in the order it was
// queued; a newer text for a file whose last queued work is a text still waiting replaces that
// text, so a burst of changes makes one write. A failed text write is logged and dropped: the next
// text tries again. Work that must report its outcome (a note's conflict-checked save) is queued as
// a job, which reports for itself.
class FileWriteQueue {
public:
    // The process's queue. It is never destroyed, so files may be queued until the process ends;
    // whoever must know a text is on disk waits for it (waitFor).
    static FileWriteQueue& shared();

    void enqueue(const QString& path, const QByteArray& bytes);
    // Runs `job` on the writer thread after everything queued before it, without waiting. `path`
    // names the file it writes, for waitFor. A job must not throw (what it throws is logged).
    void post(const QString& path, std::function<void()> job);
    // Runs `job` on the writer thread after everything queued before it and returns once it ran;
    // what it throws is thrown here. On the writer thread itself it runs at once.
    void call(const QString& path, const std::function<void()>& job);
    // Returns once nothing for `path` is waiting or being written.
    void waitFor(const QString& path);
    // Returns once everything queued so far is written.
    void waitForAll();

    // Whether the calling thread is the writer thread.
    bool onWriterThread() const;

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
