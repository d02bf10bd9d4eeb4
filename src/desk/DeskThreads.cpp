#include "desk/DeskThreads.h"

#include "desk/DeskNavigator.h"
#include "desk/LayoutController.h"
#include "desk/StoreRegistry.h"
#include "platform/Beep.h"

#include <QDateTime>

namespace desk {

using layout_model::Pane;
using layout_model::TabKind;

DeskThreads::DeskThreads(LayoutController& desk, QObject* parent) : QObject(parent), desk_(desk) {}

void DeskThreads::setFollowedChain(std::optional<FollowedChain> chain) {
    followedChain_ = std::move(chain);
    emit followedChainChanged();
}

void DeskThreads::setTracedJourney(std::optional<TracedJourney> journey) {
    tracedJourney_ = std::move(journey);
    emit tracedJourneyChanged();
}

std::optional<QList<std::int64_t>> DeskThreads::topicLinks(const QString& topicID) const {
    corpus::ApparatusStore* apparatus = desk_.stores().apparatus();
    if (!apparatus) return std::nullopt;
    try {
        return apparatus->topicVerses(topicID);
    } catch (const std::exception&) {
        return std::nullopt;  // the thread followed before, if any, stays
    }
}

void DeskThreads::followTopic(const QString& topicID, const QString& name, std::int64_t startVerseID) {
    std::optional<QList<std::int64_t>> chain = topicLinks(topicID);
    if (!chain) return;
    if (auto followed = StudyThreads::follow(topicID, name, std::move(*chain), startVerseID))
        setFollowedChain(std::move(*followed));
}

bool DeskThreads::followTopicFromStart(const QString& topicID, const QString& name) {
    std::optional<QList<std::int64_t>> chain = topicLinks(topicID);
    if (!chain || chain->isEmpty()) return false;
    const std::int64_t first = chain->first();
    std::optional<FollowedChain> followed = StudyThreads::follow(topicID, name, std::move(*chain), first);
    if (!followed) return false;
    setFollowedChain(std::move(*followed));
    // A first link without a real chapter is followed all the same; the reader stays.
    desk_.navigator().navigateToVerseID(first);
    return true;
}

void DeskThreads::stepChain(std::int64_t delta) {
    if (!followedChain_) return;
    FollowedChain followed = *followedChain_;
    const std::optional<std::int64_t> index = StudyThreads::steppedIndex(followed, delta);
    if (!index) {
        platform::Beep::play();
        return;
    }
    followed.index = *index;
    const std::int64_t target = followed.chain[*index];
    setFollowedChain(followed);
    // A link without a real chapter moves the index only.
    desk_.navigator().navigateToVerseID(target);
}

void DeskThreads::traceMovements(std::int64_t personID, const QString& name) {
    corpus::GeoStore* geo = desk_.stores().geo();
    corpus::ApparatusStore* apparatus = desk_.stores().apparatus();
    if (!geo || !apparatus) return;
    QList<std::pair<std::int64_t, corpus::GeoPlace>> hits;
    try {
        // The places the person went to, as the geography data records them; a place merely named
        // beside the person ("Lucius of Cyrene") is no stop. A database from before that record falls
        // back to the places named in the person's verses.
        if (auto stops = geo->personStops(personID))
            hits = std::move(*stops);
        else
            hits = geo->placesForVerses(apparatus->personVerses(personID, StudyThreads::tracedVerseLimit));
    } catch (const std::exception&) {
        return;
    }

    std::optional<TracedJourney> journey = StudyThreads::journey(name, hits);
    if (!journey) return;
    setTracedJourney(std::move(*journey));

    for (Pane pane : desk_.layout().panes()) {
        if (!StudyThreads::holdsMap(pane)) continue;
        StudyThreads::showTraceIn(pane);
        desk_.writeBack(pane);
        desk_.setActivePaneID(pane.id);
        return;
    }
    // No map anywhere: one is added to the active pane, which it makes active.
    desk_.addTab(TabKind::map);
    std::optional<Pane> active = desk_.activePane();
    if (!active) return;
    StudyThreads::showTraceIn(*active);
    desk_.writeBack(*active);
}

void DeskThreads::showPlaceOnAtlas(std::int64_t placeID) {
    // A later request for the same place is still news to the map: the counter and the time tell
    // it from the one before, in this run and in a layout restored later.
    const std::int64_t request = QDateTime::currentMSecsSinceEpoch() * 16 + (++placeRequests_ % 16);
    for (Pane pane : desk_.layout().panes()) {
        if (!StudyThreads::holdsMap(pane)) continue;
        StudyThreads::showPlaceIn(pane, placeID, request);
        desk_.writeBack(pane);
        desk_.setActivePaneID(pane.id);
        return;
    }
    desk_.addTab(TabKind::map);
    std::optional<Pane> active = desk_.activePane();
    if (!active) return;
    StudyThreads::showPlaceIn(*active, placeID, request);
    desk_.writeBack(*active);
}

}  // namespace desk
