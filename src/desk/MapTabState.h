#pragma once
#include "corpus/GeoStore.h"
#include "desk/StudyThreads.h"

#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

namespace corpus {
class ApparatusStore;
class Canon;
}  // namespace corpus

namespace desk {

// What a map tab keeps in its state and what it shows from it, read in one place: the place
// filter, terrain, era ("auto" dates the map by the chapter or the journey shown), journey
// ("trace" for the one traced from the people tab), follow and the saved viewport. The state's
// own keys are this value's fields.
struct MapTabState {
    using Points = QList<corpus::GeoJourneyPoint>;
    using Chapter = std::pair<std::int64_t, std::int64_t>;
    using TracedJourney = StudyThreads::TracedJourney;

    static inline const QString filterKey = QStringLiteral("placeFilter");
    static inline const QString terrainKey = QStringLiteral("terrain");
    static inline const QString eraKey = QStringLiteral("era");
    static inline const QString journeyKey = QStringLiteral("journey");
    static inline const QString followKey = QStringLiteral("follow");
    static inline const QString viewportKey = QStringLiteral("viewport");
    // "<atlas place id>.<request>": a place another view asked the map to show.
    static inline const QString showPlaceKey = QStringLiteral("showPlace");
    // The stop a journey was stepped to, "<journey>/<stop>" (the traced journey named with its
    // person): a view made again for the tab (the reader went to another tab and back) takes it up.
    static inline const QString stepKey = QStringLiteral("step");
    // The journey value of the journey traced from the people tab.
    static inline const QString traceValue = QStringLiteral("trace");
    // The era value that dates the map by what it shows.
    static inline const QString autoEra = QStringLiteral("auto");

    // "placeFilter" is "chapter"; written as nothing for all places.
    bool showsOnlyHighlighted = false;
    // The switches are on unless the state says "0"; on is written as nothing.
    bool terrain = true;
    bool follow = true;
    // As stored, "auto" when never chosen; empty for none.
    QString era = autoEra;
    // None when empty.
    std::optional<QString> journey;
    std::optional<QString> viewport;
    QString showPlace;
    QString step;

    bool operator==(const MapTabState&) const = default;

    static MapTabState decode(const QMap<QString, QString>& state);
    // The fields written over a stored state: only those that differ from what it decodes to.
    QMap<QString, QString> encode(QMap<QString, QString> over = {}) const;

    // What the rules read besides the state: the atlas and apparatus (none when missing), the
    // canon that names chapters, the journey traced from the people tab and the chapter being read.
    struct Sources {
        const corpus::GeoStore* geo = nullptr;
        const corpus::ApparatusStore* apparatus = nullptr;
        const corpus::Canon* canon = nullptr;
        std::optional<TracedJourney> traced;
        Chapter visibleChapter{1, 1};
    };

    // The atlas's journeys and eras; none without the atlas database or when a query fails.
    static QList<corpus::GeoJourney> journeys(const corpus::GeoStore* geo);
    static QList<corpus::GeoEra> eras(const corpus::GeoStore* geo);

    static QString stepValue(const MapTabState& state, const std::optional<TracedJourney>& traced,
                             std::int64_t stop);
    // The stop kept for the journey the state shows now; none for another journey or none.
    static std::optional<std::int64_t> journeyStep(const MapTabState& state,
                                                   const std::optional<TracedJourney>& traced);
    // The chapter of the verse being read, else the reader's.
    static Chapter visibleChapter(std::optional<std::int64_t> visibleVerseID, Chapter reader);
    static std::optional<QString> resolvedEraID(const MapTabState& state, const Sources& sources);
    // How far outside every era a date may fall and still take the nearest.
    static constexpr std::int64_t nearEraYears = 100;
    // The era whose years hold the chapter's date ("nt" for the New Testament), else the nearest era
    // within `nearEraYears`; none undated.
    static std::optional<QString> eraOfChapter(std::int64_t book, std::int64_t chapter,
                                               const Sources& sources);
    static QString emptyNote(const MapTabState& state, const Sources& sources);
    static QList<corpus::GeoPlace> placesForPoints(const Points& points);
    static std::optional<Points> journeyPoints(const MapTabState& state, const Sources& sources);
    static QString journeyTitle(const MapTabState& state, const corpus::GeoStore* geo);
    static QString eraTitle(const MapTabState& state, const Sources& sources);
    static QString eraTitleOf(const std::optional<QString>& eraID, const QList<corpus::GeoEra>& eras);
    // Shortest round-trip decimal, never with an exponent, whole numbers with ".0".
    static QString decimalText(double value);
    static QString viewportText(double lon, double lat, double zoom);
    static QString hitTitle(const corpus::GeoPlace& place);
    // What tells a hit apart from others of its name: the modern site, else the kind of place; with
    // the number of verses.
    static QString hitNote(const corpus::GeoPlace& place);
};

}  // namespace desk
