/*
 * Answers lexicon and tagging lookups with bound-parameter SQL over one read-only connection,
 * which the constructor opens; small row functions turn result columns into values by position. A
 * typed query is trimmed, then tried as a bare number, as a letter with a number, and last as full
 * text. Book and chapter filters become closed ranges of verse identifiers, so the SQL needs only
 * a BETWEEN on verse_id.
 */
#include "corpus/StrongsStore.h"

#include "corpus/ResearchQuery.h"
#include "corpus/StrictInteger.h"
#include "corpus/VerseID.h"

namespace corpus {
namespace {

using Row = SQLiteDB::Statement;

// Reads by position: both queries that use it, in entry and in search, must select id, lemma,
// translit, pronounce, definition, pos and language in this order.
StrongsEntry entryRow(const Row& s) {
    return StrongsEntry{s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6)};
}

QString textColumn(const Row& s) { return s.text(0); }

// The tab is tested by itself because Unicode classes it as a control character, not as a space
// separator.
bool isQueryBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

// The closed range of one book's verse identifiers, computed with overflow checking.
std::pair<std::int64_t, std::int64_t> bookRange(std::int64_t book) {
    // Book 43 gives 43000000 to 43999999. make throws by itself when the low end overflows; the
    // check below covers the high end.
    const std::int64_t low = VerseID::make(book, 0, 0);
    std::int64_t high = 0;
    if (__builtin_add_overflow(low, std::int64_t{999'999}, &high))
        throw VerseIDOverflow("verse identifier overflow");
    return {low, high};
}

}  // namespace

StrongsStore::StrongsStore(const QString& path) : db_(SQLiteDB::open(path, SQLiteDB::OpenReadOnly)) {}

QString StrongsStore::trimmedQuery(const QString& query) {
    // The second loop stops at from, so a query of blanks alone ends with from equal to to and
    // yields an empty string.
    qsizetype from = 0, to = query.size();
    while (from < to && isQueryBlank(query[from])) ++from;
    while (to > from && isQueryBlank(query[to - 1])) --to;
    return query.mid(from, to - from);
}

std::optional<StrongsEntry> StrongsStore::entry(const QString& id) const {
    const auto rows = db_->query<StrongsEntry>(
        "SELECT id, lemma, translit, pronounce, definition, pos, language\n"
        "FROM entries WHERE id = ?",
        {id.toUpper()}, entryRow);
    // An unknown id is not an error: no row gives nullopt, which search relies on to skip missing
    // candidates.
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

QList<StrongsEntry> StrongsStore::search(const QString& query, std::int64_t limit) const {
    const QString trimmed = trimmedQuery(query);
    if (trimmed.isEmpty()) return {};

    // A bare number may be Greek or Hebrew: both, Greek first.
    if (StrictInteger::parse(trimmed)) {
        QList<StrongsEntry> found;
        // The number is joined as typed, not as parsed: "25" looks up "G25" and "H25", but "025"
        // looks up "G025" and "H025".
        for (const QString& candidate : {"G" + trimmed, "H" + trimmed}) {
            if (auto e = entry(candidate)) found.append(std::move(*e));
        }
        return found;
    }

    // A typed Strong's number is looked up and never falls back to the full-text search.
    if (trimmed.size() >= 2) {
        const QString letter = trimmed.left(1).toUpper();
        const QStringView number = QStringView(trimmed).mid(1);
        if ((letter == "G" || letter == "H") && StrictInteger::parse(number)) {
            // The typed text can be passed on in either case, since entry upper-cases it: "g25"
            // finds "G25".
            if (auto e = entry(trimmed)) return {std::move(*e)};
            return {};
        }
    }

    const auto match = ResearchQuery::ftsMatch(trimmed);
    if (!match) return {};
    // FTS5's rank sorts the best match first in ascending order, so LIMIT cuts off the weakest
    // matches. The join fetches the full entry for each id found in the index.
    return db_->query<StrongsEntry>(
        "SELECT e.id, e.lemma, e.translit, e.pronounce, e.definition, e.pos, e.language\n"
        "FROM entries_fts f JOIN entries e ON e.id = f.id\n"
        "WHERE entries_fts MATCH ? ORDER BY rank LIMIT ?",
        {*match, limit}, entryRow);
}

QList<TaggedWord> StrongsStore::taggedWords(std::int64_t verseID) const {
    // Sorting by pos puts the words in order of their stored position; SQLite promises no row
    // order without it.
    return db_->query<TaggedWord>(
        "SELECT pos, word, strongs FROM verse_words\n"
        "WHERE verse_id = ? ORDER BY pos",
        {verseID}, [](const Row& s) {
            // Only the single space separates ids; doubled spaces leave empty pieces, which go.
            return TaggedWord{s.int64(0), s.text(1), s.text(2).split(u' ', Qt::SkipEmptyParts)};
        });
}

QList<std::pair<QString, QString>> StrongsStore::lexiconArticles(const QString& id) const {
    return db_->query<std::pair<QString, QString>>(
        "SELECT source, body FROM lexicon WHERE strongs = ? ORDER BY source", {id.toUpper()},
        [](const Row& s) {
            return std::pair{s.text(0), s.text(1)};
        });
}

QList<std::int64_t> StrongsStore::occurrences(const QString& id, std::optional<std::int64_t> book,
                                              std::int64_t limit) const {
    const auto verseID = [](const Row& s) { return s.int64(0); };
    if (!book) {
        return db_->query<std::int64_t>(
            "SELECT verse_id FROM occurrences WHERE strongs = ?\n"
            "ORDER BY verse_id LIMIT ?",
            {id.toUpper(), limit}, verseID);
    }
    // Throws VerseIDOverflow before any query runs when the book number is too large for an
    // identifier.
    const auto [low, high] = bookRange(*book);
    return db_->query<std::int64_t>(
        "SELECT verse_id FROM occurrences\n"
        "WHERE strongs = ? AND verse_id BETWEEN ? AND ?\n"
        "ORDER BY verse_id LIMIT ?",
        {id.toUpper(), low, high, limit}, verseID);
}

std::int64_t StrongsStore::occurrenceCount(const QString& id, std::optional<std::int64_t> book) const {
    const auto count = [](const Row& s) { return s.int64(0); };
    QList<std::int64_t> rows;
    if (!book) {
        rows = db_->query<std::int64_t>("SELECT count(*) FROM occurrences WHERE strongs = ?", {id.toUpper()},
                                        count);
    } else {
        // Uses the same range as occurrences, so that the count and the list agree on what belongs
        // to a book; no limit applies to the count.
        const auto [low, high] = bookRange(*book);
        rows = db_->query<std::int64_t>(
            "SELECT count(*) FROM occurrences\n"
            "WHERE strongs = ? AND verse_id BETWEEN ? AND ?",
            {id.toUpper(), low, high}, count);
    }
    // count(*) without GROUP BY yields one row even when nothing matches; the empty check only
    // guards first().
    return rows.isEmpty() ? 0 : rows.first();
}

QList<std::pair<std::int64_t, std::int64_t>> StrongsStore::occurrencesByBook(const QString& id) const {
    // Integer division strips chapter and verse: 43003016 / 1000000 is 43. It has to match the
    // layout that VerseID::make builds.
    return db_->query<std::pair<std::int64_t, std::int64_t>>(
        "SELECT verse_id / 1000000 AS b, count(*) FROM occurrences\n"
        "WHERE strongs = ? GROUP BY b ORDER BY b",
        {id.toUpper()}, [](const Row& s) {
            return std::pair{s.int64(0), s.int64(1)};
        });
}

QStringList StrongsStore::bookLemmas(std::int64_t book) const {
    // Without ORDER BY the order of the ids is not fixed, so callers must not rely on it.
    return db_->query<QString>("SELECT strongs FROM book_lemmas WHERE book = ?", {book}, textColumn);
}

QStringList StrongsStore::lemmasInChapter(std::int64_t book, std::int64_t chapter) const {
    // Book 43, chapter 3 gives 43003000 to 43003999. DISTINCT then lists a lemma once however many
    // verses of the chapter hold it.
    const auto [low, high] = VerseID::chapterRange(book, chapter);
    return db_->query<QString>(
        "SELECT DISTINCT strongs FROM occurrences\n"
        "WHERE verse_id BETWEEN ? AND ?",
        {low, high}, textColumn);
}

}  // namespace corpus
