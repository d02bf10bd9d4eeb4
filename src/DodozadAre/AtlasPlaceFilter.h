#pragma once
#include "DodozadAre/AtlasData.h"
#include "DodozadAre/AtlasViewport.h"

#include <QList>
#include <QPointF>
#include <QSet>
#include <cstdint>
#include <optional>

namespace DodozadAre {

// Which places the map shows: those inside the view (with a degree of margin), thinned by zoom,
// always the highlighted ones and the selected one, and with `showsOnlyHighlighted` nothing else.
// Drawing and hit testing use the same rule, so a place is clickable exactly when it could be
// drawn.
struct AtlasPlaceFilter {
    QSet<std::int64_t> highlighted;
    std::optional<std::int64_t> selectedPlaceID;
    bool showsOnlyHighlighted = false;

    // The fewest verses a place needs to show at a zoom (60 below 25 … 0 from 130 on).
    static std::int64_t minimumVerseCount(double zoom);

    bool isEmphasised(const AtlasPlace& place) const {
        return highlighted.contains(place.id) || selectedPlaceID == place.id;
    }
    // The rule with explicit half extents in degrees.
    bool isPlaceShown(const AtlasPlace& place, const AtlasViewport& viewport, double halfWidth,
                      double halfHeight) const;
    // The shown places in their order, with one degree of margin beyond each edge of the view. The
    // pointers point into `places`.
    QList<const AtlasPlace*> visiblePlaces(const QList<AtlasPlace>& places,
                                           const AtlasViewport& viewport) const;

    bool operator==(const AtlasPlaceFilter&) const = default;
};

// The nearest of `candidates` whose projected point lies within `radius` of `point`; of equal
// distances the earlier wins. None when nothing is that close.
const AtlasPlace* hitTestPlace(const QList<const AtlasPlace*>& candidates, const AtlasViewport& viewport,
                               QPointF point, double radius);
// The same over a journey's waypoints; none without points.
const AtlasJourneyPoint* hitTestWaypoint(const QList<AtlasJourneyPoint>& points,
                                         const AtlasViewport& viewport, QPointF point, double radius);

}  // namespace DodozadAre
