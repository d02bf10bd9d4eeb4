#pragma once
#include <QString>
#include <cstdint>

namespace DodozadAre {

// The map's distances and the numbers of its overlays, as plain functions.

// The great-circle distance in km between two (longitude, latitude) points: haversine on a sphere
// of diameter 12,742 km.
double greatCircleKm(double lon1, double lat1, double lon2, double lat2);

// "<km> km · <walk>": whole kilometres, halves away from zero, and the walk at 30 km a day
// ("under a day's walk", "about a day on foot", "about N days on foot").
QString walkingLabel(double km);

// The scale bar: the first of 5 … 1000 km that is 56 to 170 points long at the view's centre
// latitude and zoom, else 100 km; `length` in points.
struct AtlasScaleBar {
    int km = 100;
    double length = 0;

    static AtlasScaleBar at(double centerLat, double zoom);
    QString label() const { return QString::number(km) + " km"; }
    bool operator==(const AtlasScaleBar&) const = default;
};

// Which of the six rotating colours an era region of `role` (counted from 1) takes: (role − 1)
// modulo 6, taken as a floor modulo so that a role of 0 or below still names one of the six.
int eraColorIndex(std::int64_t role);

}  // namespace DodozadAre
