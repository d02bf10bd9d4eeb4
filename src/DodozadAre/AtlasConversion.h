#pragma once
#include "DodozadAre/AtlasData.h"
#include "corpus/GeoStore.h"

namespace DodozadAre {

// The atlas records made from the geography store's: each field copied unchanged, the others
// dropped. An era's name is its identifier, not its display name.
AtlasFeature atlasFeature(const corpus::GeoFeature& feature);
AtlasPlace atlasPlace(const corpus::GeoPlace& place);
AtlasJourneyPoint atlasJourneyPoint(const corpus::GeoJourneyPoint& point);
AtlasJourney atlasJourney(const QString& name, const QList<corpus::GeoJourneyPoint>& points);
AtlasEra atlasEra(const corpus::GeoEra& era);

// Everything static the map draws: the land, coast, lake and river features in that order, every
// place in the store's order (most-cited first) and the terrain. A failed query counts as no rows
// (no features of that kind, no terrain); the map then simply draws less.
AtlasData atlasData(const corpus::GeoStore& store);

}  // namespace DodozadAre
