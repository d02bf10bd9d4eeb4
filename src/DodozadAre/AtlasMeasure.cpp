/*
 * Turns coordinates into distances, walking-time text, a map scale bar and an era colour index,
 * each worked out from its arguments alone with no shared state.
 */
#include "DodozadAre/AtlasMeasure.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DodozadAre {

double greatCircleKm(double lon1, double lat1, double lon2, double lat2) {
    const double radians = std::numbers::pi / 180;
    const double dLat = (lat2 - lat1) * radians;
    const double dLon = (lon2 - lon1) * radians;
    const double a = std::pow(std::sin(dLat / 2), 2) +
                     std::cos(lat1 * radians) * std::cos(lat2 * radians) * std::pow(std::sin(dLon / 2), 2);
    // Rounding can push the root just above 1 for opposite points, where asin would give NaN.
    return 12742 * std::asin(std::min(1.0, std::sqrt(a)));
}

QString walkingLabel(double km) {
    const double days = km / 30;
    QString walk;
    // The unrounded days choose the wording: 44 km is about a day, while 45 km is 1.5 and rounds
    // to 2.
    if (days < 0.75)
        walk = "under a day's walk";
    else if (days < 1.5)
        walk = "about a day on foot";
    else
        walk = QString("about %1 days on foot").arg(static_cast<long long>(std::round(days)));
    return QString("%1 km · %2").arg(static_cast<long long>(std::round(km))).arg(walk);
}

AtlasScaleBar AtlasScaleBar::at(double centerLat, double zoom) {
    const double kmPerPoint = std::cos(centerLat * std::numbers::pi / 180) * 111.32 / zoom;
    // Neighbouring steps differ by at most 2.5 times and the window spans about 3, so between 5
    // and 1000 km one fits.
    for (int km : {5, 10, 20, 50, 100, 200, 500, 1000}) {
        const double length = km / kmPerPoint;
        if (length >= 56 && length <= 170) return {km, length};
    }
    return {100, 100 / kmPerPoint};
}

int eraColorIndex(std::int64_t role) {
    // Reduced first, so that no role overflows the subtraction.
    return static_cast<int>((role % 6 - 1 + 12) % 6);
}

}  // namespace DodozadAre
