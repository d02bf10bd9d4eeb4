#pragma once
#include "VaultKit/FolderNode.h"
#include "VaultKit/NoteDocument.h"
#include "VaultKit/NoteRenamer.h"
#include "VaultKit/QueuedNoteSave.h"
#include "VaultKit/VaultIndex.h"
#include "VaultKit/VaultQueryRunner.h"
#include "VaultKit/VaultWatcher.h"
#include "platform/SystemSearch.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace platform {
class Settings;
}

namespace VaultKit {

// The reader's notes vault as the rest of the application sees it: the chosen folder, the
// main-thread connection to its index, the watcher of the folder, the background passes that keep
// the index current, the notes published to the system search, the note open beside the reader and
// the operations that find, create, move, rename and trash notes and keep the study log. Main thread
// only.
//
// Re-indexing: every write asks for a background pass (rescan). A pass runs on the model's own
// serial pool with a connection of its own and reports back on the main thread, where `revision`
// rises by one. Requests during a running pass are coalesced into exactly one further pass. The
// model stops a running pass and waits for it when it is destroyed, so a pass never outlives it
// and quitting never waits for a whole pass.
//
// Paths: every vault-relative path is turned into a file path by VaultPath, so nothing composed
// from the notes-folder setting, a subfolder, a title, a drag or the index can reach outside the
// vault or a hidden item in it; every write goes through NoteWriter (new notes are created
// exclusively and never replace a file; moves never replace either).
//
// The open note follows its file (the watcher's events are looked at within a tenth of a second): a
// clean note takes another program's change at once; under unsaved edits the note is marked
// `diskChanged` and waits for the reader's choice (resolveOpenNoteConflict), and autosaves write
// nothing meanwhile. Its edits are written before anything replaces or closes it; when the file
// changed under them they are kept in a conflict copy beside it and the reader is told, so leaving
// a note never fails on a conflict. Other refused writes keep the note open with its edits and
// `conflictMessage` says why.
class VaultModel : public QObject {
    Q_OBJECT
public:
    static constexpr const char* notesFolderKey = "vault.notesFolder";
    static constexpr const char* notesFolderCheckedKey = "vault.notesFolderChecked";
    static constexpr const char* defaultNotesFolder = "Tovramere Study";
    static constexpr const char* legacyNotesFolder = "Velmaran Study";
    static constexpr const char* studyLogFolder = "Study Log";
    static constexpr const char* indexFileName = "vault-index.sqlite";
    static constexpr const char* searchDomain = "notes";
    static constexpr const char* dragPrefix = "vaultnote:";
    static constexpr int autosaveDelayMs = 2000;
    // Like the desk's own save: steady typing is written at least this often.
    static constexpr int autosaveLongestWaitMs = 5000;

    // What the folder chooser is asked for; the application installs a chooser that shows a dialog.
    struct ChooserRequest {
        QString message;
        QString acceptLabel;
        bool operator==(const ChooserRequest&) const = default;
    };
    using FolderChooser = std::function<std::optional<QString>(const ChooserRequest&)>;
    using Clock = std::function<QDateTime()>;

    // `systemSearch` receives the published notes; none: the model keeps a recording publisher.
    explicit VaultModel(platform::Settings& settings,
                        std::unique_ptr<platform::SystemSearch> systemSearch = {}, QObject* parent = nullptr);
    ~VaultModel() override;

    // --- Published state ---
    // The open vault folder (absolute, cleaned); none until a vault is opened.
    const std::optional<QString>& vaultURL() const { return vaultURL_; }
    // The number of notes in the index after the last pass (0 when it cannot be read).
    std::int64_t noteCount() const { return noteCount_; }
    // Raised by one at the end of every background pass.
    std::int64_t revision() const { return revision_; }
    const std::optional<NoteDocument>& openNote() const { return openNote_; }
    // One line for the reader after a failed save, move, rename or append; the notes panel shows it
    // and clears it.
    const std::optional<QString>& conflictMessage() const { return conflictMessage_; }
    // Why the open note's last write failed when it was not a change on disk (a full disk, a
    // read-only folder); none after a successful write or once another note is open.
    const std::optional<QString>& saveFailure() const { return saveFailure_; }
    void clearConflictMessage();

