#include "VaultKit/VaultIndex.h"
#include "VaultKit/Logging.h"
#include "corpus/VerseID.h"
#include "corpus/WriteAheadLog.h"

#include <QRegularExpression>
#include <QSet>

namespace VaultKit {
namespace {

NoteRow noteRow(const VaultIndex::Row& r) { return {r.int64(0), r.text(1), r.text(2), r.real(3)}; }

// The last connection to close would otherwise copy the whole write-ahead log back into the file
// and sync it, which held the quit up for seconds after a long pass. The log is replayed at the
// next open, so nothing is lost; each pass checkpoints at its end to keep it short.
void keepLogAtClose(const corpus::SQLiteDB& db) { corpus::wal::keepAtClose(db); }

}  // namespace

size_t qHash(const NoteRow& row, size_t seed) {
    return qHashMulti(seed, row.id, row.relPath, row.title, row.mtime);
}
size_t qHash(const NoteRefRow& row, size_t seed) {
    return qHashMulti(seed, row.noteID, row.verseStart, row.verseEnd, row.kind);
}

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
           // The few references that run across a chapter boundary, for the ranges that reach
           // into a chapter from before it.
           "CREATE INDEX IF NOT EXISTS note_refs_spanning ON note_refs(verse_end, verse_start)\n"
           "    WHERE verse_start / 1000 <> verse_end / 1000;\n"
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

VaultIndex::VaultIndex(const QString& path)
    : db_(corpus::SQLiteDB::openWritable(path, QStringLiteral("VaultIndex"))) {
    keepLogAtClose(*db_);
    // The index is rebuilt from the notes: in WAL mode a commit need not wait for the disk.
    // A crash can lose the last commits only, and their notes' old times make the next pass
    // index them again. Set first, so that making the tables (on the window's thread, when a
    // vault is opened) does not wait for the disk either.
    exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    exec(schema());
    backfillCheck();
}

std::unique_ptr<VaultIndex> VaultIndex::openForReading(const QString& path) {
    std::unique_ptr<VaultIndex> index(new VaultIndex(std::make_shared<corpus::SQLiteDB>(
        path, corpus::SQLiteDB::OpenReadWrite, QStringLiteral("VaultIndex"))));
    keepLogAtClose(index->connection());
    index->exec(QStringLiteral("PRAGMA query_only = ON"));
    return index;
}

VaultIndex::~VaultIndex() = default;

void VaultIndex::exec(const QString& script) { db_->execScript(script); }

std::int64_t VaultIndex::run(const QString& sql, const QList<Value>& params) {
    db_->exec(sql, params);
    return db_->lastInsertRowID();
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
    corpus::SQLiteDB::Transaction unit(*db_, corpus::SQLiteDB::Transaction::Mode::Immediate);
    body();
    unit.commit();
}

bool VaultIndex::inBatch() const { return db_->inTransaction(); }

void VaultIndex::beginBatch() {
    if (!inBatch()) batch_.emplace(*db_, corpus::SQLiteDB::Transaction::Mode::Immediate);
}

void VaultIndex::commitBatch() {
    if (!inBatch()) {
        batch_.reset();  // SQLite already ended it on its own
        return;
    }
    try {
        if (batch_)
            batch_->commit();
        else
            db_->exec(QStringLiteral("COMMIT"));  // a transaction begun through run()
    } catch (...) {
        rollbackBatch();
        throw;
    }
    batch_.reset();
}

void VaultIndex::rollbackBatch() {
    batch_.reset();
    db_->rollback();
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
    } catch (const SQLiteVaultError& e) {
        qCWarning(vaultLog) << "tag backfill check failed:" << e.what();
        // The open succeeds regardless; at worst notes keep their tags missing until they change.
    }
}

QString VaultIndex::matchExpression(const QString& text) {
    QString escaped = text;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + QStringLiteral("\"*");
}

