#pragma once
#include "corpus/SQLiteDB.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace corpus {

// A place of the atlas. `kind` is as stored ("region", "people group", "settlement", …).
struct GeoPlace {
    std::int64_t id = 0;
    QString name;
    QString article;
    double lat = 0;
    double lon = 0;
    QString kind;
    double confidence = 0;
    QString modernName;
    std::int64_t verseCount = 0;
    bool operator==(const GeoPlace&) const = default;
};

// Land, coast, lake or river outline; coordinates passed through as stored (empty when malformed).
struct GeoFeature {
    std::int64_t id = 0;
    QString kind;
    QString name;
    QList<QList<double>> coords;
};

struct GeoJourneyPoint {
    std::int64_t ord = 0;
    QString name;
    double lon = 0;
    double lat = 0;
    std::int64_t verseID = 0;
    std::optional<std::int64_t> placeID;  // absent when stored as NULL or 0
    bool operator==(const GeoJourneyPoint&) const = default;
};

struct GeoJourney {
    QString id;
    QString name;
    QString blurb;
    QList<GeoJourneyPoint> points;  // in `ord` order
    bool operator==(const GeoJourney&) const = default;
};

struct GeoEraRegion {
    QString name;
    std::int64_t role = 0;
    QList<QList<double>> coords;
    bool operator==(const GeoEraRegion&) const = default;
};

struct GeoEra {
    QString id;
    QString name;
    std::int64_t yearStart = 0;
    std::int64_t yearEnd = 0;
    QList<GeoEraRegion> regions;  // in `ord` order

    // Both ends of the range included.
    bool contains(std::int64_t year) const { return yearStart <= year && year <= yearEnd; }
    bool operator==(const GeoEra&) const = default;
};

// The relief image and the bounds it covers.
struct GeoTerrain {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    QByteArray png;  // empty for a NULL or zero-length blob
    bool operator==(const GeoTerrain&) const = default;
};

size_t qHash(const GeoPlace& p, size_t seed = 0) noexcept;
size_t qHash(const GeoJourneyPoint& p, size_t seed = 0) noexcept;

// Read-only store over the geography database behind the atlas. The places (most-cited first), the
// eras and the journeys are each read once, at their first use (the database is opened read-only,
// so they cannot change while the store lives); everything else is queried on demand.
class GeoStore {
public:
    // Above this many verse identifiers a lookup is split into several statements.
    static constexpr qsizetype verseBatchSize = 400;

    // Throws SQLiteError when the file does not open or has no place table as the store reads it.
    explicit GeoStore(const QString& path);

    // Read at the first call that succeeds, then the same list (a failed read gives an empty list
    // and is not kept).
    const QList<GeoPlace>& places() const;

    QList<GeoFeature> features(const QString& kind) const;
    std::optional<GeoTerrain> terrain() const;
    // Read at the first call that succeeds, then the same list (a failed read is not kept).
    QList<GeoEra> eras() const;
    QList<GeoJourney> journeys() const;
    QList<std::int64_t> placeVerses(std::int64_t placeID) const;
    // (verse, place) pairs in input order, batch by batch; regions and people groups are left out.
    QList<std::pair<std::int64_t, GeoPlace>> placesForVerses(const QList<std::int64_t>& verseIDs) const;
    // The places a person went to, as (verse, place) in the order they reached them; none when the
    // database predates the table that records them.
    std::optional<QList<std::pair<std::int64_t, GeoPlace>>> personStops(std::int64_t personID) const;
    QList<GeoPlace> placesInChapter(std::int64_t book, std::int64_t chapter) const;
    // By own or alternative name prefix ("%" removed), each place once, most-cited first.
    QList<GeoPlace> searchPlaces(const QString& query, std::int64_t limit) const;

    const std::shared_ptr<SQLiteDB>& db() const { return db_; }

private:
    QList<GeoEra> readEras() const;
    QList<GeoJourney> readJourneys() const;

    std::shared_ptr<SQLiteDB> db_;
    mutable std::mutex cacheMutex_;
    mutable std::optional<QList<GeoPlace>> places_;
    mutable std::optional<QList<GeoEra>> eras_;
    mutable std::optional<QList<GeoJourney>> journeys_;
};

}  // namespace corpus
