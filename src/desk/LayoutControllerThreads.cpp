// Two study aids that walk a list of verses from the apparatus: a followed topical thread, stepped
// link by link as ordinary recorded navigations, and a person's traced movements shown on the map.
#include "desk/LayoutController.h"
#include "desk/StoreRegistry.h"
#include "platform/Beep.h"

#include <QSet>

#include <algorithm>

namespace desk {

using layout_model::Pane;
using layout_model::TabDescriptor;
using layout_model::TabKind;

namespace {

// The first map tab of the pane gets the traced journey and stops following the reader; it is shown.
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

bool holdsMap(const Pane& pane) {
    return std::any_of(pane.tabs.cbegin(), pane.tabs.cend(),
                       [](const TabDescriptor& tab) { return tab.kind == TabKind::map; });
}

}  // namespace

void LayoutController::followTopic(const QString& topicID, const QString& name, std::int64_t startVerseID) {
    corpus::ApparatusStore* apparatus = stores_.apparatus();
    if (!apparatus) return;
    QList<std::int64_t> chain;
    try {
        chain = apparatus->topicVerses(topicID);
    } catch (const std::exception&) {
        return;  // the thread followed before, if any, stays
    }
    if (chain.isEmpty()) return;

    // The start verse itself, else the first later link, else the last link.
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
    setFollowedChain(FollowedChain{topicID, name, chain, index});
}

void LayoutController::stepChain(std::int64_t delta) {
    if (!followedChain_) return;
    FollowedChain followed = *followedChain_;
    std::int64_t index = 0;
    // An index + delta that overflows lies past an end as surely as any other.
    if (__builtin_add_overflow(followed.index, delta, &index) || index < 0 ||
        index >= followed.chain.size()) {
        platform::Beep::play();
        return;
    }
    followed.index = index;
    const std::int64_t target = followed.chain[index];
    setFollowedChain(followed);
    // A link without a real chapter moves the index only.
    navigateToVerseID(target);
}

void LayoutController::traceMovements(std::int64_t personID, const QString& name) {
    corpus::GeoStore* geo = stores_.geo();
    corpus::ApparatusStore* apparatus = stores_.apparatus();
    if (!geo || !apparatus) return;
    QList<std::pair<std::int64_t, corpus::GeoPlace>> hits;
    try {
        hits = geo->placesForVerses(apparatus->personVerses(personID, tracedVerseLimit));
    } catch (const std::exception&) {
        return;
    }

    QList<corpus::GeoJourneyPoint> points;
    QSet<std::int64_t> seen;
    for (const auto& [verseID, place] : hits) {
        if (seen.contains(place.id)) continue;
        seen.insert(place.id);
        points.append(
            corpus::GeoJourneyPoint{points.size(), place.name, place.lon, place.lat, verseID, place.id});
        if (points.size() == maxTracedPoints) break;
    }
    if (points.size() < 2) return;
    setTracedJourney(TracedJourney{QStringLiteral("The Movements of ") + name, points});

    for (Pane pane : layout_.panes()) {
        if (!holdsMap(pane)) continue;
        showTraceIn(pane);
        writeBack(pane);
        setActivePaneID(pane.id);
        return;
    }
    // No map anywhere: one is added to the active pane, which it makes active.
    addTab(TabKind::map);
    std::optional<Pane> active = activePane();
    if (!active) return;
    showTraceIn(*active);
    writeBack(*active);
}

}  // namespace desk
