/*
 * Reads verses, red-letter spans and psalm titles by chapter, range or id, and ranks verses
 * against a question. Opening loads the book table and notes whether psalm titles exist, and later
 * calls rely on both. A search turns the question into full-text expressions, weighs each keyword
 * by how many verses hold it, gathers candidates from several queries, drops duplicates and lets
 * ResearchQueryRanking put them in order. The verse total needed for that weighing is counted once
 * and shared by later searches.
 */
#include "corpus/KJVStore.h"

#include "corpus/Canon.h"
#include "corpus/ResearchQuery.h"
#include "corpus/ResearchQueryRanking.h"
#include "corpus/VerseID.h"

#include <QStringList>

namespace corpus {
namespace {

// Reads columns 0 to 4, so each query using it must select id, book, chapter, verse and text
// first, in that order.
Verse verseRow(const SQLiteDB::Statement& s) {
    return Verse{s.int64(0), s.int64(1), s.int64(2), s.int64(3), s.text(4)};
}

// FTS5's rank is bm25 by default, where a smaller number is a better match, so ascending order
// puts the best first.
const char* const kSearchSQL =
    "SELECT v.id, v.book, v.chapter, v.verse, v.text\n"
    "FROM verses_fts f JOIN verses v ON v.id = f.rowid\n"
    "WHERE verses_fts MATCH ? ORDER BY rank LIMIT ?";

// The hits ranked again: bm25's best, and the best of each book the question names.
constexpr std::int64_t rankedCandidates = 100;
// Applies to each named book separately, so two named books can add up to 100 rows.
constexpr std::int64_t namedBookCandidates = 50;

const char* const kRankedSearchSQL =
    "SELECT v.id, v.book, v.chapter, v.verse, v.text, bm25(verses_fts)\n"
    "FROM verses_fts f JOIN verses v ON v.id = f.rowid\n"
    "WHERE verses_fts MATCH ? ORDER BY rank LIMIT ?";
// The book filter acts before LIMIT, so these are the best hits inside the book, not the book's
// share of the best hits overall.
const char* const kBookSearchSQL =
    "SELECT v.id, v.book, v.chapter, v.verse, v.text, bm25(verses_fts)\n"
    "FROM verses_fts f JOIN verses v ON v.id = f.rowid\n"
    "WHERE verses_fts MATCH ? AND v.book = ? ORDER BY rank LIMIT ?";

// Books whose names are also ordinary words, which a question uses in their ordinary sense ("my job",
// "the mark of the beast", "numbers").
bool isOrdinaryWord(const QString& keyword) {
    // The comparison is exact and the entries are lower-case, so a keyword must arrive lower-cased
    // to be recognised.
    static const QStringList words = {"job",   "mark",       "acts",         "numbers", "judges",
                                      "kings", "revelation", "lamentations", "exodus",  "genesis"};
    return words.contains(keyword);
}

// A verse with the bm25 value of the query that found it. The value depends on the expression, so
// values from different queries are not on one scale.
struct ScoredVerse {
    Verse verse;
    double bm25 = 0;
};

ScoredVerse scoredRow(const SQLiteDB::Statement& s) { return {verseRow(s), s.doubleValue(5)}; }

}  // namespace

KJVStore::KJVStore(const QString& path) : db_(SQLiteDB::open(path, SQLiteDB::OpenReadOnly)) {
    canon_ = Canon::read(*db_);
    // Remembered so that psalmTitles() does not select from a table that may be absent.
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
    // count(*) gives one row even when nothing matches, so an unknown chapter yields 0.
    const auto rows =
        db_->query<std::int64_t>("SELECT count(*) FROM verses WHERE book = ? AND chapter = ?",
                                 {book, chapter}, [](const SQLiteDB::Statement& s) { return s.int64(0); });
    return rows.isEmpty() ? 0 : rows.first();
}

QList<Verse> KJVStore::versesInRange(std::int64_t from, std::int64_t to) const {
    // BETWEEN includes both ends; a `from` greater than `to` gives an empty list.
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
    // IN returns rows in no promised order and a repeated id once, so the rows are indexed and the
    // caller's list is walked again. For ids 5, 3, 5 with 3 unknown, the result is verse 5 twice.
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
    // The key is the verse number within the chapter, not the full id. Rows arrive sorted by
    // start, so appending keeps each list ascending; verses without spans get no key.
    for (const Row& r : rows) spans[VerseID::verse(r.verseID)].append(RedSpan{r.start, r.length});
    return spans;
}

QMap<std::int64_t, QString> KJVStore::psalmTitles(std::int64_t book, std::int64_t chapter) const {
    QMap<std::int64_t, QString> titles;
    // Only the Psalter has titles: any other chapter is answered without a statement.
    if (!hasPsalmTitles_ || !Canon::isPsalter(book)) return titles;
    const auto [low, high] = VerseID::chapterRange(book, chapter);
    const auto rows = db_->query<std::pair<std::int64_t, QString>>(
        "SELECT verse_id, text FROM psalm_titles WHERE verse_id BETWEEN ? AND ? ORDER BY verse_id",
        {low, high}, [](const SQLiteDB::Statement& s) {
            return std::pair{s.int64(0), s.text(1)};
        });
    for (const auto& [id, text] : rows) titles.insert(VerseID::verse(id), text);
    return titles;
}

// Best first: each of the question's keywords weighs its rarity once, whichever of its forms a verse
// uses; a verse that holds the question's words in order and a verse of a book the question names
// are raised (ResearchQueryRanking). A keyword the text never uses is searched by its stem.
QList<Verse> KJVStore::search(const QString& question, std::int64_t limit,
                              ResearchQueryRanking* weighed) const {
    auto match = ResearchQuery::ftsMatch(question);
    // `weighed` is left untouched on this return and on the one for a question without keywords.
    if (!match) return {};
    ResearchQueryRanking ranking(question);
    const QStringList& keywords = ranking.keywords();
    // There is a match expression but no keyword to weigh, so bm25's order stands and `limit`
    // applies directly.
    if (keywords.isEmpty()) {
        QList<Verse> out;
        for (const ScoredVerse& hit : db_->query<ScoredVerse>(kRankedSearchSQL, {*match, limit}, scoredRow))
            out.append(hit.verse);
        return out;
    }

    const auto count = [&](const QString& keywordMatch) {
        const auto rows =
            db_->query<std::int64_t>("SELECT count(*) FROM verses_fts WHERE verses_fts MATCH ?",
                                     {keywordMatch}, [](const SQLiteDB::Statement& s) { return s.int64(0); });
        return rows.isEmpty() ? std::int64_t(0) : rows.first();
    };
    // Searches on other threads wait here until the count is done. If the query throws, the flag
    // stays unset and the next search counts again.
    std::call_once(verseCountOnce_, [&] {
        const auto verses = db_->query<std::int64_t>("SELECT count(*) FROM verses", {},
                                                     [](const SQLiteDB::Statement& s) { return s.int64(0); });
        verseCount_ = verses.isEmpty() ? 0 : verses.first();
    });
    const std::int64_t rows = verseCount_;
    QList<qsizetype> held;  // the keywords some verse holds
    for (qsizetype k = 0; k < keywords.size(); ++k) {
        std::int64_t holding = count(ranking.keywordMatch(k));
        if (holding == 0) {
            // What no stem finds matches nothing either way.
            for (const QString& stem : ResearchQuery::stems(keywords[k])) {
                // Replaces the keyword's forms, so keywordMatch(k) now yields the stem here and in
                // every expression built below. The first stem that some verse holds wins.
                ranking.setExactForms(k, {stem});
                holding = count(ranking.keywordMatch(k));
                if (holding > 0) break;
            }
        }
        // The weight needs both numbers: a keyword held by 10 verses is rarer than one held by
        // 1000 of the same total. This must follow the stem search, or the keyword would be
        // weighed with a count of 0.
        ranking.setDocumentFrequency(k, holding, rows);
        if (holding > 0) held.append(k);
    }
    // The copy is taken here, so the scoring mode and the named books set below do not reach the
    // caller's ranking.
    if (weighed) *weighed = ranking;
    const QStringList phrases = ResearchQuery::phrases(ResearchQuery::searched(question));
    // A quoted phrase is FTS5's to weigh: the keywords' own score leaves it out.
    ranking.setScoreByKeywords(phrases.isEmpty());
    QStringList terms;
    // FTS5 reads a double-quoted string as a phrase, and a quote inside it is written twice. The
    // loop copies each phrase because remove() and replace() change it in place.
    for (QString phrase : phrases) terms.append("\"" + phrase.remove(QChar(0)).replace("\"", "\"\"") + "\"");
    for (qsizetype k = 0; k < keywords.size(); ++k) terms.append(ranking.keywordMatch(k));
    // Built anew because stems may have replaced forms since the first expression. OR lets a verse
    // in with a single term; the ranking then sorts out the weak ones.
    match = terms.join(QStringLiteral(" OR "));

    QList<ScoredVerse> found =
        db_->query<ScoredVerse>(kRankedSearchSQL, {*match, std::max(limit, rankedCandidates)}, scoredRow);
    // The verses holding every keyword some verse holds join the candidates: bm25's first hundred
    // can be all verses repeating one common word.
    if (held.size() >= 2) {
        // Keywords that no verse holds are left out, since one of them would make the AND match
        // nothing. With a single held keyword there is nothing to combine.
        QStringList all;
        for (qsizetype k : held) all.append("(" + ranking.keywordMatch(k) + ")");
        found += db_->query<ScoredVerse>(kRankedSearchSQL,
                                         {all.join(QStringLiteral(" AND ")), rankedCandidates}, scoredRow);
    }
    // A keyword that names a book ("psalm", "proverbs", "john"): that book's verses holding the
    // other keywords join the candidates, and count as holding this one.
    for (qsizetype k = 0; k < keywords.size(); ++k) {
        if (isOrdinaryWord(keywords[k])) continue;
        const Book* named = canon_.bookNamed(keywords[k]);
        if (!named) named = canon_.bookNamed(keywords[k] + 's');  // "psalm", "proverb"
        if (!named) continue;
        // Set before the check for other keywords, so the ranking knows the book even when no
        // extra query follows.
        ranking.setNamedBook(k, named->num);
        QStringList others;
        for (qsizetype o = 0; o < keywords.size(); ++o)
            if (o != k) others.append(ranking.keywordMatch(o));
        // The book's name was the sole keyword, which leaves nothing to search for within the
        // book.
        if (others.isEmpty()) continue;
        found += db_->query<ScoredVerse>(
            kBookSearchSQL, {others.join(QStringLiteral(" OR ")), named->num, namedBookCandidates},
            scoredRow);
    }
    if (found.isEmpty()) return {};

    QList<ResearchQueryRanking::Hit> hits;
    QHash<std::int64_t, Verse> byID;
    for (const ScoredVerse& hit : found) {
        // The first occurrence wins, so a verse found by several queries keeps the bm25 value of
        // the earliest, the broad OR search when that found it.
        if (byID.contains(hit.verse.id)) continue;
        byID.insert(hit.verse.id, hit.verse);
        hits.append({hit.verse.id, hit.bm25, hit.verse.text, hit.verse.book});
    }
    QList<Verse> out;
    // The limit is applied after ranking because the pool can be far larger: with a limit of 20,
    // two held keywords and one named book, up to 100 + 100 + 50 rows precede the removal of
    // duplicates.
    for (const ResearchQueryRanking::Hit& hit : ranking.ranked(std::move(hits))) {
        if (out.size() >= limit) break;
        out.append(byID.value(hit.id));
    }
    return out;
}

// Bypasses keywords, stems and named books: the expression goes to FTS5 as given and its rank
// order is final.
QList<Verse> KJVStore::searchMatch(const QString& match, std::int64_t limit) const {
    return db_->query<Verse>(kSearchSQL, {match, limit}, verseRow);
}

}  // namespace corpus