    // The main thread's connection to the vault index; null until a vault is opened or when the
    // index could not be opened.
    VaultIndex* index() const { return index_.get(); }
    // Where views ask the index off the window's thread; it reads the index of the open vault.
    VaultQueryRunner& queries() { return queries_; }
    const QString& indexPath() const { return indexPath_; }
    bool isScanning() const { return scanning_ || awaitingWatches_; }
    // A rename's link rewriting is running in the background (renameFinished at its end).
    bool isRenaming() const { return renamesRunning_ > 0; }
    bool isWatching() const { return watcher_ && watcher_->isWatching(); }
    platform::SystemSearch& systemSearch() const { return *systemSearch_; }

    // The vault-relative folder for new notes and the study log ("vault.notesFolder").
    QString notesFolder() const;
    void setNotesFolder(const QString& folder);
    // Whether the one-time look for the legacy notes folder has run ("vault.notesFolderChecked").
    bool notesFolderChecked() const;

    // --- Settings of the environment (the application's defaults serve everywhere else) ---
    void setFolderChooser(FolderChooser chooser) { chooser_ = std::move(chooser); }
    void setClock(Clock clock) { clock_ = std::move(clock); }
    void setUITest(bool uiTest) { uiTest_ = uiTest; }
    void setWatcherTiming(VaultWatcher::Timing timing) { watcherTiming_ = timing; }
    void setAutosaveDelay(int ms) { autosave_.setInterval(ms); }
    // Under typing that never pauses, the edits are still written this often.
    void setAutosaveLongestWait(int ms) { autosaveDeadline_.setInterval(ms); }

    // --- Opening and indexing ---
    // Opens the folder remembered by VaultBookmark, if it can still be listed.
    void openRememberedVault();
    // Asks the installed chooser for a folder; a chosen folder is remembered and opened. Cancelling
    // changes nothing.
    void chooseVault();
    // Makes `folder` the vault: the legacy notes folder check, the index under the
    // application-support folder, a pass, and a new watcher in place of the old one.
    void openVault(const QString& folder);
    // Once only, while "vault.notesFolderChecked" is false: a vault without the notes folder but
    // with an item named "Velmaran Study" takes that as the notes folder.
    void migrateNotesFolder(const QString& folder);
    // Asks for a background pass; nothing without a vault.
    void rescan();
    // The vault-relative path of a file path below the vault, else its last component.
    QString relativePath(const QString& path) const;

    // --- Folder tree and queries (from the index as of the last finished pass) ---
    // The vault's folders with their notes, built once per revision; none without a vault.
    std::optional<FolderNode> folderTree();
    // The tree of `vaultFolder` with `notes` (any order) filed in it; any thread.
    static FolderNode buildTree(const QString& vaultFolder, const QList<NoteRow>& notes);
    static FolderNode buildFolderNode(const QString& path, const QSet<QString>& folders,
                                      const QHash<QString, QList<NoteRow>>& notesByFolder);
    static QSet<QString> childFolders(const QSet<QString>& folders, const QString& path);
    // Newest first; notes of equal time keep their order.
    static QList<NoteRow> sortByRecency(QList<NoteRow> notes);
    // Every title, newest note first (for link completion).
    QStringList noteTitles();
    // The vault-relative paths of the notes inside folders, without ".md", newest first: what a
    // wikilink written with its folder names (completion offers them after a "/").
    QStringList notePaths();
    // The note a wikilink target names: the one the indexer resolves the same target to.
    std::optional<NoteRow> resolveWikilink(const QString& target);
    // The number of distinct notes linking to the note at `relPath`.
    int linkingNoteCount(const QString& relPath);
    // Notes mentioning `title` as a phrase without linking it (at most 40 hits before `excluded`
    // are left out); nothing for titles under three characters.
    QList<std::pair<NoteRow, QString>> unlinkedMentions(const QString& title,
                                                        const QSet<std::int64_t>& excluded);

