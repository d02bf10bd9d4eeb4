#include "app/atlas/AtlasMap.h"

#include "DodozadAre/AtlasConversion.h"
#include "DodozadAre/AtlasMapView.h"

#include <QSet>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

namespace app {

namespace {

// Filled by the first atlas view of the process and never replaced: a geography module installed
// meanwhile shows after a relaunch.
std::optional<DodozadAre::AtlasData>& atlasCache() {
    static std::optional<DodozadAre::AtlasData> cache;
    return cache;
}

QList<DodozadAre::AtlasJourneyPoint> soundPoints(const QList<corpus::GeoJourneyPoint>& points) {
    QList<DodozadAre::AtlasJourneyPoint> out;
    for (const corpus::GeoJourneyPoint& point : points)
        if (std::isfinite(point.lon) && std::isfinite(point.lat))
            out.append(DodozadAre::atlasJourneyPoint(point));
    return out;
}

}  // namespace

QList<QList<double>> AtlasMap::soundPairs(const QList<QList<double>>& coords) {
    QList<QList<double>> out;
    out.reserve(coords.size());
    for (const QList<double>& pair : coords)
        if (pair.size() >= 2 && std::isfinite(pair[0]) && std::isfinite(pair[1])) out.append(pair);
    return out;
}

DodozadAre::AtlasData AtlasMap::atlasData(const corpus::GeoStore& store) {
    std::optional<DodozadAre::AtlasData>& cache = atlasCache();
    if (!cache) {
        DodozadAre::AtlasData data = DodozadAre::atlasData(store);
        for (DodozadAre::AtlasFeature& feature : data.features) feature.coords = soundPairs(feature.coords);
        data.places.removeIf([](const DodozadAre::AtlasPlace& place) {
            return !std::isfinite(place.lat) || !std::isfinite(place.lon);
        });
        cache = std::move(data);
    }
    return *cache;
}

std::optional<std::array<double, 3>> AtlasMap::parseViewport(const QString& text) {
    QList<double> numbers;
    for (const QString& piece : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const double value = piece.toDouble(&ok);
        // "nan" and "inf" parse as numbers but place nothing: they count as not parsing.
        if (ok && std::isfinite(value)) numbers.append(value);
    }
    if (numbers.size() != 3) return std::nullopt;
    return std::array<double, 3>{numbers[0], numbers[1], numbers[2]};
}

AtlasMap::AtlasMap(const Fields& fields, QWidget* parent) : QWidget(parent) {
    setObjectName("atlasMap");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new DodozadAre::AtlasMapView(this);
    layout->addWidget(view_);
    if (fields.store) view_->setData(atlasData(*fields.store));
    if (fields.savedViewport)
        if (const auto viewport = parseViewport(*fields.savedViewport))
            view_->setViewport((*viewport)[0], (*viewport)[1], (*viewport)[2]);
    view_->setOnViewportChange(fields.onViewportChange);
    view_->setShowsOnlyHighlighted(fields.showsOnlyHighlighted);
    view_->setMeasureMode(fields.measuring);
    view_->setEmptyIsolationNote(fields.emptyNote);
    view_->setShowsTerrain(fields.terrainOn);
    view_->setLabelScale(fields.labelScale);
    applyJourney(fields);
    applyEra(fields);
    view_->setActiveWaypointOrd(fields.activeStepOrd);
    view_->setOnWaypointClick([](const DodozadAre::AtlasJourneyPoint&, const QRectF&) {});
    apply(fields);
}

AtlasMap::~AtlasMap() = default;

void AtlasMap::apply(const Fields& fields) {
    view_->setOnViewportChange(fields.onViewportChange);
    view_->setLabelScale(fields.labelScale);
    view_->setShowsOnlyHighlighted(fields.showsOnlyHighlighted);
    if (view_->measureMode() != fields.measuring) view_->setMeasureMode(fields.measuring);
    view_->setEmptyIsolationNote(fields.emptyNote);
    if (view_->showsTerrain() != fields.terrainOn) view_->setShowsTerrain(fields.terrainOn);
    applyJourney(fields);
    applyEra(fields);
    if (view_->activeWaypointOrd() != fields.activeStepOrd) view_->setActiveWaypointOrd(fields.activeStepOrd);

    // A focus is applied once, the first time its id comes; none keeps what is highlighted.
    if (!fields.focus || fields.focus->id == coordinator_.lastFocusID) return;
    coordinator_.lastFocusID = fields.focus->id;
    QSet<std::int64_t> ids;
    for (const corpus::GeoPlace& place : fields.focus->places) ids.insert(place.id);
    view_->setHighlighted(ids);
    if (!fields.focus->places.isEmpty() && fields.focus->frame) {
        QList<DodozadAre::AtlasPlace> places;
        for (const corpus::GeoPlace& place : fields.focus->places)
            if (std::isfinite(place.lat) && std::isfinite(place.lon))
                places.append(DodozadAre::atlasPlace(place));
        view_->fit(places);
    }
}

void AtlasMap::applyJourney(const Fields& fields) {
    if (!fields.journeyID) {
        if (view_->journey()) view_->setJourney(std::nullopt);
        view_->setOnWaypointClick(nullptr);
        return;
    }
    std::optional<TracedJourney> candidate;
    if (*fields.journeyID == "trace") {
        candidate = fields.tracedJourney;
    } else if (fields.store) {
        try {
            for (const corpus::GeoJourney& journey : fields.store->journeys())
                if (journey.id == *fields.journeyID) {
                    candidate = TracedJourney{journey.name, journey.points};
                    break;
                }
        } catch (const std::exception&) {
            // No candidate: the drawn journey goes.
        }
    }
    if (!candidate) {
        if (view_->journey()) view_->setJourney(std::nullopt);
        return;
    }
    if (!view_->journey() || view_->journey()->name != candidate->first)
        view_->setJourney(DodozadAre::AtlasJourney{candidate->first, soundPoints(candidate->second)});
    // The verse preview of a waypoint comes with the map tab's popovers; until then a click shows nothing.
    view_->setOnWaypointClick([](const DodozadAre::AtlasJourneyPoint&, const QRectF&) {});
}

void AtlasMap::applyEra(const Fields& fields) {
    if (!fields.eraID) {
        if (view_->era()) view_->setEra(std::nullopt);
        return;
    }
    if (view_->era() && view_->era()->name == *fields.eraID) return;
    if (!fields.store) return;
    try {
        for (const corpus::GeoEra& era : fields.store->eras())
            if (era.id == *fields.eraID) {
                DodozadAre::AtlasEra mapped = DodozadAre::atlasEra(era);
                for (DodozadAre::AtlasEraRegion& region : mapped.regions)
                    region.coords = soundPairs(region.coords);
                view_->setEra(mapped);
                return;
            }
    } catch (const std::exception&) {
        // The era drawn stays.
    }
}

}  // namespace app
