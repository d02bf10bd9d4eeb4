#pragma once
#include "VaultKit/VaultIndex.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform {
class Settings;
}

namespace VaultKit {

// The reader's notes vault as the rest of the application sees it: the chosen folder, the
// main-thread connection to its index, the notes folder that receives new notes and the study log,
// and the operations that find and create notes there. Main thread only.
//
// Re-indexing: every write asks for a background pass (rescan). A pass runs on the model's own
// serial pool with a connection of its own and reports back on the main thread, where `revision`
// rises by one. Requests during a running pass are coalesced into exactly one further pass. The
// model stops a running pass and waits for it when it is destroyed, so a pass never outlives it
// and quitting never waits for a whole pass.
//
// Paths: every vault-relative path is turned into a file path by VaultPath, so nothing composed
// from the notes-folder setting, a subfolder or a title can reach outside the vault; every write
// goes through NoteWriter (new notes are created exclusively and never replace a file).
class VaultModel : public QObject {
    Q_OBJECT
public:
    static constexpr const char* notesFolderKey = "vault.notesFolder";
    static constexpr const char* defaultNotesFolder = "Tovramere Study";
    static constexpr const char* studyLogFolder = "Study Log";
    static constexpr const char* indexFileName = "vault-index.sqlite";

    explicit VaultModel(platform::Settings& settings, QObject* parent = nullptr);
    ~VaultModel() override;

    // --- Published state ---
    // The open vault folder (absolute, cleaned); none until a vault is opened.
    const std::optional<QString>& vaultURL() const { return vaultURL_; }
    // The main thread's connection to the vault index; null until a vault is opened or when the
    // index could not be opened.
    VaultIndex* index() const { return index_.get(); }
    // Raised by one at the end of every background pass.
    std::int64_t revision() const { return revision_; }
    bool isScanning() const { return scanning_; }

    // The vault-relative folder for new notes and the study log ("vault.notesFolder").
    QString notesFolder() const;
    void setNotesFolder(const QString& folder);

    // --- Opening ---
    // Opens the folder remembered by VaultBookmark, if it can still be listed.
    void openRememberedVault();
    // Makes `folder` the vault, opens the index under the application-support folder and asks for
    // a pass.
    void openVault(const QString& folder);
    // Asks for a background pass; nothing without a vault.
    void rescan();

    // --- Notes ---
    // The vault-relative path of "<title>.md" in the notes folder (or its `subfolder`) when an item
    // exists there; none without a vault. Never numbers and never creates folders.
    std::optional<QString> existingNotePath(const std::optional<QString>& subfolder,
                                            const QString& title) const;
    // Writes `body` as a new note "<title>.md" (or "<title> 2.md", "<title> 3.md", … when taken) in
    // the notes folder or its `subfolder`, creating folders as needed; asks for a pass and returns
    // the new note's vault-relative path. None without a vault or when the write fails.
    std::optional<QString> createNote(const std::optional<QString>& subfolder, const QString& title,
                                      const QString& body);
    // Appends `entry` to the day's note "<isoDay>.md" in "Study Log" of the notes folder, creating
    // it with the header for `longDate` first. An append is conflict-checked against the time the
    // note was read at; write failures drop the entry. Nothing without a vault.
    void appendStudyLog(const QString& entry, const QString& longDate, const QString& isoDay);

signals:
    void vaultURLChanged();
    void revisionChanged();

private:
    // The vault-relative path of the notes folder followed by `subfolder`, "/" between components.
    QString notesRelPath(const std::optional<QString>& subfolder) const;
    std::optional<QString> resolve(const QString& relPath) const;
    void scanFinished();

    platform::Settings& settings_;
    std::optional<QString> vaultURL_;
    std::unique_ptr<VaultIndex> index_;
    QString indexPath_;
    std::int64_t revision_ = 0;
    bool scanning_ = false;
    bool scanPending_ = false;
    // The serial queue of the background passes (one thread at most).
    QThreadPool scanPool_;
    // Set when the model goes (at quit): a running pass stops before its next note.
    std::atomic<bool> stopScan_ = false;
};

}  // namespace VaultKit
