#pragma once
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <cstdint>
#include <optional>

namespace corpus {
class Canon;
}
namespace VaultKit {
struct NoteRangeHit;
class VaultModel;
}  // namespace VaultKit

namespace desk {

class LayoutController;
class ShownNotes;

// What one chapter of the reading view may do with the reader's notes: which verses carry a note
// dot, the notes of each verse, a new note on a verse, appending a verse to the note opened last
// and capturing a verse into today's study log. Built afresh at every drawing of a chapter (the
// vault's revision and the note opened last are read then), so a value describes the vault as it
// was when it was built; the actions write through the controller they are given.
class NoteActions {
public:
    struct Note {
        QString title;
        QString relPath;
        bool operator==(const Note&) const = default;
    };
    // Verse number within the chapter → its notes, each path once, in the order of the index rows.
    using NoteMap = QHash<std::int64_t, QList<Note>>;

    // None without a vault folder. A vault without an index, or an index query that fails, gives
    // actions without note dots.
    // The last opened note, when there is one, is what a verse's text is appended to.
    static std::optional<NoteActions> build(VaultKit::VaultModel* vault, const corpus::Canon& canon,
                                            const std::optional<QString>& lastNoteRelPath, std::int64_t book,
                                            std::int64_t chapter);
    // The notes of the chapter [lo, hi] from the index rows that reach into it (ordered by
    // reference start, then title). A reference that ends at a chapter's end (verse part 999: a
    // whole chapter, or a range up to one) marks no verse; a range that starts in an earlier
    // chapter marks from the chapter's verse 0.
    static NoteMap gather(const QList<VaultKit::NoteRangeHit>& rows, std::int64_t lo, std::int64_t hi);

    const QSet<std::int64_t>& dotVerses() const { return dotVerses_; }
    QList<Note> notes(std::int64_t verse) const { return notes_.value(verse); }
    // "New Note on John 3:16".
    QString captureTitle(std::int64_t verse) const;
    // The note opened most recently, when there is one: what appending writes to, and its name
    // without folder and extension.
    const std::optional<QString>& appendTarget() const { return appendTarget_; }
    const std::optional<QString>& appendTargetTitle() const { return appendTargetTitle_; }

    // A new note on the verse holding `text` (quoted when not blank), opened in the active pane;
    // its path, or none when it could not be written.
    std::optional<QString> capture(LayoutController& controller, std::int64_t verse,
                                   const QString& text) const;
    // The verse as a captured block at the end of the append target (nothing without one): into
    // the note's view when one shows it, else into its file.
    void append(const ShownNotes& shown, VaultKit::VaultModel* vault, std::int64_t verse,
                const QString& text) const;
    // The verse under its reference label in today's study log.
    void captureToday(VaultKit::VaultModel* vault, std::int64_t verse, const QString& text) const;
    static void openNote(LayoutController& controller, const QString& relPath);

private:
    NoteActions() = default;
    QString referenceLabel(std::int64_t verse) const;

    std::int64_t chapter_ = 0;
    QString bookName_;
    QSet<std::int64_t> dotVerses_;
    NoteMap notes_;
    std::optional<QString> appendTarget_;
    std::optional<QString> appendTargetTitle_;
};

}  // namespace desk
