#pragma once
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace DodozadAre {

// The atlas's outside inputs made safe for the view: the tab's saved viewport and the coordinate
// pairs of a downloadable geography database.

// Exactly three finite numbers among the pieces between commas (empty or unparsable pieces dropped),
// as (longitude, latitude, zoom); "nan" and "inf" count as not parsing.
std::optional<std::array<double, 3>> parseSavedViewport(const QString& text);
// The pairs the view may read: pairs of fewer than two numbers or with a non-finite one dropped.
QList<QList<double>> soundCoordinatePairs(const QList<QList<double>>& coords);

}  // namespace DodozadAre
