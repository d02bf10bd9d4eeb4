#pragma once
#include "VaultKit/NoteConflict.h"
#include "VaultKit/NoteWriter.h"
#include "VaultKit/QueuedNoteSave.h"
#include "VaultKit/TextChange.h"
#include "platform/Debouncer.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace VaultKit {
class VaultModel;
}

namespace desk {

// One note as its views edit it (note tabs and the chapter notes panel): the text being edited, the
// text last read or written and the file's state then (the expectation of the next save's conflict
// check), and the autosave. There is one per note path however many views show it (two panes, two
// windows, the panel), so an append reaches the note once and two views of a note never conflict
// with each other. Views send their edits as changes (edit) and apply the other views' changes;
// only a whole new text (a load, a reload, a settled conflict) is announced as `textChanged`.
//
// States (NoteFileState): clean (text == savedText) follows the file when the vault reports changes
// on disk: another program's text is taken over, a deleted file shows as missing. Dirty: a change
// on disk, or a save the file refuses, marks `diskChanged`; nothing is written until the reader
// chooses in the view's bar (resolve). When the last view goes, or at quit, a dirty note is saved;
// edits that cannot be written are kept by an exclusive create of
// "<name> (conflict <yyyy-MM-dd HHmm>).md" beside the note, and the reader is told. Main thread only.
class SharedNote : public QObject {
    Q_OBJECT
public:
    static constexpr int autosaveMs = 2000;

    SharedNote(VaultKit::VaultModel* vault, QString relPath, QObject* parent = nullptr);

    const QString& relPath() const { return relPath_; }
    // The file's path, fixed when the note is loaded; none without a vault (or outside it).
    std::optional<QString> filePath() const;
    const QString& text() const { return state_.text; }
    const QString& savedText() const { return state_.savedText; }
    bool isDirty() const { return state_.isEdited(); }
    bool isMissing() const { return missing_ || state_.missing; }
    // The file changed on disk under unsaved edits (or refused a save): the reader chooses.
    bool conflicted() const { return state_.diskChanged; }
    // The file is not valid UTF-8; what could not be read shows as U+FFFD until the reader edits.
    bool invalidBytesReplaced() const { return state_.invalidBytesReplaced; }

    // Reads the file (when no view holds unsaved edits of it).
    void load();
    // Compares the note with its file and follows it (see the states above).
    void follow();
    // The reader's choice after a change on disk; the copy's vault-relative path, if one was written
    // (for saveAsCopy: the copy holding the reader's text). None and `failed` when a write failed.
    std::optional<QString> resolve(VaultKit::NoteConflict::Choice choice, bool* failed = nullptr);
    // A new text from outside the views (a test, a whole replacement): announced as `textChanged`,
    // with the autosave restarted.
    void setText(const QString& text);
    // An edit made in one of the note's views (`origin`, the editor that made it, or none): applied,
    // announced to the other views as `edited`, with the autosave restarted. False (nothing changed)
    // when the change does not fit the text.
    bool edit(const VaultKit::TextChange& change, const QObject* origin = nullptr);
    // Appends exactly `snippet` at the end (an edit of no view's).
    void append(const QString& snippet);
    // Writes the text with the conflict check; false (and `conflicted`) when refused or failed.
    bool save();
    // The autosave: the text goes to the writer thread and the window goes on.
    void saveLater();
    // A pending autosave runs now; a dirty note is saved.
    void flush();
    // After a refused save that nobody can resolve any more: the edits go to a conflict copy.
    // Its vault-relative path, or none when nothing needed keeping or it could not be written.
    std::optional<QString> keepEditsInConflictCopy(const QDateTime& now);
    // At quit: unsaved edits go to a conflict copy beside the note or, when its folder refuses it,
    // to the recovery folder (NoteRecovery); either is recorded for the next launch to announce.
    void keepEditsAtQuit(const QDateTime& now);
    platform::Debouncer& autosave() { return autosave_; }
    // Why the last write failed when it was no change on disk (a full disk, a read-only folder);
    // none after a successful write.
    const std::optional<QString>& saveFailure() const { return failure_; }
    // The note's file became a symbolic link, or its real place left the vault: the note counts as
    // deleted and its file is never read or written again. Its text went to the recovery folder
    // (keptAt) or, when even that failed, stays unsaved for the quit to keep.
    bool leftVault() const { return leftVault_; }
    const std::optional<QString>& keptAt() const { return keptAt_; }

signals:
    // The whole text was replaced (loaded, followed from disk, a conflict settled): views show it anew.
    void textChanged();
    // One edit: every view but `origin` applies it where it was made.
    void edited(const VaultKit::TextChange& change, const QObject* origin);
    void stateChanged();  // saved, conflicted, loaded
    void saveRefused();
    // A write failed for a reason other than a change on disk (a full disk, a read-only folder):
    // the reader's words for it, once per reason. The edits stay, and later autosaves try again.
    void saveFailed(const QString& reason);

private:
    // Waits for an autosave still being written and takes in its outcome.
    void settle();
    void saved(const QString& text, const VaultKit::NoteWriter::Stamp& stamp);
    // A failed write: a change on disk (or a file gone) waits for the reader's choice; any other
    // failure is said as what it is (saveFailed).
    void failed(const std::exception& error);
    std::optional<QString> failure_;
    // Whether the file still holds the note inside the vault; when not, lets go of it (leftVault).
    bool checkInsideVault();
    bool leftVault_ = false;
    std::optional<QString> keptAt_;

