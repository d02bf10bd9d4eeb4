#pragma once
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace VaultKit {

// Where typed text goes at quit when it cannot be written where it belongs, and the record the
// next launch reads to tell the reader where it went.
//
// State: the folder "Recovered Notes" of the application's own data folder holds the kept texts,
// one file each, never replaced. The record ("recovered-notes.json" beside it) lists what the
// quitting run kept, in the recovery folder or as a conflict copy beside a note; the next launch
// takes it (reading and removing it) and announces it once. The files stay until the reader moves
// them. Writes go through the writer thread like every other write of the reader's files.
// When the disk holding the data folder is full too, the last resort is the same layout in the
// session's runtime folder (XDG_RUNTIME_DIR, kept in memory and emptied at logout): the next
// launch moves what it finds there into the recovery folder, or announces it where it is.
class NoteRecovery {
public:
    struct Entry {
        enum class Kind { recovered, conflictCopy };
        Kind kind = Kind::recovered;
        QString notePath;  // the note the text belongs to (its file path)
        QString keptAt;    // the file that holds the text now
        bool operator==(const Entry&) const = default;
    };

    // "<application support>/Recovered Notes".
    static QString folder();
    // "<runtime folder>/TovramereStudy/Recovered Notes": the last resort.
    static QString runtimeFolder();

    enum class Announce { atNextLaunch, no };
    // Writes `text` to "<folder>/<note name> (recovered <yyyy-MM-dd HHmm>).md" (" 2", " 3", … when
    // taken) and, unless told now, records it for the next launch. When the recovery folder cannot
    // take it, the runtime folder is tried. Returns the file's path; throws platform::FileWriteError
    // when neither can take it.
    static QString keep(const QString& notePath, const QString& text, const QDateTime& now,
                        Announce announce = Announce::atNextLaunch);
    // Why the recovery folder could not take `bytes` of text now (a full disk, a read-only folder:
    // the reader's words), or none when it can. Writes and removes a file of that size to find out.
    static std::optional<QString> cannotKeep(qint64 bytes);
    // Records a conflict copy written at quit, so the next launch says where it is.
    static void recordConflictCopy(const QString& notePath, const QString& copyPath);

    // What earlier runs recorded, oldest first; the record is removed (announced once).
    static QList<Entry> takeRecorded();
    // The reader's text for `entries`: where the texts are and which notes they belong to.
    static QString announcement(const QList<Entry>& entries);

private:
    static void record(const Entry& entry);
    static QString recordPath();
    static QString runtimeRecordPath();
    static QString writeIn(const QString& folder, const QString& stem, const QByteArray& bytes);
};

}  // namespace VaultKit
