#pragma once
#include "VaultKit/NoteWriter.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace VaultKit {

// An autosave on its way to disk: the conflict-checked write of a note runs on the writer thread
// while the window goes on. Its outcome is taken in on the window's thread, either when `ready`
// runs there (queued by the writer once the file is written) or earlier by whoever must know the
// note is on disk (an explicit save, a switch of note, quit), who waits for it.
class QueuedNoteSave {
public:
    // Queues the write. `ready` runs on the application's thread after it is written, while
    // `owner` still exists.
    QueuedNoteSave(const QString& text, const QString& path, const std::optional<NoteWriter::Stamp>& expected,
                   QObject* owner, std::function<void()> ready);

    const QString& text() const;
    const QString& path() const;
    // The outcome once the write ran, as the writer thread reported it; none before.
    std::optional<NoteWriter::Outcome> outcome() const;
    // Waits for the write (when it has not run yet) and returns its outcome as the taker must see
    // it now: a write that landed but whose file changed again before this call is a conflict
    // (SaveError), since what is on disk is no longer the text handed over.
    NoteWriter::Outcome wait() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace VaultKit
