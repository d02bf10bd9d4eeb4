/*
 * Chooses a place's drawing style from its kind and hashes the atlas records. Each hash passes its
 * result on as the seed of the next part, so nested records and lists feed into one value that
 * depends on their order.
 */
#include "DodozadAre/AtlasData.h"

#include <QSet>

namespace DodozadAre {

namespace {

size_t hashCoords(const QList<QList<double>>& coords, size_t seed) {
    for (const QList<double>& pair : coords) seed = qHashRange(pair.begin(), pair.end(), seed);
    // An empty pair leaves the seed unchanged in qHashRange, so the number of pairs is mixed in to
    // tell such lists apart.
    return qHashMulti(seed, static_cast<long long>(coords.size()));
}

// Absent and present-but-empty hash differently.
template <typename T>
size_t hashOptional(const std::optional<T>& value, size_t seed) {
    seed = qHashMulti(seed, value.has_value());
    return value ? qHash(*value, seed) : seed;
}

}  // namespace

AtlasPlace::Style AtlasPlace::style() const {
    // The sets are static, so they are built on the first call and reused for every later place.
    // Valleys and mountain ranges share the water style.
    static const QSet<QString> areas = {
        "region", "island", "people group", "natural area", "district in settlement", "forest", "field"};
    static const QSet<QString> waters = {"river", "body of water", "wadi",
                                         "canal", "valley",        "mountain range"};
    static const QSet<QString> paths = {"road", "special"};
    if (areas.contains(kind)) return Style::area;
    if (waters.contains(kind)) return Style::water;
    if (paths.contains(kind)) return Style::path;
    return Style::dot;
}

size_t qHash(const AtlasFeature& feature, size_t seed) {
    return hashCoords(feature.coords, qHash(feature.kind, seed));
}

// Confidence takes no part: places differing only there share a hash, and operator== still tells
// them apart.
size_t qHash(const AtlasPlace& place, size_t seed) {
    return qHashMulti(seed, place.id, place.name, place.lat, place.lon, place.kind, place.verseCount);
}

size_t qHash(const AtlasJourneyPoint& point, size_t seed) {
    return qHashMulti(seed, point.ord, point.name, point.lon, point.lat, point.verseID);
}

size_t qHash(const AtlasJourney& journey, size_t seed) {
    return qHashRange(journey.points.begin(), journey.points.end(), qHash(journey.name, seed));
}

size_t qHash(const AtlasEraRegion& region, size_t seed) {
    return hashCoords(region.coords, qHashMulti(seed, region.name, region.role));
}

size_t qHash(const AtlasEra& era, size_t seed) {
    return qHashRange(era.regions.begin(), era.regions.end(), qHash(era.name, seed));
}

size_t qHash(const AtlasData::TerrainBounds& bounds, size_t seed) {
    return qHashMulti(seed, bounds.x0, bounds.y0, bounds.x1, bounds.y1);
}

// Visits every feature, coordinate and place as well as the image bytes, so the cost grows with
// the whole data set.
size_t qHash(const AtlasData& data, size_t seed) {
    seed = qHashRange(data.features.begin(), data.features.end(), seed);
    seed = qHashRange(data.places.begin(), data.places.end(), seed);
    seed = hashOptional(data.terrainPNG, seed);
    return hashOptional(data.terrainBounds, seed);
}

}  // namespace DodozadAre
