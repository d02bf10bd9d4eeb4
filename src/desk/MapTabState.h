#pragma once
#include "corpus/GeoStore.h"

#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

namespace desk {

class LayoutController;

// What a map tab keeps in its state and what it shows from it, read in one place: the place
// filter, terrain, era ("auto" dates the map by the chapter or the journey shown), journey
// ("trace" for the one traced from the people tab), follow and the saved viewport.
namespace MapTabState {

using State = QMap<QString, QString>;
using Points = QList<corpus::GeoJourneyPoint>;

inline const QString filterKey = QStringLiteral("placeFilter");
inline const QString terrainKey = QStringLiteral("terrain");
inline const QString eraKey = QStringLiteral("era");
inline const QString journeyKey = QStringLiteral("journey");
inline const QString followKey = QStringLiteral("follow");
inline const QString viewportKey = QStringLiteral("viewport");
// "<atlas place id>.<request>": a place another view asked the map to show.
inline const QString showPlaceKey = QStringLiteral("showPlace");
// The stop a journey was stepped to, "<journey>/<stop>" (the traced journey named with its
// person): a view made again for the tab (the reader went to another tab and back) takes it up.
inline const QString stepKey = QStringLiteral("step");
// The journey value of the journey traced from the people tab.
inline const QString traceValue = QStringLiteral("trace");

// The atlas's journeys and eras; none without the atlas database or when a query fails.
QList<corpus::GeoJourney> journeys(const LayoutController& controller);
QList<corpus::GeoEra> eras(const LayoutController& controller);

// A switch that is on unless the state says "0".
bool stateFlag(const State& state, const QString& key);
bool showsOnlyHighlighted(const State& state);
std::optional<QString> journeyID(const State& state);
QString stepValue(const State& state, const LayoutController& controller, std::int64_t stop);
// The stop kept for the journey the state shows now; none for another journey or none.
std::optional<std::int64_t> journeyStep(const State& state, const LayoutController& controller);
std::pair<std::int64_t, std::int64_t> visibleChapter(const LayoutController& controller);
std::optional<QString> resolvedEraID(const State& state, const LayoutController& controller);
// How far outside every era a date may fall and still take the nearest.
inline constexpr std::int64_t nearEraYears = 100;
// The era whose years hold the chapter's date ("nt" for the New Testament), else the nearest era
// within `nearEraYears`; none undated.
std::optional<QString> eraOfChapter(std::int64_t book, std::int64_t chapter,
                                    const LayoutController& controller);
QString emptyNote(const State& state, const LayoutController& controller);
QList<corpus::GeoPlace> placesForPoints(const Points& points);
std::optional<Points> journeyPoints(const State& state, const LayoutController& controller);
QString journeyTitle(const State& state, const LayoutController& controller);
QString eraTitle(const State& state, const LayoutController& controller);
QString eraTitleOf(const std::optional<QString>& eraID, const QList<corpus::GeoEra>& eras);
// Shortest round-trip decimal, never with an exponent, whole numbers with ".0".
QString decimalText(double value);
QString viewportText(double lon, double lat, double zoom);
QString hitTitle(const corpus::GeoPlace& place);
// What tells a hit apart from others of its name: the modern site, else the kind of place; with
// the number of verses.
QString hitNote(const corpus::GeoPlace& place);

}  // namespace MapTabState
}  // namespace desk
