#pragma once
#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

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
    class SQLiteVaultError : public std::exception {
    public:
        explicit SQLiteVaultError(QString message)
            : message_(std::move(message)), what_(("VaultIndex: " + message_).toStdString()) {}
        const QString& message() const { return message_; }
        const char* what() const noexcept override { return what_.c_str(); }

    private:
        QString message_;
        std::string what_;
    };
    // The parent folder of the index file could not be created (the file system's own error).
    struct FolderError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // A bound parameter: an invalid QVariant is NULL; integers, doubles and texts bind; anything
    // else fails with "unsupported bind Optional<Any>".
    using Value = QVariant;

    // The row cursor handed to a row map; valid only during that call.
    class Row {
    public:
        explicit Row(sqlite3_stmt* stmt) : stmt_(stmt) {}
        QString text(int column) const;  // NULL → ""
        std::int64_t int64(int column) const;
        double real(int column) const;
        bool isNull(int column) const;
        int columnCount() const;

    private:
        sqlite3_stmt* stmt_;
    };

    // Opens (creating folder and file as needed), runs the schema and the tag backfill check.
    // Throws FolderError or SQLiteVaultError.
    explicit VaultIndex(const QString& path);
    ~VaultIndex();
    VaultIndex(const VaultIndex&) = delete;
    VaultIndex& operator=(const VaultIndex&) = delete;

    static const char* schema();

    void exec(const QString& script);
    // One statement stepped once to completion; returns the last inserted row id.
    std::int64_t run(const QString& sql, const QList<Value>& params = {});
    // Prepares, binds, steps while rows come, maps each. A step error ends the rows quietly.
    template <typename T, typename Map>
    QList<T> rows(const QString& sql, const QList<Value>& params, Map&& map) {
        QList<T> out;
        forEachRow(sql, params, [&](const Row& row) { out.append(map(row)); });
        return out;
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
    QList<TagCount> tagCounts();
    QList<NoteRow> notesWithTag(const QString& tag);
    QList<NoteRow> allNotes();

    // The FTS5 MATCH expression for the reader's text: one quoted phrase whose last word may be a
    // prefix, so no operator, column filter or parenthesis in the text acts as query syntax.
    static QString matchExpression(const QString& text);

    sqlite3* handle() const { return db_; }

private:
    void forEachRow(const QString& sql, const QList<Value>& params,
                    const std::function<void(const Row&)>& onRow);
    void bind(sqlite3_stmt* stmt, const QList<Value>& params);
    void backfillCheck();
    SQLiteVaultError lastError() const;
    sqlite3_stmt* acquire(const QString& sql);
    void release(const QString& sql, sqlite3_stmt* stmt);

    sqlite3* db_ = nullptr;
    // Prepared statements kept for reuse on this connection: an indexing pass runs the same dozen
    // statements tens of thousands of times. A statement in use is out of the cache.
    QHash<QString, sqlite3_stmt*> statements_;
};

}  // namespace VaultKit
