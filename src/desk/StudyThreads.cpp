/*
 * Works out positions, stops and tabs as plain values, with no store query or signal here. A chain
 * enters through follow, which picks the starting index; steppedIndex then proposes a new index
 * and leaves the chain as it is, so the caller stores the result. Movements go through journey
 * instead, and the pane functions aim the first map tab at the outcome.
 */
#include "desk/StudyThreads.h"

#include <QSet>
#include <algorithm>

namespace desk::StudyThreads {

using layout_model::Pane;
using layout_model::TabDescriptor;
using layout_model::TabKind;

std::optional<FollowedChain> follow(const QString& topicID, const QString& name, QList<std::int64_t> chain,
                                    std::int64_t startVerseID) {
    if (chain.isEmpty()) return std::nullopt;
    // With links 10, 20, 30, a start of 20 gives index 1, 25 gives 2, 5 gives 0, and 40 keeps this
    // default, 2.
    std::int64_t index = chain.size() - 1;
    const qsizetype exact = chain.indexOf(startVerseID);
    if (exact >= 0) {
        index = exact;
    } else {
        for (qsizetype i = 0; i < chain.size(); ++i) {
            if (chain[i] >= startVerseID) {
                index = i;
                break;
            }
        }
    }
    return FollowedChain{topicID, name, std::move(chain), index};
}

std::optional<std::int64_t> steppedIndex(const FollowedChain& followed, std::int64_t delta) {
    std::int64_t index = 0;
    // An index + delta that overflows lies past an end as surely as any other.
    if (__builtin_add_overflow(followed.index, delta, &index) || index < 0 || index >= followed.chain.size())
        return std::nullopt;
    return index;
}

std::optional<TracedJourney> journey(const QString& personName,
                                     const QList<std::pair<std::int64_t, corpus::GeoPlace>>& hits) {
    QList<corpus::GeoJourneyPoint> points;
    QSet<std::int64_t> seen;
    for (const auto& [verseID, place] : hits) {
        // A place keeps the verse of its first hit; later hits neither move it nor count towards
        // the limit.
        if (seen.contains(place.id)) continue;
        seen.insert(place.id);
        // The size before the append is the point's ordinal, counted from 0.
        points.append(
            corpus::GeoJourneyPoint{points.size(), place.name, place.lon, place.lat, verseID, place.id});
        if (points.size() == maxTracedPoints) break;
    }
    if (points.size() < 2) return std::nullopt;
    return TracedJourney{QStringLiteral("The Movements of ") + personName, points};
}

bool holdsMap(const Pane& pane) {
    return std::any_of(pane.tabs.cbegin(), pane.tabs.cend(),
                       [](const TabDescriptor& tab) { return tab.kind == TabKind::map; });
}

// A pane without a map tab is left unchanged, its active tab included.
void showTraceIn(Pane& pane) {
    for (qsizetype i = 0; i < pane.tabs.size(); ++i) {
        TabDescriptor& tab = pane.tabs[i];
        if (tab.kind != TabKind::map) continue;
        tab.state.insert(QStringLiteral("journey"), QStringLiteral("trace"));
        tab.state.insert(QStringLiteral("follow"), QStringLiteral("0"));
        pane.activeTab = i;
        return;
    }
}

void showPlaceIn(Pane& pane, std::int64_t placeID, std::int64_t request) {
    for (qsizetype i = 0; i < pane.tabs.size(); ++i) {
        TabDescriptor& tab = pane.tabs[i];
        if (tab.kind != TabKind::map) continue;
        // Place 42 with request 7 is stored as "42.7"; request 8 then changes the state although
        // the place is the same.
        tab.state.insert(QStringLiteral("showPlace"),
                         QString::number(placeID) + u'.' + QString::number(request));
        pane.activeTab = i;
        return;
    }
}

}  // namespace desk::StudyThreads
