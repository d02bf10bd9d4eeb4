/*
 * Copies geography store records into the plain records the map draws. The small converters handle
 * one record each, and atlasData() runs the feature and place converters over the store, then adds
 * the terrain. Errors while reading features or terrain are logged and the rest is still gathered.
 */
#include "DodozadAre/AtlasConversion.h"
#include "DodozadAre/Logging.h"

#include <exception>

namespace DodozadAre {

AtlasFeature atlasFeature(const corpus::GeoFeature& feature) { return {feature.kind, feature.coords}; }

// Filled by position, so the order must follow the fields of AtlasPlace. Latitude comes first here
// but longitude first in a journey point, and a swap of the two doubles would still compile.
AtlasPlace atlasPlace(const corpus::GeoPlace& place) {
    return {place.id, place.name, place.lat, place.lon, place.kind, place.verseCount, place.confidence};
}

AtlasJourneyPoint atlasJourneyPoint(const corpus::GeoJourneyPoint& point) {
    return {point.ord, point.name, point.lon, point.lat, point.verseID};
}

AtlasJourney atlasJourney(const QString& name, const QList<corpus::GeoJourneyPoint>& points) {
    AtlasJourney journey{name, {}};
    journey.points.reserve(points.size());
    for (const corpus::GeoJourneyPoint& point : points) journey.points.append(atlasJourneyPoint(point));
    return journey;
}

AtlasEra atlasEra(const corpus::GeoEra& era) {
    AtlasEra out{era.id, {}};
    out.regions.reserve(era.regions.size());
    for (const corpus::GeoEraRegion& region : era.regions)
        out.regions.append({region.name, region.role, region.coords});
    return out;
}

AtlasData atlasData(const corpus::GeoStore& store) {
    AtlasData data = AtlasData::empty();
    for (const char* kind : {"land", "coast", "lake", "river"}) {
        // The try sits inside the loop, so one kind that throws does not stop the kinds after it.
        try {
            for (const corpus::GeoFeature& feature : store.features(kind))
                data.features.append(atlasFeature(feature));
        } catch (const std::exception& e) {
            // No features of this kind.
            qCWarning(readingLog) << "map features" << kind << "not read:" << e.what();
        }
    }
    data.places.reserve(store.places().size());
    for (const corpus::GeoPlace& place : store.places()) data.places.append(atlasPlace(place));
    try {
        // Image and bounds are set together, so the terrain has both or neither.
        if (const auto terrain = store.terrain()) {
            data.terrainPNG = terrain->png;
            data.terrainBounds = AtlasData::TerrainBounds{terrain->x0, terrain->y0, terrain->x1, terrain->y1};
        }
    } catch (const std::exception& e) {
        // Drawn without relief.
        qCWarning(readingLog) << "terrain not read:" << e.what();
    }
    return data;
}

}  // namespace DodozadAre
