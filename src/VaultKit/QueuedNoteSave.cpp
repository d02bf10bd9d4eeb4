#include "VaultKit/QueuedNoteSave.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <mutex>

namespace VaultKit {

struct QueuedNoteSave::Shared {
    QString text;
    QString path;
    mutable std::mutex mutex;
    std::optional<NoteWriter::Outcome> outcome;
};

QueuedNoteSave::QueuedNoteSave(const QString& text, const QString& path,
                               const std::optional<NoteWriter::Stamp>& expected, QObject* owner,
                               std::function<void()> ready)
    : shared_(std::make_shared<Shared>()) {
    shared_->text = text;
    shared_->path = path;
    QPointer<QObject> guard(owner);
    NoteWriter::writeLater(
        text, path, expected,
        [shared = shared_, guard, ready = std::move(ready)](const NoteWriter::Outcome& outcome) {
            {
                const std::lock_guard lock(shared->mutex);
                shared->outcome = outcome;
            }
            // The owner is looked at on its own thread only.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [guard, ready] {
                if (guard) ready();
            });
        });
}

const QString& QueuedNoteSave::text() const { return shared_->text; }

const QString& QueuedNoteSave::path() const { return shared_->path; }

std::optional<NoteWriter::Outcome> QueuedNoteSave::outcome() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->outcome;
}

NoteWriter::Outcome QueuedNoteSave::wait() const {
    if (!outcome()) NoteWriter::waitForWrites(shared_->path);
    NoteWriter::Outcome taken = *outcome();
    // The write ran on the writer thread; the window hears of it only now. Another program may have
    // written the file in between: taken as a plain success, the note would turn clean and then
    // follow that program's text, and the reader's text would be on disk nowhere. Met as a conflict,
    // the edits stay with the reader until they choose.
    if (taken.stamp && !NoteWriter::isUnchanged(shared_->path, *taken.stamp)) {
        const auto disk = FileTime::of(shared_->path);
        taken.error = std::make_exception_ptr(NoteWriter::SaveError(disk.value_or(FileTime::distantPast())));
        taken.stamp.reset();
    }
    return taken;
}

}  // namespace VaultKit
