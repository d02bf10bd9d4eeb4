#include "corpus/LibraryStore.h"

#include "corpus/ResearchQuery.h"
#include "corpus/ResearchQueryRanking.h"

namespace corpus {
namespace {

// The hits bm25 ranks best that are ranked again by the question's phrases.
constexpr std::int64_t rankedCandidates = 60;

LibrarySection sectionRow(const SQLiteDB::Statement& s) {
    return LibrarySection{s.int64(0), s.text(1), s.int64(2), s.text(3), s.text(4), s.text(5)};
}

std::optional<LibrarySection> first(const QList<LibrarySection>& rows) {
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

}  // namespace

LibraryStore::LibraryStore(const QString& path) : db_(SQLiteDB::open(path, SQLiteDB::OpenReadOnly)) {
    works_ = db_->query<LibraryWork>("SELECT id, title, author, year FROM works ORDER BY sort", {},
                                     [](const SQLiteDB::Statement& s) {
                                         return LibraryWork{s.text(0), s.text(1), s.text(2), s.text(3)};
                                     });
}

QList<LibrarySection> LibraryStore::contents(const QString& work) const {
    // The text column is left empty so a long work's text is not loaded for its contents.
    return db_->query<LibrarySection>(
        "SELECT id, work, ord, book_label, title, '' FROM sections\n"
        "WHERE work = ? ORDER BY ord",
        {work}, sectionRow);
}

std::optional<LibrarySection> LibraryStore::section(const QString& work, std::int64_t ord) const {
    return first(
        db_->query<LibrarySection>("SELECT id, work, ord, book_label, title, text FROM sections\n"
                                   "WHERE work = ? AND ord = ?",
                                   {work, ord}, sectionRow));
}

std::optional<LibrarySection> LibraryStore::sectionByID(std::int64_t id) const {
    return first(db_->query<LibrarySection>(
        "SELECT id, work, ord, book_label, title, text FROM sections WHERE id = ?", {id}, sectionRow));
}

QList<LibrarySection> LibraryStore::search(const QString& question, const std::optional<QString>& work,
                                           std::int64_t limit) const {
    const auto match = ResearchQuery::ftsMatch(question);
    if (!match) return {};
    QList<SQLParam> params{*match};
    if (work) params.append(*work);
    ResearchQueryRanking ranking(question);
    if (ranking.keywords().size() < 2) {
        // Nothing to rank again: bm25's order, the snippets cut in the same pass.
        params.append(limit);
        return db_->query<LibrarySection>(
            QStringLiteral("SELECT s.id, s.work, s.ord, s.book_label, s.title,\n"
                           "       snippet(sections_fts, 1, '', '', '…', 20)\n"
                           "FROM sections_fts f JOIN sections s ON s.id = f.rowid\n"
                           "WHERE sections_fts MATCH ? ") +
                (work ? "AND s.work = ? " : "") + "ORDER BY rank LIMIT ?",
            params, sectionRow);
    }
    // bm25's best, ranked again: a section holding the question's words in order first ("still
    // waters": Psalm 23's section, not the sections that say "still" and "waters" most often).
    params.append(std::max(limit, rankedCandidates));
    const QList<std::pair<std::int64_t, double>> found = db_->query<std::pair<std::int64_t, double>>(
        QStringLiteral("SELECT s.id, bm25(sections_fts)\n"
                       "FROM sections_fts f JOIN sections s ON s.id = f.rowid\n"
                       "WHERE sections_fts MATCH ? ") +
            (work ? "AND s.work = ? " : "") + "ORDER BY rank LIMIT ?",
        params, [](const SQLiteDB::Statement& s) {
            return std::pair{s.int64(0), s.doubleValue(1)};
        });
    QList<std::int64_t> chosen;
    if (found.size() < 2) {
        for (const auto& [id, bm25] : found.mid(0, limit)) chosen.append(id);
    } else {
        const auto count = [&](const QString& expression) {
            const auto rows = db_->query<std::int64_t>(
                "SELECT count(*) FROM sections_fts WHERE sections_fts MATCH ?", {expression},
                [](const SQLiteDB::Statement& s) { return s.int64(0); });
            return rows.isEmpty() ? std::int64_t(0) : rows.first();
        };
        const auto sections = db_->query<std::int64_t>(
            "SELECT count(*) FROM sections", {}, [](const SQLiteDB::Statement& s) { return s.int64(0); });
        ranking.weighKeywords(count, sections.isEmpty() ? 0 : sections.first());
        QHash<std::int64_t, double> bonus;
        for (const ResearchQueryRanking::Phrase& phrase : ranking.phrases()) {
            for (std::int64_t id : db_->query<std::int64_t>(
                     "SELECT rowid FROM sections_fts WHERE sections_fts MATCH ?", {phrase.match},
                     [](const SQLiteDB::Statement& s) { return s.int64(0); }))
                if (!bonus.contains(id)) bonus.insert(id, phrase.bonus);  // longest first: the best
        }
        QList<ResearchQueryRanking::Hit> hits;
        for (const auto& [id, bm25] : found) hits.append({id, bm25, {}, 0, bonus.value(id)});
        for (const ResearchQueryRanking::Hit& hit : ranking.ranked(hits)) {
            if (chosen.size() >= limit) break;
            chosen.append(hit.id);
        }
    }
    if (chosen.isEmpty()) return {};
    // The snippets of the chosen sections only: cutting one from a long section is the costly part.
    // "+f.rowid" keeps the ids a filter on one pass over the matches: handed to the full-text table
    // as a rowid lookup, each id would run the whole expression again (its prefix terms expanded
    // once per id).
    QStringList marks;
    QList<SQLParam> chosenParams{*match};
    for (std::int64_t id : chosen) {
        marks.append(QStringLiteral("?"));
        chosenParams.append(id);
    }
    const QList<LibrarySection> rows = db_->query<LibrarySection>(
        "SELECT s.id, s.work, s.ord, s.book_label, s.title,\n"
        "       snippet(sections_fts, 1, '', '', '…', 20)\n"
        "FROM sections_fts f JOIN sections s ON s.id = f.rowid\n"
        "WHERE sections_fts MATCH ? AND +f.rowid IN (" +
            marks.join(',') + ")",
        chosenParams, sectionRow);
    QHash<std::int64_t, LibrarySection> byID;
    for (const LibrarySection& row : rows) byID.insert(row.id, row);
    QList<LibrarySection> out;
    for (std::int64_t id : chosen)
        if (byID.contains(id)) out.append(byID.value(id));
    return out;
}

}  // namespace corpus
