/*
 * Moves and zooms the view while holding it inside the map's extent. Zoom is in points per degree
 * of longitude, and latitude is stretched by latScale on top. Fitting, zooming and panning each
 * set a new centre or zoom and then finish with clamp, which restores the limits.
 */
#include "DodozadAre/AtlasViewport.h"

#include <algorithm>

namespace DodozadAre {

double AtlasViewport::minimumZoom() const {
    if (size.width() <= 0) return fallbackMinZoom;
    // The larger ratio wins, so the view exceeds the extent on neither axis.
    return std::max(size.width() / (eastLon - westLon), size.height() / ((northLat - southLat) * latScale));
}

void AtlasViewport::clamp() {
    // Zoom is settled before the half extents are read, as the centre's limits depend on them.
    zoom = std::min(maxZoom, std::max(minimumZoom(), zoom));
    const double hw = halfWidth();
    const double hh = halfHeight();
    centerLon = std::min(eastLon - hw, std::max(westLon + hw, centerLon));
    centerLat = std::min(northLat - hh, std::max(southLat + hh, centerLat));
}

void AtlasViewport::fit(const QList<AtlasPlace>& places, double cap) {
    if (places.isEmpty()) return;
    double minLon = places.first().lon, maxLon = minLon;
    double minLat = places.first().lat, maxLat = minLat;
    for (const AtlasPlace& place : places) {
        minLon = std::min(minLon, place.lon);
        maxLon = std::max(maxLon, place.lon);
        minLat = std::min(minLat, place.lat);
        maxLat = std::max(maxLat, place.lat);
    }
    centerLon = (minLon + maxLon) / 2;
    centerLat = (minLat + maxLat) / 2;
    // Spans under 0.4° count as 0.4°; the factor 1.5 leaves a margin around the places. A closer fit
    // holds the larger span to that minimum only, so a row of places along a valley fills the width.
    double lonSpan = maxLon - minLon, latSpan = maxLat - minLat;
    // With spans of 0.3° by 0.1°, the closer fit uses 0.4° by 0.1°, the other 0.4° by 0.4°.
    if (cap > maxFitZoom) {
        (lonSpan >= latSpan ? lonSpan : latSpan) = std::max(0.4, std::max(lonSpan, latSpan));
    } else {
        lonSpan = std::max(0.4, lonSpan);
        latSpan = std::max(0.4, latSpan);
    }
    // In the closer fit the smaller span can be 0; the floor avoids dividing by it.
    const double spanLon = std::max(lonSpan, 1e-6) * 1.5;
    const double spanLat = std::max(latSpan, 1e-6) * 1.5 * latScale;
    zoom = std::min(cap, std::max(minimumZoom(), std::min(size.width() / spanLon, size.height() / spanLat)));
    clamp();
}

void AtlasViewport::zoomAt(double factor, QPointF point) {
    const QPointF m = mid();
    // Taken before the zoom changes, so the same spot can be put back under the point, unless
    // clamp shifts it. For a point 100 right of the middle, going from zoom 50 to 100 moves the
    // centre 1° towards it.
    const QPointF under = unproject(point);
    zoom = std::min(maxZoom, std::max(minimumZoom(), zoom * factor));
    centerLon = under.x() - (point.x() - m.x()) / zoom;
    centerLat = under.y() + (point.y() - m.y()) / (zoom * latScale);
    clamp();
}

void AtlasViewport::pan(QPointF delta) {
    // The content follows the drag, so the centre moves the opposite way; latitude's sign flips
    // because y grows downwards.
    centerLon -= delta.x() / zoom;
    centerLat += delta.y() / (zoom * latScale);
    clamp();
}

}  // namespace DodozadAre