    // --- Creating, moving, renaming, trashing ---
    // The vault-relative path of "<title>.md" in the notes folder (or its `subfolder`) when an item
    // exists there; none without a vault. Never numbers and never creates folders.
    std::optional<QString> existingNotePath(const std::optional<QString>& subfolder,
                                            const QString& title) const;
    // Writes `body` as a new note "<title>.md" (or "<title> 2.md", "<title> 3.md", … when taken) in
    // the notes folder or its `subfolder`, creating folders as needed; asks for a pass and returns
    // the new note's vault-relative path. None without a vault or when the write fails.
    std::optional<QString> createNote(const std::optional<QString>& subfolder, const QString& title,
                                      const QString& body);
    // The same in a vault folder ("" for the vault folder itself).
    std::optional<QString> createNoteInFolder(const QString& folder, const QString& title,
                                              const QString& body);
    std::optional<QString> noteText(const QString& relPath) const;
    // A new chapter note ("<book> <chapter>.md", front matter only) that becomes the open note.
    void createPassageNote(const QString& bookName, int chapter);
    std::optional<QString> createVerseNote(const QString& bookName, int chapter, std::optional<int> verse,
                                           const std::optional<QString>& text);
    // Appends `text` to the note wherever it is open (a note view, the open note) or else to its file,
    // re-read and tried once more when it changed meanwhile; a failure sets `conflictMessage`.
    void appendToNote(const QString& relPath, const QString& text);
    // Moves the note to the desktop trash; true when it went there.
    bool trashNote(const QString& relPath);
    void createFolder(const QString& parent, const QString& name);
    // The note's new vault-relative path, or none (same folder, a clash or a failed move).
    std::optional<QString> moveNote(const QString& relPath, const QString& destinationFolder);
    // Renames the note in its folder and rewrites the wikilinks naming it; the new path (the old one
    // when the name does not change), or none.
    std::optional<QString> renameNote(const QString& relPath, const QString& newName);
    // The vault-relative path a "vaultnote:" drag payload names, or none.
    static std::optional<QString> dragPayloadPath(const QString& payload);

    // --- The study log ---
    // Appends `entry` to the day's note "<isoDay>.md" in "Study Log" of the notes folder, creating
    // it with the header for `longDate` first.
    void appendStudyLog(const QString& entry, const QString& longDate, const QString& isoDay);
    // "## <time> · <heading>" and the body quoted, appended to today's note.
    void captureToStudyLog(const QString& heading, const QString& body);
    // Today's note, created with its header when missing; its vault-relative path or none.
    std::optional<QString> openTodaysNote();

    // --- The open note ---
    // Makes the note of `row` the open note, after writing the current one's edits.
    void loadOpenNote(const NoteRow& row);
    // The reader's edit: the open note's text, announced, with the autosave restarted.
    void editOpenNote(const QString& text);
    // Restarts the wait of the autosave (two seconds after the last edit, and at most
    // autosaveLongestWaitMs after the first edit not yet handed to the writer).
    void scheduleAutosave();
    // True from an edit until its autosave is written and its outcome taken in.
    bool isAutosavePending() const { return autosave_.isActive() || inflightSave_ != nullptr; }
    // Writes the open note's edits; true when nothing is left unsaved.
    bool saveOpenNote();
    // Closes the open note after writing its edits; false (and the note stays) when that failed.
    bool closeOpenNote();
    // Replaces a clean open note by the text now on disk.
    void reloadOpenNoteFromDisk(const NoteDocument& document);
    // Compares the open note with its file now and follows it; emits filesChanged for the other
    // views of notes.
    void followOpenNote();
    // Settles the open note's `diskChanged` the reader's way (NoteConflict::resolve); with
    // saveAsCopy the copy becomes the open note. False (and `conflictMessage`) when a write failed.
    // `copyRelPath` receives the vault-relative path of the copy written, if any.
    bool resolveOpenNoteConflict(NoteConflict::Choice choice, QString* copyRelPath = nullptr);
    // At quit, first: a running pass stops before its next note and no new one starts, so quitting
    // waits for no pass.
    void stopBackgroundWork();
    // Before quitting: writes the open note's edits now. When they cannot be written to the note
    // for a reason other than a change on disk (a full disk, a read-only folder), returns that
    // reason, so the reader can be asked before quitting; none otherwise.
    std::optional<QString> unwritableEdits();
    // At quit: writes a pending autosave; edits that cannot be written go to a conflict copy beside
    // the note, or when even that fails to the recovery folder (NoteRecovery). Either is recorded
    // for the next launch to announce. Returns where they went: the copy's vault-relative path, or
    // the recovered file's path.
    std::optional<QString> saveBeforeQuit();

signals:
    // The links to a renamed note are rewritten (or the rewriting stopped for the quit).
    void renameFinished();
    void vaultURLChanged();
    void noteCountChanged();
    void revisionChanged();
    void openNoteChanged();
    void conflictMessageChanged();
    // Something below the vault changed on disk (sent promptly, before the index knows): views
    // holding a note compare it with its file.
    void filesChanged();
    // An append to the note at `relPath`: a view holding that note takes it (and sets `*taken`);
    // otherwise the open note or the file does. Delivered synchronously.
    void appendRequested(const QString& relPath, const QString& text, bool* taken);

private:
    std::optional<QString> resolve(const QString& relPath) const;
    std::optional<QString> resolveFolder(const QString& relFolder) const;
    // The vault-relative path of the notes folder followed by `subfolder`, "/" between components.
    QString notesRelPath(const std::optional<QString>& subfolder) const;
    struct FreeName {
        QString name;
        QString relPath;
        QString path;
    };
    std::optional<FreeName> freeFileName(const QString& folderRel, const QString& base) const;
    std::optional<std::pair<QString, NoteWriter::Stamp>> createAt(const QString& folderRel,
                                                                  const QString& base, const QString& body);
    void appendWithRetry(const QString& path, const QString& text, const QString& relPath);
    void setOpenNote(std::optional<NoteDocument> document);
    void setConflictMessage(const QString& message);
    // Writes the open note's edits, if any (into a conflict copy when the file changed under them);
    // false when they could not be written.
    bool flushOpenNote();
    // The autosave: the open note's edits go to the writer thread and the window goes on.
    void autosaveOpenNote();
    // Waits for an autosave still being written and takes in its outcome.
    void settleAutosave();
    void takeAutosaveOutcome();
    void markDiskChanged();
    // False when the open note's file became a symbolic link or leads out of the vault: the note is
    // then marked missing, its text kept in the recovery folder and the reader told, once; its file
    // is never read or written again.
    bool openNoteInsideVault();
    // A write of the open note failed for a reason other than a change on disk: said once per
    // reason (an autosave every few seconds repeats none), the edits kept.
    void reportSaveFailure(const QString& title, const std::exception& error, bool always);
    void stopAutosave();
    void openNoteMoved(const QString& from, const QString& to);
    // What a pass brings back besides the index it wrote: read on its own connection, so that the
    // window's thread only takes them in.
    struct PassEnd {
        std::int64_t noteCount = 0;
        // Every note as the system search takes it, unless nothing is published.
        std::optional<QList<platform::SearchableItem>> published;
        std::optional<FolderNode> tree;
    };
    void scanFinished(PassEnd end);
    static QList<platform::SearchableItem> spotlightItems(const QList<NoteRow>& notes);
    void indexSpotlight(QList<platform::SearchableItem> items);
    QDateTime now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }

