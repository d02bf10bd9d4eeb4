/*
 * Filters saved viewport text and coordinate lists down to finite numbers, so that later code can
 * index and compute with them without checking again.
 */
#include "DodozadAre/AtlasInputs.h"

#include <cmath>

namespace DodozadAre {

std::optional<std::array<double, 3>> parseSavedViewport(const QString& text) {
    QList<double> numbers;
    for (const QString& piece : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const double value = piece.toDouble(&ok);
        if (ok && std::isfinite(value)) numbers.append(value);
    }
    // Counted after filtering: "35,,x,31,40" still yields 35, 31 and 40, while a fourth number
    // rejects the whole text.
    if (numbers.size() != 3) return std::nullopt;
    return std::array<double, 3>{numbers[0], numbers[1], numbers[2]};
}

QList<QList<double>> soundCoordinatePairs(const QList<QList<double>>& coords) {
    QList<QList<double>> out;
    out.reserve(coords.size());
    for (const QList<double>& pair : coords)
        if (pair.size() >= 2 && std::isfinite(pair[0]) && std::isfinite(pair[1])) out.append(pair);
    return out;
}

}  // namespace DodozadAre
