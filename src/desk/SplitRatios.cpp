/*
 * Stateless split arithmetic: childLengths uses its ratio unbounded, so drawableRatio or
 * clampedDragRatio has to limit it first.
 */
#include "desk/SplitRatios.h"

#include <algorithm>
#include <cmath>

namespace desk::SplitRatios {

QString spaceName(const QList<bool>& path) {
    QString name = QStringLiteral("split-");
    for (bool first : path) name += first ? u'1' : u'0';
    return name;
}

double drawableRatio(double ratio) {
    if (!std::isfinite(ratio)) return 0.5;
    return std::clamp(ratio, minimumRatio, maximumRatio);
}

double clampedDragRatio(double ratio) {
    // Infinities pass this test and clamp to the nearer bound, whereas drawableRatio turns them
    // into 0.5.
    if (std::isnan(ratio)) return minimumRatio;
    return std::clamp(ratio, minimumRatio, maximumRatio);
}

std::pair<int, int> childLengths(double ratio, int length) {
    const double first = std::max(0.0, ratio * length - dividerThickness / 2.0);
    const int firstLength = int(std::lround(first));
    // The remainder absorbs the rounding: ratio 0.5 of 101 gives 48 (from 47.5), then 47.
    const int secondLength = std::max(0, length - firstLength - dividerThickness);
    return {firstLength, secondLength};
}

}  // namespace desk::SplitRatios
