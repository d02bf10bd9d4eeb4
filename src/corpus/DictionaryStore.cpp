/*
 * Looks up, lists and searches dictionary articles in a read-only database. The constructor reads
 * the sources in their sort order and takes the resource id from the first one; names are later
 * answered from that list without a query. All article queries select five columns in the same
 * order and share one row reader, so what the body holds depends on the query: full text, an
 * opening cut or a snippet.
 */
#include "corpus/DictionaryStore.h"

#include "corpus/ResearchQuery.h"

namespace corpus {
namespace {

DictionaryEntry entryRow(const SQLiteDB::Statement& s) {
    return DictionaryEntry{s.int64(0), s.text(1), s.text(2), s.text(3), s.text(4)};
}

std::optional<DictionaryEntry> first(const QList<DictionaryEntry>& rows) {
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

}  // namespace

size_t qHash(const DictionarySource& s, size_t seed) noexcept {
    return qHashMulti(seed, s.id, s.name, s.shortName);
}

size_t qHash(const DictionaryEntry& e, size_t seed) noexcept {
    return qHashMulti(seed, e.id, e.source, e.slug, e.headword, e.body);
}

DictionaryStore::DictionaryStore(const QString& path)
    : db_(SQLiteDB::open(path, SQLiteDB::OpenReadOnly)), displayName_(QStringLiteral("Dictionary")) {
    sources_ = db_->query<DictionarySource>("SELECT id, name, short FROM sources ORDER BY sort", {},
                                            [](const SQLiteDB::Statement& s) {
                                                return DictionarySource{s.text(0), s.text(1), s.text(2)};
                                            });
    resourceID_ = sources_.isEmpty() ? QStringLiteral("dictionary") : sources_.first().id;
}

QString DictionaryStore::sourceName(const QString& sourceID) const {
    for (const DictionarySource& s : sources_)
        if (s.id == sourceID) return s.name;
    return QStringLiteral("Dictionary");
}

std::optional<DictionaryEntry> DictionaryStore::entry(const QString& slug,
                                                      const std::optional<QString>& source) const {
    if (source) {
        const auto rows = db_->query<DictionaryEntry>(
            "SELECT id, source, slug, headword, body FROM entries\n"
            "WHERE source = ? AND slug = ?",
            {*source, slug}, entryRow);
        if (!rows.isEmpty()) return rows.first();
    }
    // The comparison yields 1 for Easton and 0 for the rest, so descending order puts Easton
    // first; the order among the others is not fixed. The article may come from another source
    // than the one asked for, so callers should read its source field.
    return first(
        db_->query<DictionaryEntry>("SELECT id, source, slug, headword, body FROM entries\n"
                                    "WHERE slug = ? ORDER BY source = 'easton' DESC LIMIT 1",
                                    {slug}, entryRow));
}

QList<DictionaryEntry> DictionaryStore::browse(const QString& query, const QString& source,
                                               std::int64_t limit) const {
    // A query of "a%b" becomes the pattern "ab%". An empty query becomes "%" alone and lists the
    // source's headwords from the start, up to the limit.
    const QString pattern = QString(query).remove('%') + '%';
    return db_->query<DictionaryEntry>(
        "SELECT id, source, slug, headword, substr(body, 1, 160) FROM entries\n"
        "WHERE source = ? AND headword LIKE ? ORDER BY headword LIMIT ?",
        {source, pattern, limit}, entryRow);
}

QList<DictionaryEntry> DictionaryStore::search(const QString& question, std::int64_t limit) const {
    const auto match = ResearchQuery::ftsMatch(question);
    if (!match) return {};
    // The snippet, at most 18 tokens from the second indexed column, stands in the body's position
    // so that entryRow() fits unchanged. Index rowids must equal entry ids for the join to find
    // the right article.
    return db_->query<DictionaryEntry>(
        "SELECT e.id, e.source, e.slug, e.headword,\n"
        "       snippet(entries_fts, 1, '', '', '…', 18)\n"
        "FROM entries_fts f JOIN entries e ON e.id = f.rowid\n"
        "WHERE entries_fts MATCH ? ORDER BY rank LIMIT ?",
        {*match, limit}, entryRow);
}

}  // namespace corpus
