// The note open beside the reader: loading, editing, the autosave, saving, reloading and closing.
#include "VaultKit/Logging.h"
#include "VaultKit/VaultModel.h"
#include "VaultKit/VaultModelPaths.h"

#include <utility>

namespace VaultKit {

namespace {

QString conflictText(const QString& title) {
    return QChar(u'"') + title +
           QStringLiteral(
               "\" changed on disk while you were editing (probably in another editor). "
               "Your version was NOT saved. Copy your changes, then reopen the note to "
               "get the disk version.");
}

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
    if (!openNote_ || !openNote_->isEdited()) return;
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
        try {
            std::rethrow_exception(outcome.error);
        } catch (const NoteWriter::SaveError&) {
            setConflictMessage(conflictText(document.title));
        } catch (const std::exception& e) {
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
    const NoteDocument document = *openNote_;
    NoteWriter::Stamp stamp;
    try {
        stamp = NoteWriter::write(document.text, document.url, document.loadedMtime);
    } catch (const NoteWriter::SaveError&) {
        setConflictMessage(conflictText(document.title));
        return false;
    } catch (const std::exception& e) {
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

bool VaultModel::flushOpenNote() {
    autosave_.stop();
    return saveOpenNote();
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
    setOpenNote(reloaded);
}

std::optional<QString> VaultModel::saveBeforeQuit() {
    if (!openNote_ || !openNote_->isEdited()) return std::nullopt;
    if (flushOpenNote()) return std::nullopt;
    // The note cannot take the edits: they go to a new file beside it rather than be lost.
    const NoteDocument document = *openNote_;
    QString base = vaultpaths::lastComponent(document.relPath);
    if (base.endsWith(QStringLiteral(".md"), Qt::CaseInsensitive)) base.chop(3);
    base += QStringLiteral(" (conflict ") + now().toString(QStringLiteral("yyyy-MM-dd HHmm")) + u')';
    const QString folderRel = vaultpaths::parentOf(document.relPath);
    const auto created = createAt(folderRel, base, document.text);
    if (!created) return std::nullopt;
    const QString relPath = vaultpaths::joinRelative({folderRel, created->first + QStringLiteral(".md")});
    NoteDocument kept = document;
    kept.savedText = kept.text;  // safe in the copy: nothing left to lose
    setOpenNote(kept);
    setConflictMessage(QStringLiteral("Your edits to “") + document.title +
                       QStringLiteral("” could not be saved to the note, so they were saved as “") +
                       created->first + QStringLiteral(".md” beside it."));
    rescan();
    return relPath;
}

}  // namespace VaultKit
