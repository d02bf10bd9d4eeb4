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
    NoteWriter::waitForWrites(shared_->path);
    return *outcome();
}

}  // namespace VaultKit
