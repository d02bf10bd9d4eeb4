#include "VaultKit/VaultIndex.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace VaultKit {
namespace {

NoteRow noteRow(const VaultIndex::Row& r) { return {r.int64(0), r.text(1), r.text(2), r.real(3)}; }

}  // namespace

size_t qHash(const NoteRow& row, size_t seed) {
    return qHashMulti(seed, row.id, row.relPath, row.title, row.mtime);
}
size_t qHash(const NoteRefRow& row, size_t seed) {
    return qHashMulti(seed, row.noteID, row.verseStart, row.verseEnd, row.kind);
}

QString VaultIndex::Row::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!data) return {};
    return QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column));
}
std::int64_t VaultIndex::Row::int64(int column) const { return sqlite3_column_int64(stmt_, column); }
double VaultIndex::Row::real(int column) const { return sqlite3_column_double(stmt_, column); }
bool VaultIndex::Row::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
int VaultIndex::Row::columnCount() const { return sqlite3_column_count(stmt_); }

const char* VaultIndex::schema() {
    return "PRAGMA journal_mode = WAL;\n"
           "CREATE TABLE IF NOT EXISTS notes(\n"
           "    id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
           "    rel_path TEXT NOT NULL UNIQUE,\n"
           "    title TEXT NOT NULL,\n"
           "    mtime REAL NOT NULL,\n"
           "    hash TEXT NOT NULL\n"
           ");\n"
           "CREATE TABLE IF NOT EXISTS note_refs(\n"
           "    note_id INTEGER NOT NULL REFERENCES notes(id) ON DELETE CASCADE,\n"
           "    verse_start INTEGER NOT NULL,\n"
           "    verse_end INTEGER NOT NULL,\n"
           "    kind TEXT NOT NULL\n"
           ");\n"
           "CREATE INDEX IF NOT EXISTS note_refs_range ON note_refs(verse_start, verse_end);\n"
           "CREATE TABLE IF NOT EXISTS note_links(\n"
           "    from_note_id INTEGER NOT NULL REFERENCES notes(id) ON DELETE CASCADE,\n"
           "    to_target TEXT NOT NULL,\n"
           "    resolved_note_id INTEGER\n"
           ");\n"
           "CREATE VIRTUAL TABLE IF NOT EXISTS notes_fts USING fts5(title, body);\n"
           "CREATE TABLE IF NOT EXISTS note_tags(\n"
           "    note_id INTEGER NOT NULL REFERENCES notes(id) ON DELETE CASCADE,\n"
           "    tag TEXT NOT NULL\n"
           ");\n"
           "CREATE INDEX IF NOT EXISTS note_tags_tag ON note_tags(tag);\n"
           // Re-indexing or deleting one note looks up its rows by note; without these each of
           // those statements scans the whole table.
           "CREATE INDEX IF NOT EXISTS note_refs_note ON note_refs(note_id);\n"
           "CREATE INDEX IF NOT EXISTS note_links_from ON note_links(from_note_id);\n"
           "CREATE INDEX IF NOT EXISTS note_tags_note ON note_tags(note_id);";
}

VaultIndex::VaultIndex(const QString& path) {
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent)) throw FolderError(("could not create the folder " + parent).toStdString());
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        throw SQLiteVaultError(message);
    }
    db_ = db;
    try {
        exec(schema());
        // The index is rebuilt from the notes: in WAL mode a commit need not wait for the disk.
        // A crash can lose the last commits only, and their notes' old times make the next pass
        // index them again.
        exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
    backfillCheck();
}

VaultIndex::~VaultIndex() {
    for (sqlite3_stmt* stmt : std::as_const(statements_)) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

sqlite3_stmt* VaultIndex::acquire(const QString& sql) {
    if (sqlite3_stmt* cached = statements_.take(sql)) return cached;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(stmt);
        throw lastError();
    }
    if (!stmt) throw SQLiteVaultError(QStringLiteral("empty statement"));
    return stmt;
}

