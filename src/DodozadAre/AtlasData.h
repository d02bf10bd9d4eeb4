#pragma once
#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace DodozadAre {

// The plain records the atlas map draws. Every coordinate is in degrees, longitude east and
// latitude north positive; a coordinate pair is a list whose element 0 is the longitude and
// element 1 the latitude (any further element is ignored). The view never reads a database: the
// caller builds these from the geography store (AtlasConversion.h).

// One line or outline of the base map. Only "land", "coast", "lake" and "river" are drawn; land
// and lake outlines close implicitly, coasts and rivers are open lines.
struct AtlasFeature {
    QString kind;
    QList<QList<double>> coords;

    bool operator==(const AtlasFeature&) const = default;
};
size_t qHash(const AtlasFeature& feature, size_t seed = 0);

// One named place. Note the order: latitude before longitude, unlike a journey point.
struct AtlasPlace {
    // How a place is drawn, derived from its kind.
    enum class Style { dot, area, water, path };

    std::int64_t id = 0;  // the geography store's place identifier: the record's identity
    QString name;
    double lat = 0;
    double lon = 0;
    QString kind;
    std::int64_t verseCount = 0;  // orders labels and decides from which zoom the place shows
    double confidence = 1;        // of the identification: below `uncertainBelow` drawn as uncertain

    static constexpr double uncertainBelow = 0.3;
    bool isUncertain() const { return confidence < uncertainBelow; }

    // By the kind, compared exactly: a kind outside the table (the empty kind included) is a dot.
    Style style() const;

    bool operator==(const AtlasPlace&) const = default;
};
size_t qHash(const AtlasPlace& place, size_t seed = 0);

// One waypoint of a journey; `ord` is the store's order number, matched against the view's active
// waypoint, never used for sorting.
struct AtlasJourneyPoint {
    std::int64_t ord = 0;
    QString name;
    double lon = 0;
    double lat = 0;
    std::int64_t verseID = 0;

    bool operator==(const AtlasJourneyPoint&) const = default;
};
size_t qHash(const AtlasJourneyPoint& point, size_t seed = 0);

// A route, numbered 1, 2, 3 … by position in `points`.
struct AtlasJourney {
    QString name;
    QList<AtlasJourneyPoint> points;

    bool operator==(const AtlasJourney&) const = default;
};
size_t qHash(const AtlasJourney& journey, size_t seed = 0);

// One area of an era's boundaries; `role` (counted from 1) picks one of the six rotating colours.
struct AtlasEraRegion {
    QString name;
    std::int64_t role = 0;
    QList<QList<double>> coords;

    bool operator==(const AtlasEraRegion&) const = default;
};
size_t qHash(const AtlasEraRegion& region, size_t seed = 0);

struct AtlasEra {
    QString name;
    QList<AtlasEraRegion> regions;

    bool operator==(const AtlasEra&) const = default;
};
size_t qHash(const AtlasEra& era, size_t seed = 0);

// Everything static the map draws.
struct AtlasData {
    // The geographic rectangle the relief covers: x0 west, x1 east, y0 south, y1 north. The
    // image's top-left corner lies at (x0, y1).
    struct TerrainBounds {
        double x0 = 0;
        double y0 = 0;
        double x1 = 0;
        double y1 = 0;
        bool operator==(const TerrainBounds&) const = default;
    };

    QList<AtlasFeature> features;
    // Order matters: among places of equal priority the earlier one is labelled first.
    QList<AtlasPlace> places;
    std::optional<QByteArray> terrainPNG;
    std::optional<TerrainBounds> terrainBounds;

    // No features, no places, and both terrain fields absent (not empty).
    static AtlasData empty() { return {}; }

    bool operator==(const AtlasData&) const = default;
};
size_t qHash(const AtlasData::TerrainBounds& bounds, size_t seed = 0);
size_t qHash(const AtlasData& data, size_t seed = 0);

}  // namespace DodozadAre
