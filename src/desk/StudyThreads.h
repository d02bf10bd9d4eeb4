#pragma once
#include "corpus/GeoStore.h"
#include "layout_model/Pane.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

namespace desk {

// The two study aids that walk a list of verses from the apparatus: a followed topical thread,
// stepped link by link, and a person's traced movements shown on the map. The rules as values;
// the desk controller runs the store queries and publishes the results.
namespace StudyThreads {

struct FollowedChain {
    QString topicID;
    QString name;
    QList<std::int64_t> chain;
    std::int64_t index = 0;
    bool operator==(const FollowedChain&) const = default;
};

struct TracedJourney {
    QString name;
    QList<corpus::GeoJourneyPoint> points;
    bool operator==(const TracedJourney&) const = default;
};

inline constexpr int maxTracedPoints = 24;
inline constexpr int tracedVerseLimit = 200;

// The thread from `startVerseID`: the start verse itself, else the first later link, else the last
// link. None for an empty thread.
std::optional<FollowedChain> follow(const QString& topicID, const QString& name, QList<std::int64_t> chain,
                                    std::int64_t startVerseID);
// The index `delta` links along; none past either end (also when the sum overflows).
std::optional<std::int64_t> steppedIndex(const FollowedChain& followed, std::int64_t delta);
// The first distinct places (at most 24) of a person's verses, in verse order, as a journey named
// "The Movements of <name>"; none with fewer than two places.
std::optional<TracedJourney> journey(const QString& personName,
                                     const QList<std::pair<std::int64_t, corpus::GeoPlace>>& hits);
bool holdsMap(const layout_model::Pane& pane);
// The first map tab of the pane gets the traced journey and stops following the reader; it is shown.
void showTraceIn(layout_model::Pane& pane);
// The first map tab of the pane is asked to show the atlas place (centred and chosen, as a search
// hit is); `request` tells one request from the next for the same place. It is shown.
void showPlaceIn(layout_model::Pane& pane, std::int64_t placeID, std::int64_t request);

}  // namespace StudyThreads
}  // namespace desk