void VaultIndex::release(const QString& sql, sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (statements_.contains(sql))
        sqlite3_finalize(stmt);  // a nested use put one back first
    else
        statements_.insert(sql, stmt);
}

VaultIndex::SQLiteVaultError VaultIndex::lastError() const {
    return SQLiteVaultError(QString::fromUtf8(sqlite3_errmsg(db_)));
}

void VaultIndex::exec(const QString& script) {
    char* error = nullptr;
    if (sqlite3_exec(db_, script.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QStringLiteral("unknown");
        sqlite3_free(error);
        throw SQLiteVaultError(message);
    }
}

void VaultIndex::bind(sqlite3_stmt* stmt, const QList<Value>& params) {
    int position = 1;
    for (const Value& value : params) {
        switch (value.typeId()) {
            case QMetaType::UnknownType:
            case QMetaType::Nullptr:
                sqlite3_bind_null(stmt, position);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
                sqlite3_bind_int64(stmt, position, value.toLongLong());
                break;
            case QMetaType::Double:
                sqlite3_bind_double(stmt, position, value.toDouble());
                break;
            case QMetaType::QString: {
                const QByteArray utf8 = value.toString().toUtf8();
                sqlite3_bind_text(stmt, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
                break;
            }
            default:
                throw SQLiteVaultError(QStringLiteral("unsupported bind Optional<Any>"));
        }
        ++position;
    }
}

std::int64_t VaultIndex::run(const QString& sql, const QList<Value>& params) {
    sqlite3_stmt* stmt = acquire(sql);
    try {
        bind(stmt, params);
        if (sqlite3_step(stmt) != SQLITE_DONE) throw lastError();
    } catch (...) {
        release(sql, stmt);
        throw;
    }
    release(sql, stmt);
    return sqlite3_last_insert_rowid(db_);
}

void VaultIndex::forEachRow(const QString& sql, const QList<Value>& params,
                            const std::function<void(const Row&)>& onRow) {
    sqlite3_stmt* stmt = acquire(sql);
    try {
        bind(stmt, params);
        const Row row(stmt);
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) onRow(row);
        // A step that fails part-way must not pass for the end of the rows.
        if (rc != SQLITE_DONE) throw lastError();
    } catch (...) {
        release(sql, stmt);
        throw;
    }
    release(sql, stmt);
}

void VaultIndex::transaction(const std::function<void()>& body) {
    if (inBatch()) {
        // Within a batch the unit cannot be undone alone (a savepoint per unit would make the
        // full-text table flush on every one): a failure rolls the whole batch back.
        try {
            body();
        } catch (...) {
            rollbackBatch();
            throw;
        }
        return;
    }
    run(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        body();
        run(QStringLiteral("COMMIT"));
    } catch (...) {
        // SQLite may already have rolled back on its own (a full disk, for one).
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

bool VaultIndex::inBatch() const { return !sqlite3_get_autocommit(db_); }

void VaultIndex::beginBatch() {
    if (!inBatch()) run(QStringLiteral("BEGIN IMMEDIATE"));
}

void VaultIndex::commitBatch() {
    if (!inBatch()) return;
    try {
        run(QStringLiteral("COMMIT"));
    } catch (...) {
        rollbackBatch();
        throw;
    }
}

void VaultIndex::rollbackBatch() {
    if (inBatch()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void VaultIndex::backfillCheck() {
    // An index written before tags existed: make the next pass read every note again.
    try {
        auto count = [this](const char* sql) {
            const auto counts = rows<std::int64_t>(sql, {}, [](const Row& r) { return r.int64(0); });
            return counts.isEmpty() ? 0 : counts.first();
        };
        if (count("SELECT count(*) FROM note_tags") == 0 && count("SELECT count(*) FROM notes") > 0)
            run(QStringLiteral("UPDATE notes SET mtime = 0"));
    } catch (const SQLiteVaultError&) {
        // The open succeeds regardless; at worst notes keep their tags missing until they change.
    }
}

QString VaultIndex::matchExpression(const QString& text) {
    QString escaped = text;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + QStringLiteral("\"*");
}

QList<NoteRangeHit> VaultIndex::notesInRange(std::int64_t start, std::int64_t end) {
    return rows<NoteRangeHit>(
        QStringLiteral("SELECT n.id, n.rel_path, n.title, n.mtime,\n"
                       "       r.verse_start, r.verse_end, r.kind\n"
                       "FROM note_refs r JOIN notes n ON n.id = r.note_id\n"
                       "WHERE r.verse_start <= ? AND r.verse_end >= ?\n"
                       "ORDER BY r.verse_start, n.title"),
        {qint64(end), qint64(start)}, [](const Row& r) {
            return NoteRangeHit{noteRow(r), {r.int64(0), r.int64(4), r.int64(5), r.text(6)}};
        });
}

QList<Backlink> VaultIndex::backlinks(std::int64_t noteID) {
    return rows<Backlink>(QStringLiteral("SELECT n.id, n.rel_path, n.title, n.mtime, l.to_target\n"
                                         "FROM note_links l JOIN notes n ON n.id = l.from_note_id\n"
                                         "WHERE l.resolved_note_id = ?"),
                          {qint64(noteID)}, [](const Row& r) {
                              return Backlink{noteRow(r), r.text(4)};
                          });
}

QList<NoteRow> VaultIndex::linkingNotes(std::int64_t noteID) {
    return rows<NoteRow>(QStringLiteral("SELECT DISTINCT n.id, n.rel_path, n.title, n.mtime\n"
                                        "FROM note_links l JOIN notes n ON n.id = l.from_note_id\n"
                                        "WHERE l.resolved_note_id = ? ORDER BY n.title"),
                         {qint64(noteID)}, noteRow);
}

std::optional<NoteRow> VaultIndex::note(const QString& relPath) {
    const auto found =
        rows<NoteRow>(QStringLiteral("SELECT id, rel_path, title, mtime FROM notes WHERE rel_path = ?"),
                      {relPath}, noteRow);
    if (found.isEmpty()) return std::nullopt;
    return found.first();
}

QList<NoteSearchHit> VaultIndex::search(const QString& query, int limit) {
    return rows<NoteSearchHit>(QStringLiteral("SELECT n.id, n.rel_path, n.title, n.mtime,\n"
                                              "       snippet(notes_fts, 1, '', '', '…', 14)\n"
                                              "FROM notes_fts f JOIN notes n ON n.id = f.rowid\n"
                                              "WHERE notes_fts MATCH ? ORDER BY rank LIMIT ?"),
                               {matchExpression(query), limit}, [](const Row& r) {
                                   QString excerpt = r.text(4);
                                   excerpt.replace(u'\n', u' ');
                                   return NoteSearchHit{noteRow(r), excerpt};
                               });
}

QList<NoteRow> VaultIndex::searchNotes(const QString& query, int limit) {
    QList<NoteRow> notes;
    for (const NoteSearchHit& hit : search(query, limit)) notes.append(hit.note);
    return notes;
}

QList<TagCount> VaultIndex::tagCounts() {
    return rows<TagCount>(QStringLiteral("SELECT tag, count(*) FROM note_tags GROUP BY tag\n"
                                         "ORDER BY count(*) DESC, tag"),
                          {}, [](const Row& r) {
                              return TagCount{r.text(0), r.int64(1)};
                          });
}

QList<NoteRow> VaultIndex::notesWithTag(const QString& tag) {
    return rows<NoteRow>(QStringLiteral("SELECT n.id, n.rel_path, n.title, n.mtime FROM notes n\n"
                                        "JOIN note_tags t ON t.note_id = n.id WHERE t.tag = ?\n"
                                        "ORDER BY n.mtime DESC"),
                         {tag}, noteRow);
}

QList<NoteRow> VaultIndex::allNotes() {
    return rows<NoteRow>(QStringLiteral("SELECT id, rel_path, title, mtime FROM notes ORDER BY title"), {},
                         noteRow);
}

}  // namespace VaultKit
