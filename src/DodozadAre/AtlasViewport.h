#pragma once
#include "DodozadAre/AtlasData.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <cmath>
#include <numbers>

namespace DodozadAre {

// The map's window onto the Bible lands: an equirectangular projection around a centre, with
// `zoom` view points per degree of longitude and latitude stretched by `latScale` (true to scale
// along 33° north). View points grow downward. Plain geometry, testable without a window; the
// view keeps one and reads its projection afresh at every use.
struct AtlasViewport {
    // The extent the map covers; nothing outside it is ever shown.
    static constexpr double westLon = 8;
    static constexpr double eastLon = 48.5;
    static constexpr double southLat = 23.5;
    static constexpr double northLat = 43.5;
    // Close enough to part the places of one valley (1 Samuel 17's eight within half a degree).
    static constexpr double maxZoom = 2500;
    static constexpr double maxFitZoom = 220;
    // The minimum zoom of a view without width.
    static constexpr double fallbackMinZoom = 14;
    static inline const double latScale = 1.0 / std::cos(33.0 * std::numbers::pi / 180.0);

    double centerLon = 35.2;
    double centerLat = 32.0;
    double zoom = 60.0;
    QSizeF size;  // the view's bounds

    QPointF mid() const { return {size.width() / 2, size.height() / 2}; }

    QPointF project(double lon, double lat) const {
        return {size.width() / 2 + (lon - centerLon) * zoom,
                size.height() / 2 - (lat - centerLat) * zoom * latScale};
    }
    // A coordinate pair (longitude, latitude, anything further ignored).
    QPointF project(const QList<double>& pair) const { return project(pair.at(0), pair.at(1)); }
    // The inverse: (longitude, latitude) of a view point.
    QPointF unproject(QPointF point) const {
        return {centerLon + (point.x() - size.width() / 2) / zoom,
                centerLat - (point.y() - size.height() / 2) / (zoom * latScale)};
    }

    // The zoom at which the extent just covers the view both ways; 14 for a view without width.
    double minimumZoom() const;
    // Half the view in degrees.
    double halfWidth() const { return size.width() * 0.5 / zoom; }
    double halfHeight() const { return size.height() * 0.5 / (zoom * latScale); }

    // Keeps the zoom within [minimum, maxZoom] and the view within the extent. In a view without width
    // the upper bounds are applied last and win.
    void clamp();
    // Frames the places with a margin, at most at zoom `cap` (220 unless the caller allows closer),
    // then clamps. Empty: nothing changes.
    void fit(const QList<AtlasPlace>& places, double cap = maxFitZoom);
    // Zooms by `factor` keeping the geographic point under `point` in place (unless clamping moves
    // the centre), then clamps.
    void zoomAt(double factor, QPointF point);
    // Moves the map with the pointer by a view-point delta, then clamps.
    void pan(QPointF delta);

    bool operator==(const AtlasViewport&) const = default;
};

}  // namespace DodozadAre