    QPointer<VaultKit::VaultModel> vault_;
    QString relPath_;
    std::optional<QString> path_;
    VaultKit::NoteFileState state_;
    bool missing_ = false;  // no file could be resolved or read when loaded
    platform::Debouncer autosave_;
    std::optional<VaultKit::QueuedNoteSave> inflight_;
};

// The shared notes by path, and the views holding each. One per process.
class SharedNotes : public QObject {
    Q_OBJECT
public:
    static SharedNotes& shared();
    SharedNotes();

    // The note of `relPath` for a new view: loaded from the file when no other view holds it.
    std::shared_ptr<SharedNote> acquire(VaultKit::VaultModel* vault, const QString& relPath);
    // A view lets go; the last one saves the note (or keeps its edits in a conflict copy).
    void release(const std::shared_ptr<SharedNote>& note);
    std::shared_ptr<SharedNote> find(const QString& relPath) const;
    // At quit: every held note saved, or its edits kept in a conflict copy.
    void saveAll();
    // Whether any held note has text not written anywhere.
    bool anyDirty() const;
    // Before quitting: writes every held note now; for each whose edits cannot be written (a full
    // disk, a read-only folder), its path and the reason, so the reader can be asked first.
    QList<std::pair<QString, QString>> unwritableEdits();
    // Asks the view of `relPath` to take the keyboard focus (caret at the end) when it next shows, or
    // at once when it is on screen: after actions whose next step is typing into the note.
    void requestFocus(const QString& relPath);
    // The pending request for `relPath`, cleared; false when there is none.
    bool takeFocusRequest(const QString& relPath);
    // Where the reader's caret was in a note when its view last went away, for the next view to
    // take up (for this run of the application only).
    void rememberCaret(const QString& relPath, int position) { carets_.insert(relPath, position); }
    std::optional<int> caret(const QString& relPath) const {
        const auto found = carets_.constFind(relPath);
        return found == carets_.constEnd() ? std::nullopt : std::optional<int>(*found);
    }
    // Shortens the autosave (tests).
    void setAutosaveInterval(int ms) { autosaveMs_ = ms; }

signals:
    // A note's edits could not be written to it and were kept in a copy beside it.
    void conflictCopyWritten(const QString& relPath, const QString& copyRelPath);
    void focusRequested(const QString& relPath);

private:
    void settle(const std::shared_ptr<SharedNote>& note);

    struct Entry {
        std::shared_ptr<SharedNote> note;
        int views = 0;
    };
    QHash<QString, Entry> notes_;
    std::optional<QString> focusRequest_;
    QHash<QString, int> carets_;
    int autosaveMs_ = SharedNote::autosaveMs;
};

}  // namespace desk
