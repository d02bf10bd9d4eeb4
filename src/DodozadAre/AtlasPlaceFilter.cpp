/*
 * Picks the places to draw and finds the place or waypoint nearest to a point. visiblePlaces
 * widens the view's half extents and puts each place through isPlaceShown; the resulting pointer
 * list has the form hitTestPlace takes, and is valid only while the source list stays unchanged.
 * Both hit tests share one search, which measures in projected view coordinates.
 */
#include "DodozadAre/AtlasPlaceFilter.h"

#include <cmath>

namespace DodozadAre {

std::int64_t AtlasPlaceFilter::minimumVerseCount(double zoom) {
    if (zoom < 25) return 60;
    if (zoom < 45) return 25;
    if (zoom < 80) return 8;
    if (zoom < 130) return 3;
    return 0;
}

bool AtlasPlaceFilter::isPlaceShown(const AtlasPlace& place, const AtlasViewport& viewport, double halfWidth,
                                    double halfHeight) const {
    // The view test comes first, so even a highlighted or selected place is dropped outside it.
    // Written as a negation, it also rejects NaN coordinates.
    if (!(std::abs(place.lon - viewport.centerLon) < halfWidth &&
          std::abs(place.lat - viewport.centerLat) < halfHeight))
        return false;
    if (highlighted.contains(place.id)) return true;
    if (selectedPlaceID) {
        // A selected place shows even when it is not highlighted and only highlighted ones are
        // wanted.
        if (*selectedPlaceID == place.id) return true;
        if (showsOnlyHighlighted) return false;
    } else if (showsOnlyHighlighted) {
        return false;
    }
    // At zoom 50 a place with 8 verses passes and one with 7 does not.
    return place.verseCount >= minimumVerseCount(viewport.zoom);
}

QList<const AtlasPlace*> AtlasPlaceFilter::visiblePlaces(const QList<AtlasPlace>& places,
                                                         const AtlasViewport& viewport) const {
    const double halfWidth = viewport.halfWidth() + 1;
    const double halfHeight = viewport.halfHeight() + 1;
    QList<const AtlasPlace*> shown;
    for (const AtlasPlace& place : places)
        if (isPlaceShown(place, viewport, halfWidth, halfHeight)) shown.append(&place);
    return shown;
}

namespace {

// Item can't be deduced from the arguments, so callers name it; `position` turns a list entry,
// pointer or value, into a reference to it.
template <typename Item, typename Range, typename Position>
const Item* nearest(const Range& items, const AtlasViewport& viewport, QPointF point, double radius,
                    Position position) {
    const Item* best = nullptr;
    double bestDistance = 0;
    for (const auto& entry : items) {
        // This must stay a reference into the caller's data, because its address is returned.
        const Item& item = position.deref(entry);
        const QPointF p = viewport.project(item.lon, item.lat);
        const double distance = std::hypot(p.x() - point.x(), p.y() - point.y());
        // A point exactly on the radius counts. The `!best` test lets the first hit in, since
        // bestDistance starts at 0, and the strict comparison keeps the earlier of two equals.
        if (distance <= radius && (!best || distance < bestDistance)) {
            best = &item;
            bestDistance = distance;
        }
    }
    return best;
}

struct ByPointer {
    const AtlasPlace& deref(const AtlasPlace* place) const { return *place; }
};
struct ByValue {
    const AtlasJourneyPoint& deref(const AtlasJourneyPoint& point) const { return point; }
};

}  // namespace

const AtlasPlace* hitTestPlace(const QList<const AtlasPlace*>& candidates, const AtlasViewport& viewport,
                               QPointF point, double radius) {
    return nearest<AtlasPlace>(candidates, viewport, point, radius, ByPointer{});
}

const AtlasJourneyPoint* hitTestWaypoint(const QList<AtlasJourneyPoint>& points,
                                         const AtlasViewport& viewport, QPointF point, double radius) {
    return nearest<AtlasJourneyPoint>(points, viewport, point, radius, ByValue{});
}

}  // namespace DodozadAre
