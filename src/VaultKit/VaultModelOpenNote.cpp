// The note open beside the reader: loading, editing, the autosave, saving, reloading and closing.
#include "VaultKit/Logging.h"
#include "VaultKit/NoteRecovery.h"
#include "VaultKit/VaultModel.h"
#include "VaultKit/VaultModelPaths.h"

#include <utility>

namespace VaultKit {

namespace {

// Not permitted, a full disk: said as it is, the edits kept.
QString saveFailureText(const QString& title, const std::exception& e) {
    return QStringLiteral("Couldn't save “") + title + QStringLiteral("”. ") + NoteWriter::failureText(e) +
           QStringLiteral(
               " Your text is still here; if it cannot be saved by the time you quit, it is kept in "
               "Recovered Notes.");
}

}  // namespace

void VaultModel::loadOpenNote(const NoteRow& row) {
    const auto path = resolve(row.relPath);
    if (!path) return;
    // The note open now is written first; when it cannot be, it stays open with its edits.
    if (!flushOpenNote()) return;
    NoteFileState loaded;
    try {
        // The file's state is taken before its text. A file that is not valid UTF-8 opens with its
        // invalid bytes replaced; it is written only once the reader edits it.
        loaded = NoteConflict::load(*path);
    } catch (const std::exception& e) {
        qCWarning(vaultLog) << "note not opened:" << e.what();
        return;  // unreadable: the open note stays
    }
    saveFailure_.reset();
    NoteDocument document{row.id, *path, row.relPath, row.title, {}, {}, {}};
    document.setFileState(loaded);
    setOpenNote(document);
}

void VaultModel::editOpenNote(const QString& text) {
    if (!openNote_) return;
    NoteDocument document = *openNote_;
    document.text = text;
    setOpenNote(document);
    scheduleAutosave();
}

void VaultModel::scheduleAutosave() {
    autosave_.start();
    // The longest wait runs from the first edit not yet handed to the writer.
    if (!autosaveDeadline_.isActive()) autosaveDeadline_.start();
}

void VaultModel::stopAutosave() {
    autosave_.stop();
    autosaveDeadline_.stop();
}

void VaultModel::reportSaveFailure(const QString& title, const std::exception& error, bool always) {
    const QString reason = NoteWriter::failureText(error);
    qCWarning(vaultLog) << "note not saved:" << error.what();
    if (!always && saveFailure_ == reason) return;
    saveFailure_ = reason;
    if (quietFailures_) return;
    setConflictMessage(saveFailureText(title, error));
}

void VaultModel::autosaveOpenNote() {
    stopAutosave();
    // An earlier autosave still on its way: its outcome decides what this one expects on disk.
    settleAutosave();
    // Changed on disk under the edits: nothing is written until the reader chooses.
    if (!openNote_ || !openNote_->isEdited() || openNote_->diskChanged || !openNoteInsideVault()) return;
    const NoteDocument document = *openNote_;
    inflightSave_ = std::make_shared<InflightSave>(InflightSave{
        document, QueuedNoteSave(document.text, document.url, document.loadedMtime, this, [this] {
            if (inflightSave_ && inflightSave_->save.outcome()) takeAutosaveOutcome();
        })});
}

void VaultModel::settleAutosave() {
    if (inflightSave_) takeAutosaveOutcome();
}

void VaultModel::takeAutosaveOutcome() {
    const std::shared_ptr<InflightSave> inflight = std::exchange(inflightSave_, nullptr);
    const NoteWriter::Outcome outcome = inflight->save.wait();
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
            else if (current)
                reportSaveFailure(document.title, e, false);
        }
        return;
    }
    // Edits made while it was written stay edits; the note is now what was written.
    if (!openNote_ || openNote_->url != document.url) return;
    NoteDocument saved = *openNote_;
    saved.savedText = document.text;
    saved.loadedMtime = *outcome.stamp;
    saveFailure_.reset();
    setOpenNote(saved);
    rescan();
}

bool VaultModel::saveOpenNote() {
    settleAutosave();
    if (!openNote_ || !openNote_->isEdited()) return true;
    // Changed on disk under the edits: nothing is written until the reader chooses.
    if (openNote_->diskChanged || !openNoteInsideVault()) return false;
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
        reportSaveFailure(document.title, e, true);
        return false;
    }
    saveFailure_.reset();
    NoteDocument saved = *openNote_;
    saved.savedText = document.text;
    saved.loadedMtime = stamp;
    setOpenNote(saved);
    rescan();
    return true;
}

bool VaultModel::openNoteInsideVault() {
    if (!openNote_ || !vaultURL_) return true;
    NoteDocument document = *openNote_;
    const bool alreadyGone = document.missing && !document.loadedMtime;
    NoteFileState state = document.fileState();
    if (!NoteConflict::leftVault(*vaultURL_, document.url, state)) return true;
    document.setFileState(state);
    if (alreadyGone) {
        setOpenNote(document);
        return false;
    }
    stopAutosave();
    qCWarning(vaultLog) << "open note became a link or left the vault; treated as deleted:" << document.url;
    QString where;
    try {
        where = QStringLiteral(" Your text was kept in “") +
                NoteRecovery::keep(document.url, document.text, now(), NoteRecovery::Announce::no) +
                QStringLiteral("”.");
        document.savedText = document.text;
    } catch (const std::exception& e) {
        qCWarning(vaultLog) << "text of a note that left the vault not kept:" << e.what();
        where = QStringLiteral(" Your text is still here.");
    }
    setOpenNote(document);
    setConflictMessage(QStringLiteral("“") + document.title +
                       QStringLiteral("” became a link to another file, or leads out of the vault, so it "
                                      "is treated as deleted and nothing is read from it or written to it.") +
                       where);
    return false;
}