    platform::Settings& settings_;
    std::unique_ptr<platform::SystemSearch> systemSearch_;
    std::optional<QString> vaultURL_;
    std::int64_t noteCount_ = 0;
    std::int64_t revision_ = 0;
    std::optional<NoteDocument> openNote_;
    std::optional<QString> conflictMessage_;
    std::unique_ptr<VaultIndex> index_;
    QString indexPath_;
    std::unique_ptr<VaultWatcher> watcher_;
    bool scanning_ = false;
    // A vault just opened: its pass waits until the watcher watches every folder, so that no
    // change falls between the pass's reading of a folder and the folder's watch.
    bool awaitingWatches_ = false;
    bool scanPending_ = false;
    std::optional<FolderNode> cachedTree_;
    std::int64_t cachedTreeRevision_ = -1;
    QTimer autosave_;
    QTimer autosaveDeadline_;
    // The reason the last write of the open note failed (none after a success or another note).
    std::optional<QString> saveFailure_;
    // While the quit prompt asks: a failed write is recorded, not announced (the prompt says it).
    bool quietFailures_ = false;
    // The autosave being written: the note as handed over, and the write.
    struct InflightSave {
        NoteDocument document;
        QueuedNoteSave save;
    };
    std::shared_ptr<InflightSave> inflightSave_;
    QTimer follow_;

    FolderChooser chooser_;
    Clock clock_;
    bool uiTest_ = false;
    VaultWatcher::Timing watcherTiming_;
    // The serial queue of the background passes (one thread at most).
    QThreadPool scanPool_;
    // Rename rewrites, one at a time, off the window's thread; stopped between notes at quit.
    QThreadPool renamePool_;
    std::atomic<bool> stopRename_ = false;
    int renamesRunning_ = 0;
    void startLinkRewrite(const NoteRenamer::Journal& journal);
    void linkRewriteFinished(const NoteRenamer::Outcome& outcome);
    // Finishes (or drops) a rename that an earlier run of this vault did not end.
    void resumeInterruptedRename();
    // Set when the model goes (at quit): a running pass stops before its next note.
    std::atomic<bool> stopScan_ = false;
    VaultQueryRunner queries_;
};

}  // namespace VaultKit
