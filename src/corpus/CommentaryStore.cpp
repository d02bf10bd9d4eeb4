/*
 * Reads commentary notes from a read-only database and derives the labels and verse positions
 * shown for them. The source list is loaded once by the constructor, while every other store
 * method runs its own statements. Zero is a marker throughout: chapter 0 means a book introduction
 * and verse 0 a chapter overview, so the code either sorts on these zeros, filters them out or
 * raises them to 1 to get a real verse. Full-text search depends on a table that may be absent and
 * looks for it on each call.
 */
#include "corpus/CommentaryStore.h"

#include "corpus/Logging.h"
#include "corpus/ResearchQuery.h"
#include "corpus/VerseID.h"
#include "corpus/VerseRef.h"

#include <algorithm>

namespace corpus {

// Raises the marker zeros to 1 before building the identifier: an introduction to book 43, stored
// as chapter 0 and verse 0, opens at chapter 1, verse 1. Unlike CommentaryEntry::verseID(),
// overflow gives an empty result here, not an exception.
std::optional<std::int64_t> CommentaryPlace::openingVerseID() const {
    return VerseID::checkedMake(book, std::max<std::int64_t>(chapter, 1),
                                std::max<std::int64_t>(verseStart, 1));
}
namespace {

// The column order must match the indexes in entryRow(). The closing line break separates the list
// from the FROM that each caller appends.
const char* const kEntryColumns = "SELECT id, source, book, chapter, verse_start, verse_end, text\n";

CommentaryEntry entryRow(const SQLiteDB::Statement& s) {
    return CommentaryEntry{s.int64(0), s.text(1), s.int64(2), s.int64(3), s.int64(4), s.int64(5), s.text(6)};
}

}  // namespace

std::optional<QString> CommentarySource::scopeLabel() const {
    if (scope == "ot") return QStringLiteral("Old Testament only");
    if (scope == "nt") return QStringLiteral("New Testament only");
    if (scope == "psalms") return QStringLiteral("Psalms only");
    if (scope == "partial") return QStringLiteral("Selected books");
    return std::nullopt;
}

// Book 40 is Matthew, the first of the New Testament, and 19 is the Psalms. An unrecognised scope
// also answers true, so a true result promises no notes; hasEntries() asks the database for that.
bool CommentarySource::coversBook(std::int64_t book) const {
    if (scope == "ot") return book < 40;
    if (scope == "nt") return book >= 40;
    if (scope == "psalms") return book == 19;
    return true;
}

// The chapter is tested first because an introduction may also have verse 0. A span of 4 to 4
// gives "4", as does an end below the start; 3 to 7 gives both numbers.
QString CommentaryEntry::rangeLabel() const {
    if (chapter == 0) return QStringLiteral("Introduction");
    if (verseStart == 0) return QStringLiteral("Overview");
    if (verseStart >= verseEnd) return QString::number(verseStart);
    return QString::number(verseStart) + QChar(0x2013) + QString::number(verseEnd);
}

std::int64_t CommentaryEntry::verseID() const {
    return VerseID::make(book, std::max<std::int64_t>(chapter, 1), std::max<std::int64_t>(verseStart, 1));
}

// These hashes take in the same fields that operator== compares. A field left out of the
// comparison must stay out of the hash too, or equal values could land in different buckets.
size_t qHash(const CommentarySource& s, size_t seed) noexcept {
    return qHashMulti(seed, s.id, s.name, s.shortName, s.blurb, s.scope);
}

size_t qHash(const CommentaryEntry& e, size_t seed) noexcept {
    return qHashMulti(seed, e.id, e.source, e.book, e.chapter, e.verseStart, e.verseEnd, e.text);
}

size_t qHash(const CommentaryHit& h, size_t seed) noexcept {
    return qHashMulti(seed, h.id, h.source, h.book, h.chapter, h.verseStart, h.verseEnd, h.excerpt);
}

CommentaryStore::CommentaryStore(const QString& path) : db_(SQLiteDB::open(path, SQLiteDB::OpenReadOnly)) {
    sources_ = db_->query<CommentarySource>(
        "SELECT id, name, short, blurb, scope FROM sources ORDER BY sort", {},
        [](const SQLiteDB::Statement& s) {
            return CommentarySource{s.text(0), s.text(1), s.text(2), s.text(3), s.text(4)};
        });
}

bool CommentaryStore::hasEntries(const QString& source, std::int64_t book) const {
    const auto rows = db_->query<bool>("SELECT 1 FROM entries WHERE source = ? AND book = ? LIMIT 1",
                                       {source, book}, [](const SQLiteDB::Statement&) { return true; });
    return !rows.isEmpty();
}

QList<CommentaryEntry> CommentaryStore::entries(const QString& source, std::int64_t book,
                                                std::int64_t chapter) const {
    // An overview has verse_start 0 and so comes before the verse notes. Among notes starting at
    // the same verse, the shorter span comes first.
    return db_->query<CommentaryEntry>(QString(kEntryColumns) +
                                           "FROM entries WHERE source = ? AND book = ? AND chapter = ?\n"
                                           "ORDER BY verse_start, verse_end",
                                       {source, book, chapter}, entryRow);
}

std::optional<CommentaryEntry> CommentaryStore::introduction(const QString& source, std::int64_t book) const {
    // Introductions are stored under chapter 0, so the ordinary chapter query finds them; if there
    // are several, the first in its order is taken.
    const auto rows = entries(source, book, 0);
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

std::optional<CommentaryEntry> CommentaryStore::entry(std::int64_t id) const {
    const auto rows =
        db_->query<CommentaryEntry>(QString(kEntryColumns) + "FROM entries WHERE id = ?", {id}, entryRow);
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

QList<CommentaryEntry> CommentaryStore::entriesCovering(const QString& source, std::int64_t verseID) const {
    const auto [book, chapter, verse] = VerseRef::decode(verseID);
    // The verse is bound twice, once for each end of the span: verse 5 matches a note on 3 to 7
    // since 3 <= 5 and 7 >= 5. The test verse_start > 0 is needed because an overview whose
    // verse_end reaches the verse would otherwise match as well.
    return db_->query<CommentaryEntry>(QString(kEntryColumns) +
                                           "FROM entries\n"
                                           "WHERE source = ? AND book = ? AND chapter = ?\n"
                                           "  AND verse_start <= ? AND verse_end >= ? AND verse_start > 0\n"
                                           "ORDER BY verse_start",
                                       {source, book, chapter, verse, verse}, entryRow);
}

bool CommentaryStore::hasFullTextIndex() const {
    // Only SQLiteError is caught; it is logged and treated like a missing table, so search() then
    // returns an empty list.
    try {
        const auto rows =
            db_->query<bool>("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'entries_fts'", {},
                             [](const SQLiteDB::Statement&) { return true; });
        return !rows.isEmpty();
    } catch (const SQLiteError& e) {
        qCWarning(corpusLog) << "commentary full-text check failed:" << e.what();
        return false;
    }
}

QList<CommentaryHit> CommentaryStore::search(const QString& question, std::int64_t limit) const {
    // This check comes before the MATCH statement because preparing that against a missing table
    // would throw.
    if (!hasFullTextIndex()) return {};
    const auto match = ResearchQuery::ftsMatch(question);
    if (!match) return {};
    // The join relies on each index row having the rowid of its entry. FTS5 gives better matches a
    // lower rank, so ascending order puts the best first. The snippet comes from the first indexed
    // column, holds at most 24 tokens and has no highlight marks.
    return db_->query<CommentaryHit>(
        "SELECT e.id, e.source, e.book, e.chapter, e.verse_start, e.verse_end,\n"
        "       snippet(entries_fts, 0, '', '', '…', 24)\n"
        "FROM entries_fts f JOIN entries e ON e.id = f.rowid\n"
        "WHERE entries_fts MATCH ? ORDER BY rank LIMIT ?",
        {*match, limit}, [](const SQLiteDB::Statement& s) {
            return CommentaryHit{s.int64(0), s.text(1),  s.int64(2), s.int64(3),
                                 s.int64(4), s.int64(5), s.text(6)};
        });
}

}  // namespace corpus