void VaultModel::markDiskChanged() {
    NoteDocument document = *openNote_;
    document.diskChanged = true;
    setOpenNote(document);
}

bool VaultModel::flushOpenNote() {
    stopAutosave();
    if (saveOpenNote()) return true;
    if (!openNote_ || !openNote_->diskChanged) return false;
    // Leaving a note whose file changed under the edits: they are kept in a copy beside it (as
    // "Reload" keeps them), so leaving never fails and never loses them.
    QString copy;
    if (!resolveOpenNoteConflict(NoteConflict::Choice::reload, &copy)) return false;
    setConflictMessage(
        QStringLiteral("“") + openNote_->title +
        QStringLiteral("” changed on disk while you were editing. Your version was kept in “") + copy +
        QStringLiteral("” beside it."));
    return true;
}

bool VaultModel::resolveOpenNoteConflict(NoteConflict::Choice choice, QString* copyRelPath) {
    if (!openNote_) return false;
    stopAutosave();
    settleAutosave();
    if (!openNote_ || !openNoteInsideVault()) return false;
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
    if (!openNoteInsideVault()) return;
    NoteWriter::Loaded loaded;
    try {
        loaded = NoteWriter::load(document.url);
    } catch (const std::exception& e) {
        qCWarning(vaultLog) << "open note not reloaded:" << e.what();
        return;
    }
    // Only the note it was asked for, and never over edits made meanwhile; nor what a link swapped in
    // during the read led to.
    if (!openNote_ || openNote_->url != document.url || openNote_->isEdited() || !openNoteInsideVault())
        return;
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
    if (!openNote_ || !openNoteInsideVault()) return;
    NoteDocument document = *openNote_;
    NoteFileState state = document.fileState();
    if (!NoteConflict::follow(document.url, state, vaultURL_.value_or(QString()))) return;
    if (!openNoteInsideVault()) return;
    document.setFileState(state);
    setOpenNote(document);
}

std::optional<QString> VaultModel::unwritableEdits() {
    if (!openNote_ || !openNote_->isEdited()) return std::nullopt;
    stopAutosave();
    quietFailures_ = true;
    const bool saved = saveOpenNote();
    quietFailures_ = false;
    if (saved || !openNote_ || !openNote_->isEdited()) return std::nullopt;
    // A change on disk is settled at quit by a conflict copy beside the note: nothing to ask.
    if (openNote_->diskChanged) return std::nullopt;
    return saveFailure_.value_or(QStringLiteral("The note could not be saved."));
}

std::optional<QString> VaultModel::saveBeforeQuit() {
    if (!openNote_ || !openNote_->isEdited()) return std::nullopt;
    stopAutosave();
    if (saveOpenNote()) return std::nullopt;
    const NoteDocument document = *openNote_;
    // Beside the note first (where the reader looks), as a conflict copy; the folder may refuse it.
    std::optional<QString> copy;
    if (document.diskChanged) {
        QString written;
        if (resolveOpenNoteConflict(NoteConflict::Choice::reload, &written) && !written.isEmpty())
            copy = written;
    } else if (openNoteInsideVault()) {  // never beside a file that is no longer the note
        try {
            copy = relativePath(NoteConflict::writeCopy(document.url, document.text, now()));
        } catch (const std::exception& e) {
            qCWarning(vaultLog) << "no conflict copy beside the note at quit:" << e.what();
        }
    }
    if (copy) {
        NoteDocument kept = *openNote_;
        kept.savedText = kept.text;  // safe in the copy: nothing left to lose
        setOpenNote(kept);
        rescan();
        NoteRecovery::recordConflictCopy(document.url, *vaultURL_ + u'/' + *copy);
        setConflictMessage(QStringLiteral("Your edits to “") + document.title +
                           QStringLiteral("” could not be saved to the note, so they were saved as “") +
                           vaultpaths::lastComponent(*copy) + QStringLiteral("” beside it."));
        return copy;
    }
    // Neither the note nor its folder takes the text: the application's own folder does.
    QString recovered;
    try {
        recovered = NoteRecovery::keep(document.url, document.text, now());
    } catch (const std::exception& e) {
        qCCritical(vaultLog) << "edits to" << document.url
                             << "could not be kept anywhere at quit:" << e.what();
        return std::nullopt;
    }
    NoteDocument kept = *openNote_;
    kept.savedText = kept.text;
    setOpenNote(kept);
    setConflictMessage(QStringLiteral("Your edits to “") + document.title +
                       QStringLiteral("” could not be saved to the note, so they were kept in “") +
                       recovered + QStringLiteral("”."));
    return recovered;
}

}  // namespace VaultKit
