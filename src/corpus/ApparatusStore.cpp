/*
 * Answers lookups on profiles, topics, cross-references, glosses, people and places from an SQLite
 * database opened read-only. Each method binds its arguments to a fixed statement and turns the
 * rows into value types with a small row function. Chapter lookups first convert book and chapter
 * into an inclusive range of verse ids and filter with BETWEEN. No results are cached here, so
 * each call queries the database again.
 */
#include "corpus/ApparatusStore.h"

#include "corpus/StrictInteger.h"
#include "corpus/VerseID.h"

#include <QHash>
#include <QSet>

namespace corpus {
namespace {

using Row = SQLiteDB::Statement;

std::int64_t integerColumn(const Row& s) { return s.int64(0); }

// Makes an empty text column an absent value, so callers test one thing for a missing definition
// or source.
std::optional<QString> nonEmpty(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// Reads by position: the statements in person(), searchPeople() and people() must all list these
// eight columns in this order.
Person personRow(const Row& s) {
    return Person{s.int64(0), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6), s.text(7)};
}

// Latitude and longitude may be absent; the three place statements must keep this column order.
Place placeRow(const Row& s) {
    return Place{s.int64(0), s.text(1), s.optionalDouble(2), s.optionalDouble(3)};
}

// Turns a lookup by id into an optional: no row gives nullopt, and further rows are ignored.
template <typename T>
std::optional<T> first(const QList<T>& rows) {
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

// The LIKE prefix pattern of a typed name: the reader's "%" signs go, one trailing "%" comes.
QString prefixPattern(QString query) { return query.remove(u'%') + u'%'; }

// "12,,13, 14,x" → 12, 13: empty pieces and pieces that are not whole integers are dropped.
QList<std::int64_t> verseIDList(const QString& text) {
    QList<std::int64_t> ids;
    for (const QStringView piece : QStringView(text).split(u',', Qt::SkipEmptyParts)) {
        if (const auto id = StrictInteger::parse(piece)) ids.append(*id);
    }
    return ids;
}

}  // namespace

ApparatusStore::ApparatusStore(const QString& path) : db_(SQLiteDB::open(path, SQLiteDB::OpenReadOnly)) {}

// Finds the profiles that have at least one verse in the chapter, ordered by id, and fills their
// verse lists unless the caller asks to omit them.
QList<ApparatusProfile> ApparatusStore::profiles(std::int64_t book, std::int64_t chapter,
                                                 ProfileVerses verses) const {
    const auto [low, high] = VerseID::chapterRange(book, chapter);
    // Two statements for the whole chapter (the drawer reads it at every drawing): the profiles, then
    // all their verses along the (profile, verse) key, in order and without repeats.
    QList<ApparatusProfile> out = db_->query<ApparatusProfile>(
        "SELECT id, name, kind, definition_source, definition FROM profiles\n"
        "WHERE id IN (SELECT profile_id FROM profile_refs WHERE verse_id BETWEEN ? AND ?)\n"
        "ORDER BY id",
        {low, high}, [](const Row& s) {
            // The verse list starts empty and is filled from the second statement.
            return ApparatusProfile{s.text(0),           s.text(1),           s.text(2),
                                    nonEmpty(s.text(3)), nonEmpty(s.text(4)), {}};
        });
    if (out.isEmpty() || verses == ProfileVerses::omitted) return out;
    // Maps each id to its position in out, so the references can be handed out in one pass. The
    // positions hold because out is not resized afterwards.
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < out.size(); ++i) index.insert(out[i].id, i);
    // The inner query picks the profiles by chapter, but the outer one takes all their verses: a
    // profile with one verse here and one in another book gets both.
    const auto refs = db_->query<std::pair<QString, std::int64_t>>(
        "SELECT DISTINCT profile_id, verse_id FROM profile_refs\n"
        "WHERE profile_id IN (SELECT profile_id FROM profile_refs WHERE verse_id BETWEEN ? AND ?)\n"
        "ORDER BY profile_id, verse_id",
        {low, high}, [](const Row& s) {
            return std::pair{s.text(0), s.int64(1)};
        });
    // The rows come sorted by verse within each profile, so plain appending leaves every list
    // ascending and without repeats.
    for (const auto& [id, verse] : refs)
        if (const auto at = index.constFind(id); at != index.cend()) out[*at].verseIDs.append(verse);
    return out;
}

std::optional<ApparatusProfile> ApparatusStore::profile(const QString& id) const {
    auto found = first(db_->query<ApparatusProfile>(
        "SELECT id, name, kind, definition_source, definition\n"
        "FROM profiles WHERE id = ?",
        {id}, [](const Row& s) {
            return ApparatusProfile{s.text(0),           s.text(1),           s.text(2),
                                    nonEmpty(s.text(3)), nonEmpty(s.text(4)), {}};
        }));
    // An unknown id ends here, before the second query for the verses.
    if (!found) return std::nullopt;
    found->verseIDs = db_->query<std::int64_t>(
        "SELECT DISTINCT verse_id FROM profile_refs WHERE profile_id = ?\n"
        "ORDER BY verse_id",
        {id}, integerColumn);
    return found;
}

// Gives each topic of the chapter once, with the row of its first verse there. A topic tagged at
// the 3rd and 7th verses yields only the tag of the 3rd.
QList<TopicTag> ApparatusStore::topicTags(std::int64_t book, std::int64_t chapter) const {
    const auto [low, high] = VerseID::chapterRange(book, chapter);
    const auto rows = db_->query<TopicTag>(
        "SELECT verse_id, topic_id, name, size, links FROM topics\n"
        "WHERE verse_id BETWEEN ? AND ? ORDER BY verse_id",
        {low, high}, [](const Row& s) {
            return TopicTag{s.int64(0), s.text(1), s.text(2), s.int64(3), s.text(4)};
        });
    QSet<QString> seen;
    QList<TopicTag> out;
    // Relies on the rows being in verse order: the first row seen for a topic is the one kept.
    for (const TopicTag& tag : rows) {
        if (seen.contains(tag.topicID)) continue;
        seen.insert(tag.topicID);
        out.append(tag);
    }
    return out;
}

// Collapses the one-row-per-verse table to one row per topic. With a single MAX, SQLite takes the
// ungrouped name from the row that holds the largest size. NOCASE sorts "abel" beside "Abel" but
// folds only ASCII letters.
QList<TopicSummary> ApparatusStore::allTopics() const {
    return db_->query<TopicSummary>(
        "SELECT topic_id, name, MAX(size) FROM topics\n"
        "GROUP BY topic_id ORDER BY name COLLATE NOCASE",
        {}, [](const Row& s) {
            return TopicSummary{s.text(0), s.text(1), s.int64(2)};
        });
}

QStringList ApparatusStore::topicSources() const {
    return db_->query<QString>("SELECT DISTINCT source FROM topic_sections ORDER BY source", {},
                               [](const Row& row) { return row.text(0); });
}

// Ascending verse ids; an unknown topic gives an empty list.
QList<std::int64_t> ApparatusStore::topicVerses(const QString& topicID) const {
    return db_->query<std::int64_t>("SELECT verse_id FROM topics WHERE topic_id = ? ORDER BY verse_id",
                                    {topicID}, integerColumn);
}

// The comparison in ORDER BY is 0 for Torrey's rows and 1 for the rest, so Torrey's sections come
// first, each group following its ord column.
QList<TopicSection> ApparatusStore::topicSections(const QString& topicID) const {
    return db_->query<TopicSection>(
        "SELECT source, label, verse_ids FROM topic_sections\n"
        "WHERE topic_id = ? ORDER BY source != 'torrey', ord",
        {topicID}, [](const Row& s) {
            return TopicSection{s.text(0), s.text(1), verseIDList(s.text(2))};
        });
}

// Highest votes first, so the limit cuts off the weakest references. The order among equal votes
// is not fixed.
QList<CrossReference> ApparatusStore::crossReferences(std::int64_t verseID, std::int64_t limit) const {
    return db_->query<CrossReference>(
        "SELECT ref_id, votes FROM xrefs WHERE verse_id = ?\n"
        "ORDER BY votes DESC LIMIT ?",
        {verseID, limit}, [](const Row& s) {
            return CrossReference{s.int64(0), s.int64(1)};
        });
}

// The left join keeps a gloss whose word has no Webster entry; COALESCE then gives it an empty
// text in place of NULL.
QList<GlossEntry> ApparatusStore::glosses(std::int64_t book, std::int64_t chapter) const {
    const auto [low, high] = VerseID::chapterRange(book, chapter);
    return db_->query<GlossEntry>(
        "SELECT g.verse_id, g.word, g.definition, g.source,\n"
        "       COALESCE(w.entry, '')\n"
        "FROM glosses g LEFT JOIN webster w ON w.word = g.word\n"
        "WHERE g.verse_id BETWEEN ? AND ? ORDER BY g.verse_id",
        {low, high}, [](const Row& s) {
            return GlossEntry{s.int64(0), s.text(1), s.text(2), s.text(3), s.text(4)};
        });
}

std::optional<Person> ApparatusStore::person(std::int64_t id) const {
    return first(
        db_->query<Person>("SELECT id, name, surname, gender, birth_year, death_year,\n"
                           "       birth_place, death_place FROM people WHERE id = ?",
                           {id}, personRow));
}

// Matches names from their start: "da%v" is searched as "dav%". An empty query becomes "%" and
// matches every name, so only the limit bounds the result.
QList<Person> ApparatusStore::searchPeople(const QString& query, std::int64_t limit) const {
    return db_->query<Person>(
        "SELECT id, name, surname, gender, birth_year, death_year,\n"
        "       birth_place, death_place\n"
        "FROM people WHERE name LIKE ? ORDER BY name LIMIT ?",
        {prefixPattern(query), limit}, personRow);
}

// DISTINCT is needed because the join yields one row per verse: a person named in five verses of
// the chapter would otherwise appear five times.
QList<Person> ApparatusStore::people(std::int64_t book, std::int64_t chapter) const {
    const auto [low, high] = VerseID::chapterRange(book, chapter);
    return db_->query<Person>(
        "SELECT DISTINCT p.id, p.name, p.surname, p.gender, p.birth_year,\n"
        "       p.death_year, p.birth_place, p.death_place\n"
        "FROM people_verses v JOIN people p ON p.id = v.person_id\n"
        "WHERE v.verse_id BETWEEN ? AND ? ORDER BY p.name",
        {low, high}, personRow);
}

// The limit keeps the earliest verses; personVerseCount() tells how many there are in all.
QList<std::int64_t> ApparatusStore::personVerses(std::int64_t personID, std::int64_t limit) const {
    return db_->query<std::int64_t>(
        "SELECT verse_id FROM people_verses WHERE person_id = ?\n"
        "ORDER BY verse_id LIMIT ?",
        {personID, limit}, integerColumn);
}

// Counts in the database without loading the verses, so no limit applies. A person without verses
// gives 0.
std::int64_t ApparatusStore::personVerseCount(std::int64_t personID) const {
    const auto count = db_->query<std::int64_t>("SELECT count(*) FROM people_verses WHERE person_id = ?",
                                                {personID}, integerColumn);
    return count.isEmpty() ? 0 : count.first();
}

std::int64_t ApparatusStore::placeVerseCount(std::int64_t placeID) const {
    const auto count = db_->query<std::int64_t>("SELECT count(*) FROM place_verses WHERE place_id = ?",
                                                {placeID}, integerColumn);
    return count.isEmpty() ? 0 : count.first();
}

std::optional<Place> ApparatusStore::place(std::int64_t id) const {
    return first(db_->query<Place>("SELECT id, name, lat, lon FROM places WHERE id = ?", {id}, placeRow));
}

// Uses the same prefix matching as searchPeople(), in name order up to the limit.
QList<Place> ApparatusStore::searchPlaces(const QString& query, std::int64_t limit) const {
    return db_->query<Place>(
        "SELECT id, name, lat, lon FROM places\n"
        "WHERE name LIKE ? ORDER BY name LIMIT ?",
        {prefixPattern(query), limit}, placeRow);
}

// As with people(), DISTINCT folds the several verses that name one place into a single entry.
QList<Place> ApparatusStore::places(std::int64_t book, std::int64_t chapter) const {
    const auto [low, high] = VerseID::chapterRange(book, chapter);
    return db_->query<Place>(
        "SELECT DISTINCT p.id, p.name, p.lat, p.lon\n"
        "FROM place_verses v JOIN places p ON p.id = v.place_id\n"
        "WHERE v.verse_id BETWEEN ? AND ? ORDER BY p.name",
        {low, high}, placeRow);
}

QList<std::int64_t> ApparatusStore::placeVerses(std::int64_t placeID, std::int64_t limit) const {
    return db_->query<std::int64_t>(
        "SELECT verse_id FROM place_verses WHERE place_id = ?\n"
        "ORDER BY verse_id LIMIT ?",
        {placeID, limit}, integerColumn);
}

// Holds only the chapters that have a row, so a list position is not a chapter number; read the
// chapter from each entry.
QList<ChapterYear> ApparatusStore::chapterYears(std::int64_t book) const {
    return db_->query<ChapterYear>("SELECT chapter, year FROM chapter_years WHERE book = ? ORDER BY chapter",
                                   {book}, [](const Row& s) {
                                       return ChapterYear{s.int64(0), s.int64(1)};
                                   });
}

}  // namespace corpus
