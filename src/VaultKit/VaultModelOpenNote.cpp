// The note open beside the reader: loading, editing, the autosave, saving, reloading and closing.
#include "VaultKit/Logging.h"
#include "VaultKit/VaultModel.h"
#include "VaultKit/VaultModelPaths.h"

#include <utility>

namespace VaultKit {

namespace {

// Gone, not permitted, a full disk: said as it is, the edits kept.
QString saveFailureText(const QString& title, const std::exception& e) {
    return QStringLiteral("Couldn't save “") + title + QStringLiteral("”: ") +
           QString::fromLocal8Bit(e.what());
}

}  // namespace

void VaultModel::loadOpenNote(const NoteRow& row) {
    const auto path = resolve(row.relPath);
    if (!path) return;
    // The note open now is written first; when it cannot be, it stays open with its edits.
    if (!flushOpenNote()) return;
    NoteWriter::Loaded loaded;
    try {
        loaded = NoteWriter::load(*path);  // the file's state is taken before its text
    } catch (const std::exception& e) {
        qCWarning(vaultLog) << "note not opened:" << e.what();
        return;  // unreadable (or not UTF-8): the open note stays
    }
    setOpenNote(NoteDocument{row.id, *path, row.relPath, row.title, loaded.text, loaded.text, loaded.stamp});
}

void VaultModel::editOpenNote(const QString& text) {
    if (!openNote_) return;
    NoteDocument document = *openNote_;
    document.text = text;
    setOpenNote(document);
    scheduleAutosave();
}

void VaultModel::scheduleAutosave() { autosave_.start(); }

void VaultModel::autosaveOpenNote() {
    // An earlier autosave still on its way: its outcome decides what this one expects on disk.
    settleAutosave();
    // Changed on disk under the edits: nothing is written until the reader chooses.
    if (!openNote_ || !openNote_->isEdited() || openNote_->diskChanged) return;
    const NoteDocument document = *openNote_;
    inflightSave_ = std::make_shared<InflightSave>(InflightSave{
        document, QueuedNoteSave(document.text, document.url, document.loadedMtime, this, [this] {
            if (inflightSave_ && inflightSave_->save.outcome()) takeAutosaveOutcome();
        })});
}

void VaultModel::settleAutosave() {
    if (!inflightSave_) return;
    inflightSave_->save.wait();
    takeAutosaveOutcome();
}

void VaultModel::takeAutosaveOutcome() {
    const std::shared_ptr<InflightSave> inflight = std::exchange(inflightSave_, nullptr);
    const NoteWriter::Outcome outcome = *inflight->save.outcome();
    const NoteDocument& document = inflight->document;
    if (outcome.error) {
        const bool current = openNote_ && openNote_->url == document.url;
        try {
            std::rethrow_exception(outcome.error);
        } catch (const NoteWriter::SaveError&) {
            if (current) markDiskChanged();
        } catch (const std::exception& e) {
            if (current && !vaultpaths::itemExists(document.url))
                markDiskChanged();  // deleted or moved away under the edits: the reader chooses too
            else
                setConflictMessage(saveFailureText(document.title, e));
        }
        return;
    }
    // Edits made while it was written stay edits; the note is now what was written.
    if (!openNote_ || openNote_->url != document.url) return;
    NoteDocument saved = *openNote_;
    saved.savedText = document.text;
    saved.loadedMtime = *outcome.stamp;
    setOpenNote(saved);
    rescan();
}

bool VaultModel::saveOpenNote() {
    settleAutosave();
    if (!openNote_ || !openNote_->isEdited()) return true;
    // Changed on disk under the edits: nothing is written until the reader chooses.
    if (openNote_->diskChanged) return false;
    const NoteDocument document = *openNote_;
    NoteWriter::Stamp stamp;
    try {
        stamp = NoteWriter::write(document.text, document.url, document.loadedMtime);
    } catch (const NoteWriter::SaveError&) {
        markDiskChanged();
        return false;
    } catch (const std::exception& e) {
        if (!vaultpaths::itemExists(document.url)) {
            markDiskChanged();  // deleted or moved away under the edits: the reader chooses too
            return false;
        }
        // Not permitted, a full disk: said as it is, the edits kept.
        setConflictMessage(saveFailureText(document.title, e));
        return false;
    }
    NoteDocument saved = *openNote_;
    saved.savedText = document.text;
    saved.loadedMtime = stamp;
    setOpenNote(saved);
    rescan();
    return true;
}

void VaultModel::markDiskChanged() {
    NoteDocument document = *openNote_;
    document.diskChanged = true;
    setOpenNote(document);
}

bool VaultModel::flushOpenNote() {
    autosave_.stop();
    if (saveOpenNote()) return true;
    if (!openNote_ || !openNote_->diskChanged) return false;
    // Leaving a note whose file changed under the edits: they are kept in a copy beside it (as
    // "Reload" keeps them), so leaving never fails and never loses them.
    QString copy;
    if (!resolveOpenNoteConflict(NoteConflict::Choice::reload, &copy)) return false;
    setConflictMessage(QStringLiteral("“") + openNote_->title +
                       QStringLiteral("” changed on disk while you were editing. Your version was kept in “") +
                       copy + QStringLiteral("” beside it."));
    return true;
}

bool VaultModel::resolveOpenNoteConflict(NoteConflict::Choice choice, QString* copyRelPath) {
    if (!openNote_) return false;
    autosave_.stop();
    settleAutosave();
    if (!openNote_) return false;
    NoteDocument document = *openNote_;
    NoteFileState state = document.fileState();
    std::optional<QString> copy;
    try {
        copy = NoteConflict::resolve(choice, document.url, state, now());
    } catch (const std::exception& e) {
        setConflictMessage(QStringLiteral("Couldn't settle the change to “") + document.title +
                           QStringLiteral("”: ") + QString::fromLocal8Bit(e.what()) +
                           QStringLiteral(" Your version is still in the editor."));
        return false;
    }
    document.setFileState(state);
    setOpenNote(document);
    const QString relCopy = copy ? relativePath(*copy) : QString();
    if (copyRelPath) *copyRelPath = relCopy;
    rescan();
    if (choice == NoteConflict::Choice::saveAsCopy && copy) {
        // The reader goes on with their version, in the copy.
        const QString title = vaultpaths::lastComponent(relCopy).chopped(3);
        try {
            const NoteFileState copied = NoteConflict::load(*copy);
            NoteDocument opened{-1, *copy, relCopy, title, copied.text, copied.savedText, copied.stamp};
            setOpenNote(opened);
        } catch (const std::exception& e) {
            qCWarning(vaultLog) << "conflict copy not opened:" << e.what();
        }
    }
    return true;
}
bool VaultModel::closeOpenNote() {
    if (!flushOpenNote()) return false;
    setOpenNote(std::nullopt);
    return true;
}

void VaultModel::reloadOpenNoteFromDisk(const NoteDocument& document) {
    NoteWriter::Loaded loaded;
    try {
        loaded = NoteWriter::load(document.url);
    } catch (const std::exception& e) {
        qCWarning(vaultLog) << "open note not reloaded:" << e.what();
        return;
    }
    // Only the note it was asked for, and never over edits made meanwhile.
    if (!openNote_ || openNote_->url != document.url || openNote_->isEdited()) return;
    NoteDocument reloaded = document;
    reloaded.text = reloaded.savedText = loaded.text;
    reloaded.loadedMtime = loaded.stamp;
    reloaded.missing = reloaded.diskChanged = false;
    setOpenNote(reloaded);
}

void VaultModel::followOpenNote() {
    // Our own autosave may be what changed the file: its outcome first, so it is not taken for
    // another program's change.
    settleAutosave();
    if (!openNote_) return;
    NoteDocument document = *openNote_;
    NoteFileState state = document.fileState();
    if (!NoteConflict::follow(document.url, state)) return;
    document.setFileState(state);
    setOpenNote(document);
}

std::optional<QString> VaultModel::saveBeforeQuit() {
    if (!openNote_ || !openNote_->isEdited()) return std::nullopt;
    autosave_.stop();
    if (saveOpenNote()) return std::nullopt;
    const NoteDocument document = *openNote_;
    QString copy;
    if (document.diskChanged) {
        if (!resolveOpenNoteConflict(NoteConflict::Choice::reload, &copy)) return std::nullopt;
    } else {
        // The note cannot take the edits: they go to a new file beside it rather than be lost.
        try {
            copy = relativePath(NoteConflict::writeCopy(document.url, document.text, now()));
        } catch (const std::exception& e) {
            qCWarning(vaultLog) << "edits not kept at quit:" << e.what();
            return std::nullopt;
        }
        NoteDocument kept = document;
        kept.savedText = kept.text;  // safe in the copy: nothing left to lose
        setOpenNote(kept);
        rescan();
    }
    setConflictMessage(QStringLiteral("Your edits to “") + document.title +
                       QStringLiteral("” could not be saved to the note, so they were saved as “") +
                       vaultpaths::lastComponent(copy) + QStringLiteral("” beside it."));
    return copy;
}

}  // namespace VaultKit
