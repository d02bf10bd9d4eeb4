/*
 * Answers the atlas's questions from one SQLite connection, turning each result row into a struct
 * by column position, so a SELECT list and its row function have to change together. Places, eras
 * and journeys are kept after their first successful read, and one mutex guards all three caches.
 * The private read functions run while that mutex is held; the remaining queries go to the
 * database on every call and touch no cache. Verse lookups join place_verses to places, and a
 * person's stops join person_stops to places.
 */
#include "corpus/GeoStore.h"

#include "corpus/Logging.h"
#include "corpus/VerseID.h"

#include <QStringList>

namespace corpus {
namespace {

// DISTINCT folds the rows a join repeats: a place cited in three verses of a chapter is joined
// three times but returned once. The text ends in a newline, so a FROM clause can be appended
// directly. The columns must stay in the order placeAt reads them.
const char* const kPlaceColumns =
    "SELECT DISTINCT p.id, p.name, p.article, p.lat, p.lon, p.kind,\n"
    "       p.confidence, p.modern_name, p.verse_count\n";

// The nine place columns starting at `first`.
GeoPlace placeAt(const SQLiteDB::Statement& s, int first) {
    // The fields are filled by position, so the order here is that of GeoPlace's members as well
    // as of the columns. Queries that put a verse id in column 0 pass 1 as `first`.
    return GeoPlace{s.int64(first),           s.text(first + 1),        s.text(first + 2),
                    s.doubleValue(first + 3), s.doubleValue(first + 4), s.text(first + 5),
                    s.doubleValue(first + 6), s.text(first + 7),        s.int64(first + 8)};
}

GeoPlace placeRow(const SQLiteDB::Statement& s) { return placeAt(s, 0); }

// The place columns as placeRow reads them.
const QString kPlaceList =
    QStringLiteral("id, name, article, lat, lon, kind, confidence, modern_name, verse_count");

}  // namespace

// Covers the same fields as the defaulted operator==, so equal places hash alike.
size_t qHash(const GeoPlace& p, size_t seed) noexcept {
    return qHashMulti(seed, p.id, p.name, p.article, p.lat, p.lon, p.kind, p.confidence, p.modernName,
                      p.verseCount);
}

size_t qHash(const GeoJourneyPoint& p, size_t seed) noexcept {
    // Presence and value of the place id are hashed separately, so an absent id and a present 0,
    // which compare unequal, do not feed the hash the same input.
    return qHashMulti(seed, p.ord, p.name, p.lon, p.lat, p.verseID, p.placeID.has_value(),
                      p.placeID.value_or(0));
}

// The place list waits for the atlas; opening only checks that the table it is read from is there.
GeoStore::GeoStore(const QString& path) : db_(SQLiteDB::open(path, SQLiteDB::OpenReadOnly)) {
    // LIMIT 0 returns no rows, yet SQLite must still resolve the table and every listed column to
    // prepare the statement, so a mismatch shows at opening and not at the first use.
    db_->exec(QStringLiteral("SELECT ") + kPlaceList + QStringLiteral(" FROM places LIMIT 0"));
}

// The returned reference stays valid after the lock is released because places_, once set, is not
// assigned again.
const QList<GeoPlace>& GeoStore::places() const {
    // Held through the read too, so threads arriving together wait for one query instead of each
    // running it.
    const std::lock_guard lock(cacheMutex_);
    if (!places_) {
        try {
            places_ = db_->query<GeoPlace>(QStringLiteral("SELECT ") + kPlaceList +
                                               QStringLiteral(" FROM places ORDER BY verse_count DESC"),
                                           {}, placeRow);
        } catch (const SQLiteError& e) {
            // Unlike eras() and journeys(), which let the exception through, this logs it. places_
            // stays unset, so the next call tries again.
            qCWarning(corpusLog) << "places not read:" << e.what();
            // Static because the function returns a reference: a local list would be gone by the
            // time the caller used it.
            static const QList<GeoPlace> none;
            return none;
        }
    }
    return *places_;
}

// Matches the stored kind exactly. There is no ORDER BY, so callers cannot count on an order.
QList<GeoFeature> GeoStore::features(const QString& kind) const {
    return db_->query<GeoFeature>("SELECT id, kind, name, coords FROM features WHERE kind = ?", {kind},
                                  [](const SQLiteDB::Statement& s) {
                                      return GeoFeature{s.int64(0), s.text(1), s.text(2), s.coordinates(3)};
                                  });
}

std::optional<GeoTerrain> GeoStore::terrain() const {
    const auto rows = db_->query<
        GeoTerrain>("SELECT x0, y0, x1, y1, png FROM terrain LIMIT 1", {}, [](const SQLiteDB::Statement& s) {
        return GeoTerrain{s.doubleValue(0), s.doubleValue(1), s.doubleValue(2), s.doubleValue(3), s.blob(4)};
    });
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

QList<GeoEra> GeoStore::eras() const {
    const std::lock_guard lock(cacheMutex_);
    // The assignment happens after readEras() has returned, so an exception leaves eras_ unset and
    // no half-filled list is kept.
    if (!eras_) eras_ = readEras();
    return *eras_;
}

QList<GeoJourney> GeoStore::journeys() const {
    const std::lock_guard lock(cacheMutex_);
    if (!journeys_) journeys_ = readJourneys();
    return *journeys_;
}

// Runs one statement for the eras and one more for each era's regions: 10 eras take 11 statements.
// eras() calls it with cacheMutex_ held, and that mutex is not recursive, so nothing here may call
// places(), eras() or journeys().
QList<GeoEra> GeoStore::readEras() const {
    auto eras = db_->query<GeoEra>("SELECT id, name, year_start, year_end FROM eras ORDER BY sort", {},
                                   [](const SQLiteDB::Statement& s) {
                                       return GeoEra{s.text(0), s.text(1), s.int64(2), s.int64(3), {}};
                                   });
    for (GeoEra& era : eras) {
        era.regions = db_->query<GeoEraRegion>(
            "SELECT name, role, coords FROM era_regions\n"
            "WHERE era_id = ? ORDER BY ord",
            {era.id}, [](const SQLiteDB::Statement& s) {
                return GeoEraRegion{s.text(0), s.int64(1), s.coordinates(2)};
            });
    }
    return eras;
}

// Works as readEras() does, under the same lock: the journeys first with empty point lists, then
// one statement per journey to fill them.
QList<GeoJourney> GeoStore::readJourneys() const {
    auto journeys = db_->query<GeoJourney>("SELECT id, name, blurb FROM journeys ORDER BY sort", {},
                                           [](const SQLiteDB::Statement& s) {
                                               return GeoJourney{s.text(0), s.text(1), s.text(2), {}};
                                           });
    for (GeoJourney& journey : journeys) {
        journey.points = db_->query<GeoJourneyPoint>(
            "SELECT ord, name, lon, lat, verse_id, place_id\n"
            "FROM journey_points WHERE journey_id = ? ORDER BY ord",
            {journey.id}, [](const SQLiteDB::Statement& s) {
                const std::int64_t place = s.int64(5);  // NULL reads as 0: both mean "no place"
                // Longitude comes before latitude here, the reverse of GeoPlace. Both are doubles,
                // so a swap would compile without complaint.
                return GeoJourneyPoint{
                    s.int64(0),       s.text(1),
                    s.doubleValue(2), s.doubleValue(3),
                    s.int64(4),       place == 0 ? std::nullopt : std::optional<std::int64_t>(place)};
            });
    }
    return journeys;
}

QList<std::int64_t> GeoStore::placeVerses(std::int64_t placeID) const {
    return db_->query<std::int64_t>("SELECT verse_id FROM place_verses WHERE place_id = ? ORDER BY verse_id",
                                    {placeID}, [](const SQLiteDB::Statement& s) { return s.int64(0); });
}

QList<std::pair<std::int64_t, GeoPlace>> GeoStore::placesForVerses(
    const QList<std::int64_t>& verseIDs) const {
    using Pair = std::pair<std::int64_t, GeoPlace>;
    // Each batch is sorted by verse id and the batches are appended in turn, so the whole list
    // ascends only when the input does. An id repeated within a batch gives its pairs once;
    // repeated in two batches, it gives them twice.
    QList<Pair> out;
    // Bounded batches keep every statement far below SQLite's limit on bound parameters.
    for (qsizetype start = 0; start < verseIDs.size(); start += verseBatchSize) {
        // mid() stops at the end of the list, so the last batch may be short: 900 ids go out as
        // 400, 400 and 100.
        const QList<std::int64_t> batch = verseIDs.mid(start, verseBatchSize);
        QStringList marks;
        QList<SQLParam> params;
        marks.reserve(batch.size());
        params.reserve(batch.size());
        // One mark is added per parameter, which keeps the count of "?" equal to the count of
        // bound values.
        for (std::int64_t id : batch) {
            marks.append(QStringLiteral("?"));
            params.append(id);
        }
        out.append(
            db_->query<Pair>("SELECT v.verse_id, p.id, p.name, p.article, p.lat, p.lon,\n"
                             "       p.kind, p.confidence, p.modern_name, p.verse_count\n"
                             "FROM place_verses v JOIN places p ON p.id = v.place_id\n"
                             "WHERE v.verse_id IN (" +
                                 marks.join(',') +
                                 ")\n"
                                 "  AND p.kind NOT IN ('region', 'people group')\n"
                                 "ORDER BY v.verse_id",
                             params, [](const SQLiteDB::Statement& s) {
                                 return Pair{s.int64(0), placeAt(s, 1)};
                             }));
    }
    return out;
}

std::optional<QList<std::pair<std::int64_t, GeoPlace>>> GeoStore::personStops(std::int64_t personID) const {
    using Pair = std::pair<std::int64_t, GeoPlace>;
    // Selecting from a table that does not exist would be an error, so the schema is asked first.
    // A null result therefore means the table is absent, while an empty list means no stop was
    // found for this person.
    const bool recorded =
        !db_->query<bool>("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'person_stops'", {},
                          [](const SQLiteDB::Statement&) { return true; })
             .isEmpty();
    if (!recorded) return std::nullopt;
    // Without DISTINCT, a place reached twice appears twice, each time with its own verse.
    return db_->query<Pair>(
        "SELECT s.verse_id, p.id, p.name, p.article, p.lat, p.lon,\n"
        "       p.kind, p.confidence, p.modern_name, p.verse_count\n"
        "FROM person_stops s JOIN places p ON p.id = s.place_id\n"
        "WHERE s.person_id = ? AND p.kind NOT IN ('region', 'people group')\n"
        "ORDER BY s.ord",
        {personID}, [](const SQLiteDB::Statement& s) {
            return Pair{s.int64(0), placeAt(s, 1)};
        });
}

QList<GeoPlace> GeoStore::placesInChapter(std::int64_t book, std::int64_t chapter) const {
    const auto [low, high] = VerseID::chapterRange(book, chapter);
    // The order follows the stored verse_count, not the number of times this chapter cites the
    // place.
    return db_->query<GeoPlace>(QString(kPlaceColumns) +
                                    "FROM place_verses v JOIN places p ON p.id = v.place_id\n"
                                    "WHERE v.verse_id BETWEEN ? AND ? ORDER BY p.verse_count DESC",
                                {low, high}, placeRow);
}

QList<GeoPlace> GeoStore::searchPlaces(const QString& query, std::int64_t limit) const {
    // Removing "%" leaves the appended one as the sole "%" wildcard: "Beth%el" becomes "Bethel%".
    // An empty query becomes "%", which matches every name, so the most-cited places come back up
    // to the limit.
    const QString pattern = QString(query).remove('%') + '%';
    // The LEFT JOIN keeps places that have no alternative name. A place with several is joined
    // once per name, and DISTINCT folds these rows before LIMIT applies, so the limit counts
    // places.
    return db_->query<GeoPlace>(QString(kPlaceColumns) +
                                    "FROM places p LEFT JOIN place_names a ON a.place_id = p.id\n"
                                    "WHERE p.name LIKE ? OR a.name LIKE ?\n"
                                    "ORDER BY p.verse_count DESC LIMIT ?",
                                {pattern, pattern, limit}, placeRow);
}

}  // namespace corpus
