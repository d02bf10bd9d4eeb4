#pragma once
#include "VaultKit/NoteWriter.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace VaultKit {

// A view's hold on one note file: the text being edited, the text last read or written and the
// file's state then.
//
// States: clean (text == savedText) follows the file: another program's change is taken over, a
// deleted file marks the note `missing`. Edited (text != savedText): a change on disk marks
// `diskChanged` and nothing is taken over or written until the reader chooses (NoteConflict::
// resolve). Every choice keeps both versions on disk: the one not kept in the note goes to a
// conflict copy beside it.
struct NoteFileState {
    QString text;
    QString savedText;
    std::optional<NoteWriter::Stamp> stamp;
    bool missing = false;
    bool diskChanged = false;
    // The file is not valid UTF-8: its text was read with U+FFFD for the bytes that are not. The
    // file is written only if the reader edits the note.
    bool invalidBytesReplaced = false;
    // The note's file was a symbolic link when read (a link inside the vault, which it may go on
    // following); a note that was a plain file never follows one.
    bool linked = false;

    bool isEdited() const { return text != savedText; }
    bool operator==(const NoteFileState&) const = default;
};

// What the file name of a conflict copy says: the note it copies and when it was made.
struct ConflictCopyName {
    QString noteName;  // the note's file name without ".md"
    QDateTime made;    // to the minute, local time, as the name gives it
    int number = 1;    // 2, 3, … when several copies were made in one minute
    bool operator==(const ConflictCopyName&) const = default;
};

class NoteConflict {
public:
    enum class Choice { reload, keepMine, saveAsCopy };

    // Reads the note into a fresh state; a file that is not valid UTF-8 is read with its invalid
    // bytes replaced (invalidBytesReplaced). Throws NoteWriter::FileError.
    static NoteFileState load(const QString& path);
    // The replacing read alone: none when the file cannot be read, changes meanwhile or is valid.
    static std::optional<NoteFileState> loadReplacingInvalidBytes(const QString& path);
    // Brings `state` up to the file at `path`; true when `state` changed. With `vaultFolder`, a file
    // that no longer holds the note inside the vault (VaultPath::holdsNote) is treated as deleted
    // and never read (see leftVault).
    static bool follow(const QString& path, NoteFileState& state, const QString& vaultFolder = {});
    // Whether the file at `path` no longer holds the note inside `vaultFolder`: swapped for a symbolic
    // link, or leading out of the vault. Then `state` is marked missing, with no stamp a write could
    // be checked against; its text is left as it is for the caller to keep elsewhere.
    static bool leftVault(const QString& vaultFolder, const QString& path, NoteFileState& state);
    // Settles a change on disk under unsaved edits, the reader's way:
    // - reload: the note takes the disk text; the reader's text goes to a conflict copy;
    // - keepMine: the disk text goes to a conflict copy; the reader's text is written to the note;
    // - saveAsCopy: the reader's text goes to a copy (which the caller opens); the note takes the disk
    //   text.
    // Returns the file path of the copy written, if any. Throws (state and files as they were, apart
    // from a copy already written) when a write fails.
    static std::optional<QString> resolve(Choice choice, const QString& path, NoteFileState& state,
                                          const QDateTime& now);
    // Writes `text` to a new file "<name> (conflict <yyyy-MM-dd HHmm>).md" beside `notePath` (" 2",
    // " 3", … when taken), never replacing anything. Returns its path; throws when it cannot be written.
    static QString writeCopy(const QString& notePath, const QString& text, const QDateTime& now);
    // The name a file of writeCopy has, read back; none for any other file name.
    static std::optional<ConflictCopyName> copyName(QStringView fileName);
    // A copy's title in lists: the note's title marked as a copy and dated, so that it is told from
    // its note ("Nicodemus (conflict copy, 2026-12-18 02:05)").
    static QString copyTitle(const QString& noteTitle, const ConflictCopyName& copy);
};

}  // namespace VaultKit
