#include "corpus/KJVStore.h"

#include "corpus/ResearchQuery.h"
#include "corpus/VerseID.h"

#include <QStringList>

namespace corpus {
namespace {

Verse verseRow(const SQLiteDB::Statement& s) {
    return Verse{s.int64(0), s.int64(1), s.int64(2), s.int64(3), s.text(4)};
}

const char* const kSearchSQL =
    "SELECT v.id, v.book, v.chapter, v.verse, v.text\n"
    "FROM verses_fts f JOIN verses v ON v.id = f.rowid\n"
    "WHERE verses_fts MATCH ? ORDER BY rank LIMIT ?";

}  // namespace

KJVStore::KJVStore(const QString& path) : db_(SQLiteDB::open(path, SQLiteDB::OpenReadOnly)) {
    canon_ = Canon::read(*db_);
    hasPsalmTitles_ = !db_->query<std::int64_t>(
                              "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'psalm_titles'",
                              {}, [](const SQLiteDB::Statement& s) { return s.int64(0); })
                           .isEmpty();
}

std::optional<Book> KJVStore::bookNamed(const QString& name) const {
    if (const Book* b = canon_.bookNamed(name)) return *b;
    return std::nullopt;
}

std::optional<Book> KJVStore::book(std::int64_t num) const {
    if (const Book* b = canon_.book(num)) return *b;
    return std::nullopt;
}

QList<Verse> KJVStore::chapter(std::int64_t book, std::int64_t chapter) const {
    return db_->query<Verse>(
        "SELECT id, book, chapter, verse, text FROM verses\n"
        "WHERE book = ? AND chapter = ? ORDER BY verse",
        {book, chapter}, verseRow);
}

std::int64_t KJVStore::verseCount(std::int64_t book, std::int64_t chapter) const {
    const auto rows =
        db_->query<std::int64_t>("SELECT count(*) FROM verses WHERE book = ? AND chapter = ?",
                                 {book, chapter}, [](const SQLiteDB::Statement& s) { return s.int64(0); });
    return rows.isEmpty() ? 0 : rows.first();
}

QList<Verse> KJVStore::versesInRange(std::int64_t from, std::int64_t to) const {
    return db_->query<Verse>(
        "SELECT id, book, chapter, verse, text FROM verses\n"
        "WHERE id BETWEEN ? AND ? ORDER BY id",
        {from, to}, verseRow);
}

QList<Verse> KJVStore::versesByID(const QList<std::int64_t>& ids) const {
    if (ids.isEmpty()) return {};
    QStringList marks;
    QList<SQLParam> params;
    marks.reserve(ids.size());
    params.reserve(ids.size());
    for (std::int64_t id : ids) {
        marks.append("?");
        params.append(id);
    }
    const auto rows = db_->query<Verse>(
        "SELECT id, book, chapter, verse, text FROM verses WHERE id IN (" + marks.join(",") + ")", params,
        verseRow);
    QHash<std::int64_t, Verse> byID;
    byID.reserve(rows.size());
    for (const Verse& v : rows) byID.insert(v.id, v);
    QList<Verse> out;
    out.reserve(ids.size());
    for (std::int64_t id : ids) {
        if (auto it = byID.find(id); it != byID.end()) out.append(*it);
    }
    return out;
}

QMap<std::int64_t, QList<RedSpan>> KJVStore::redLetterSpans(std::int64_t book, std::int64_t chapter) const {
    const auto [low, high] = VerseID::chapterRange(book, chapter);
    struct Row {
        std::int64_t verseID, start, length;
    };
    const auto rows = db_->query<Row>(
        "SELECT verse_id, start, length FROM red_spans\n"
        "WHERE verse_id BETWEEN ? AND ? ORDER BY verse_id, start",
        {low, high}, [](const SQLiteDB::Statement& s) {
            return Row{s.int64(0), s.int64(1), s.int64(2)};
        });
    QMap<std::int64_t, QList<RedSpan>> spans;
    for (const Row& r : rows) spans[VerseID::verse(r.verseID)].append(RedSpan{r.start, r.length});
    return spans;
}

QMap<std::int64_t, QString> KJVStore::psalmTitles(std::int64_t book, std::int64_t chapter) const {
    QMap<std::int64_t, QString> titles;
    if (!hasPsalmTitles_) return titles;
    const auto [low, high] = VerseID::chapterRange(book, chapter);
    const auto rows = db_->query<std::pair<std::int64_t, QString>>(
        "SELECT verse_id, text FROM psalm_titles WHERE verse_id BETWEEN ? AND ? ORDER BY verse_id",
        {low, high}, [](const SQLiteDB::Statement& s) {
            return std::pair{s.int64(0), s.text(1)};
        });
    for (const auto& [id, text] : rows) titles.insert(VerseID::verse(id), text);
    return titles;
}

QList<Verse> KJVStore::search(const QString& question, std::int64_t limit) const {
    const auto match = ResearchQuery::ftsMatch(question);
    if (!match) return {};
    return searchMatch(*match, limit);
}

QList<Verse> KJVStore::searchMatch(const QString& match, std::int64_t limit) const {
    return db_->query<Verse>(kSearchSQL, {match, limit}, verseRow);
}

}  // namespace corpus