QList<NoteRangeHit> VaultIndex::notesInRange(std::int64_t start, std::int64_t end) {
    // A reference meets [start, end] when it begins in start's chapter up to end and ends at or
    // after start, or when it begins before that chapter and reaches start, which only a reference
    // across a chapter boundary does. Both parts read a narrow stretch of an index, where one
    // "begins at or before end" condition would read every reference of the books before.
    const std::int64_t chapterStart = start - corpus::VerseID::verse(start);
    return rows<NoteRangeHit>(
        QStringLiteral("SELECT n.id, n.rel_path, n.title, n.mtime, r.verse_start, r.verse_end, r.kind\n"
                       "FROM (SELECT note_id, verse_start, verse_end, kind\n"
                       "      FROM note_refs INDEXED BY note_refs_range\n"
                       "      WHERE verse_start BETWEEN ?3 AND ?2 AND verse_end >= ?1\n"
                       // UNION: an index written before references were stored once lists each once.
                       "      UNION\n"
                       "      SELECT note_id, verse_start, verse_end, kind\n"
                       "      FROM note_refs INDEXED BY note_refs_spanning\n"
                       "      WHERE verse_start / 1000 <> verse_end / 1000 AND verse_end >= ?1\n"
                       "        AND verse_start < ?3) r\n"
                       "JOIN notes n ON n.id = r.note_id\n"
                       "ORDER BY r.verse_start, n.title"),
        {qint64(start), qint64(end), qint64(chapterStart)}, [](const Row& r) {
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
                               {matchExpression(query), qint64(limit)}, [](const Row& r) {
                                   QString excerpt = r.text(4);
                                   excerpt.replace(u'\n', u' ');
                                   return NoteSearchHit{noteRow(r), excerpt};
                               });
}

QList<NoteSearchHit> VaultIndex::mentions(const QString& phrase, int limit) {
    QString escaped = phrase;
    escaped.replace(u'"', QStringLiteral("\"\""));
    QSet<std::int64_t> seen;
    QList<NoteSearchHit> hits;
    const auto found =
        rows<std::pair<NoteRow, QString>>(QStringLiteral("SELECT n.id, n.rel_path, n.title, n.mtime, f.body\n"
                                                         "FROM notes_fts f JOIN notes n ON n.id = f.rowid\n"
                                                         "WHERE notes_fts MATCH ? ORDER BY rank LIMIT ?"),
                                          {QStringLiteral("body : \"") + escaped + u'"', qint64(limit)},
                                          [](const Row& r) { return std::pair(noteRow(r), r.text(4)); });
    for (const auto& [note, body] : found)
        if (!seen.contains(note.id)) {
            seen.insert(note.id);
            hits.append({note, mentionExcerpt(body, phrase)});
        }
    return hits;
}

QString VaultIndex::mentionExcerpt(const QString& text, const QString& phrase, int length) {
    static const QRegularExpression frontMatter(
        QStringLiteral("\\A---\\n.*?^---[ \\t]*(\\n|\\z)"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::MultilineOption);
    static const QRegularExpression nonWord(QStringLiteral("\\W+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const auto matter = frontMatter.match(text);
    qsizetype start = matter.hasMatch() ? matter.capturedEnd() : 0;
    QStringList words = phrase.split(nonWord, Qt::SkipEmptyParts);
    for (QString& word : words) word = QRegularExpression::escape(word);
    if (!words.isEmpty()) {
        const QRegularExpression written(
            QStringLiteral("(?<!\\w)") + words.join(QStringLiteral("\\W+")) + QStringLiteral("(?!\\w)"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        if (const auto at = written.match(text, start); at.hasMatch()) start = at.capturedStart();
    }
    while (start < text.size() && text[start].isSpace()) ++start;
    QString excerpt = text.mid(start, length + 1).simplified();
    if (text.size() - start > length) {
        excerpt.truncate(length);
        excerpt = excerpt.trimmed() + QChar(0x2026);
    }
    return excerpt;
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
