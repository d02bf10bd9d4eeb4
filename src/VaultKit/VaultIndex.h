#pragma once
#include "corpus/SQLiteDB.h"

#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3;

namespace VaultKit {

struct NoteRow {
    std::int64_t id = 0;
    QString relPath;  // relative to the vault folder, "/" between components
    QString title;
    double mtime = 0;  // seconds since 1970
    bool operator==(const NoteRow&) const = default;
};
size_t qHash(const NoteRow& row, size_t seed = 0);

struct NoteRefRow {
    std::int64_t noteID = 0;
    std::int64_t verseStart = 0;
    std::int64_t verseEnd = 0;
    QString kind;
    bool operator==(const NoteRefRow&) const = default;
};
size_t qHash(const NoteRefRow& row, size_t seed = 0);

struct NoteRangeHit {
    NoteRow note;
    NoteRefRow ref;
    bool operator==(const NoteRangeHit&) const = default;
};
struct Backlink {
    NoteRow note;
    QString target;
    bool operator==(const Backlink&) const = default;
};
struct NoteSearchHit {
    NoteRow note;
    QString excerpt;
    bool operator==(const NoteSearchHit&) const = default;
};
struct TagCount {
    QString tag;
    std::int64_t count = 0;
    bool operator==(const TagCount&) const = default;
};

// The vault index "vault-index.sqlite": notes, their references, wikilinks, tags and full text.
// One connection per object, used by one thread; the file is in WAL mode so the views' connection
// reads while the indexing pass's connection writes.
class VaultIndex {
public:
    // The index's failures are the SQLite layer's errors, described as "VaultIndex: <message>".
    using SQLiteVaultError = corpus::SQLiteError;
    // The parent folder of the index file could not be created (the file system's own error).
    using FolderError = corpus::FileSystemError;
    // A bound parameter, under the SQLite layer's one bind policy (NULL through std::nullopt).
    using Value = corpus::SQLParam;

    // The row cursor handed to a row map; valid only during that call. Its text is the whole
    // stored value: a note's title or path is never cut at an embedded NUL.
    class Row : public corpus::SQLiteDB::Statement {
    public:
        using Statement::Statement;
        QString text(int column) const { return wholeText(column); }  // NULL → ""
        double real(int column) const { return doubleValue(column); }
    };

    // Opens (creating folder and file as needed), runs the schema and the tag backfill check.
    // Throws FolderError or SQLiteVaultError.
    explicit VaultIndex(const QString& path);
    // A connection that only asks, to an index that another connection keeps: no schema, no
    // backfill, and every write refused. Throws SQLiteVaultError (also when there is no file yet).
    static std::unique_ptr<VaultIndex> openForReading(const QString& path);
    ~VaultIndex();
    VaultIndex(const VaultIndex&) = delete;
    VaultIndex& operator=(const VaultIndex&) = delete;

    static const char* schema();

    void exec(const QString& script);
    // One statement run to completion; returns the last inserted row id.
    std::int64_t run(const QString& sql, const QList<Value>& params = {});
    // Prepares, binds, steps while rows come, maps each. A failing step is an error, not the end.
    template <typename T, typename Map>
    QList<T> rows(const QString& sql, const QList<Value>& params, Map&& map) {
        return db_->query<T>(sql, params,
                             [&](const corpus::SQLiteDB::Statement& s) { return map(Row(s.handle())); });
    }
    // Runs `body` atomically: all of its statements take effect together or none does. Inside a
    // batch a failure rolls the whole batch back.
    void transaction(const std::function<void()>& body);
    // A batch groups many atomic units into one commit (one disk write instead of one per note).
    // Nothing of it is visible to other connections before commitBatch; it is kept whole or lost
    // whole.
    void beginBatch();
    void commitBatch();    // throws SQLiteVaultError; the batch is rolled back then
    void rollbackBatch();  // never throws
    bool inBatch() const;

    QList<NoteRangeHit> notesInRange(std::int64_t start, std::int64_t end);
    QList<Backlink> backlinks(std::int64_t noteID);
    QList<NoteRow> linkingNotes(std::int64_t noteID);
    std::optional<NoteRow> note(const QString& relPath);
    QList<NoteSearchHit> search(const QString& query, int limit);
    QList<NoteRow> searchNotes(const QString& query, int limit);
    // The notes whose text (not the title the index keeps beside it) holds `phrase` word for word,
    // one row per note, best first, each with mentionExcerpt of its text.
    QList<NoteSearchHit> mentions(const QString& phrase, int limit);
    // About `length` characters of `text` from the first place, after any front matter, where
    // `phrase` is written (case and the blanks or punctuation between its words aside); line breaks
    // read as blanks, "…" where it is cut. Without such a place, the start of the text after the
    // front matter.
    static QString mentionExcerpt(const QString& text, const QString& phrase, int length = 120);
    QList<TagCount> tagCounts();
    QList<NoteRow> notesWithTag(const QString& tag);
    QList<NoteRow> allNotes();

    // The FTS5 MATCH expression for the reader's text: one quoted phrase whose last word may be a
    // prefix, so no operator, column filter or parenthesis in the text acts as query syntax.
    static QString matchExpression(const QString& text);

    sqlite3* handle() const { return db_->handle(); }
    const corpus::SQLiteDB& connection() const { return *db_; }

private:
    explicit VaultIndex(std::shared_ptr<corpus::SQLiteDB> db) : db_(std::move(db)) {}
    void backfillCheck();

    std::shared_ptr<corpus::SQLiteDB> db_;
    std::optional<corpus::SQLiteDB::Transaction> batch_;
};

}  // namespace VaultKit
