#pragma once
#include "VaultKit/ReferenceParser.h"
#include "VaultKit/VaultIndex.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

namespace VaultKit {

// What one note contributes to the index, read from its text alone.
struct NoteContent {
    QString title;
    QString hash;
    QList<VerseRef> refs;  // front matter, then wikilink references, then prose, each in text order
    QStringList links;     // targets of the wikilinks that are no scripture reference, in text order
    QStringList tags;      // distinct, lower case, in order of first occurrence
    bool operator==(const NoteContent&) const = default;
};

// Brings the vault index into line with the Markdown files of a vault folder in one pass.
//
// A pass: enumerate the folder (hidden names and their contents skipped, links to folders not
// descended) → for every "*.md" item whose resolved path lies inside the vault and outside the
// ".obsidian" settings folder: mark its relative path seen; when its stored time differs from the
// disk time by 0.001 s or more, read it (time taken before the read) and index it → delete every
// stored note not seen → resolve the wikilinks: all of them when a note appeared, vanished or
// changed its title, else only those of the notes just indexed (no other answer can have changed).
// Bounds: a note is read through a descriptor opened without following links (a link item only
// after it resolved inside the vault, and the opened file's own path is checked again), never more
// than maxNoteBytes of it (the rest of a larger note is not indexed; its title and path are); at
// most maxLinksPerNote wikilinks and maxRefsPerNote references count per note; extraction is linear
// in the text. A pass asked to stop (the flag given to setCancelFlag) stops before the next note,
// commits what it wrote and resolves links as usual; the notes it did not reach keep their old
// times, so the next pass does them.
// Invariant: each note is written, and each vanished note deleted, atomically: units are grouped
// in batch transactions that commit every `batchSize` units and at the end of the pass, and a
// failure rolls back the batch it happened in. A note is therefore never half-written, and one
// that was not committed keeps its old time, so the next pass reads it again.
class VaultIndexer {
public:
    VaultIndexer(VaultIndex& index, ReferenceParser parser) : index_(index), parser_(std::move(parser)) {}

    static constexpr qint64 maxNoteBytes = 2 * 1024 * 1024;
    static constexpr qsizetype maxLinksPerNote = 10000;
    static constexpr qsizetype maxRefsPerNote = 10000;
    static constexpr qsizetype maxTagsPerNote = 1000;

    // A flag another thread may set to end the pass early (at quit). Null: the pass runs to its end.
    void setCancelFlag(const std::atomic<bool>* flag) { cancel_ = flag; }
    // Whether the last reindex stopped early because it was asked to.
    bool wasCancelled() const { return cancelled_; }

    // Returns the number of notes (re)indexed; 0 when the folder cannot be enumerated.
    // Throws VaultIndex::SQLiteVaultError on the first index failure.
    int reindex(const QString& vaultFolder);
    // The number of notes the last reindex removed.
    int removedCount() const { return removed_; }

    // Writes one note in one transaction; returns its id.
    std::int64_t indexNote(const QString& relPath, const QString& text, const std::optional<NoteRow>& stored,
                           double mtime);
    // Resolves every wikilink of the vault against the notes' titles, file names and paths.
    void resolveLinks();
    // The one wikilink rule: each note's title, file name and path without extension, lower case,
    // mapped to its id; over notes in title order a later note (and, within a note, the path) wins a
    // shared key. The vault model answers a clicked link with the same map.
    static QHash<QString, std::int64_t> linkKeys(const QList<NoteRow>& notesByTitle);

    // `stop`, when set meanwhile, cuts the parse short (the caller then drops the result).
    static NoteContent parseNote(const ReferenceParser& parser, const QString& relPath, const QString& text,
                                 const std::atomic<bool>* stop = nullptr);
    // The title rule; a conflict copy's title is its note's, marked as a dated copy.
    static QString noteTitle(const QString& text, const QString& relPath);
    static QStringList noteTags(const QString& text);
    static QString contentHash(const QString& text);
    static const QRegularExpression& tagRegex();

    // The file's text when it is valid UTF-8 (a byte-order mark is kept as text), else none.
    static std::optional<QString> readUTF8(const QString& path);
    // The note `name` of the folder open at `folderFD`, opened without following a link, at most
    // `maxBytes` of it (cut at a whole character); none when it is no regular file or not UTF-8.
    static std::optional<QString> readNoteAt(int folderFD, const QByteArray& name, qint64 maxBytes);
    // The text of a file reached through a link, only when the opened file lies inside `root`.
    static std::optional<QString> readNoteInside(const QString& root, const QString& path, qint64 maxBytes);

private:
    static QString ordinaryTitle(const QString& text, const QString& relPath);
    void walk(const QString& root, int parentFD, const QByteArray& name, const QString& folder,
              const QString& relFolder, int depth);
    void visit(const QString& root, int folderFD, const QByteArray& name, const QString& folder,
               const QString& relPath, bool isLink);
    void resolveLinksOf(const QList<NoteRow>& notes);
    void resolve(const QHash<QString, std::int64_t>& byKey, const std::optional<QList<std::int64_t>>& only);
    void deleteNote(std::int64_t id);
    void unitWritten();
    bool stopRequested() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }
    struct Stopped {};  // leaves the walk when a stop was asked for in the middle of a note

    static constexpr int batchSize = 500;

    VaultIndex& index_;
    ReferenceParser parser_;
    const std::atomic<bool>* cancel_ = nullptr;
    bool cancelled_ = false;
    // Every note path of this pass: its stored row (read once at the start of the pass; this pass
    // is the index's only writer) and whether the folder still has it.
    struct Known {
        std::optional<NoteRow> row;
        bool seen = false;
    };
    QHash<QString, Known> known_;
    int indexed_ = 0;
    int removed_ = 0;
    int unitsInBatch_ = 0;
    bool keysChanged_ = false;        // a note appeared or changed its title in this pass
    QList<std::int64_t> indexedIDs_;  // the notes (re)indexed in this pass
};

}  // namespace VaultKit
