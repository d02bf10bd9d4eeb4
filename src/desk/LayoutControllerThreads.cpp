// The desk controller's side of the study threads (StudyThreads): it queries the stores, publishes
// the followed thread and the traced journey, steps the thread as ordinary recorded navigations and
// shows the journey on a map tab.
#include "desk/LayoutController.h"
#include "desk/StoreRegistry.h"
#include "desk/StudyThreads.h"
#include "platform/Beep.h"

namespace desk {

using layout_model::Pane;
using layout_model::TabDescriptor;
using layout_model::TabKind;

void LayoutController::followTopic(const QString& topicID, const QString& name, std::int64_t startVerseID) {
    corpus::ApparatusStore* apparatus = stores_.apparatus();
    if (!apparatus) return;
    QList<std::int64_t> chain;
    try {
        chain = apparatus->topicVerses(topicID);
    } catch (const std::exception&) {
        return;  // the thread followed before, if any, stays
    }
    if (auto followed = StudyThreads::follow(topicID, name, std::move(chain), startVerseID))
        setFollowedChain(std::move(*followed));
}

void LayoutController::stepChain(std::int64_t delta) {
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
    navigateToVerseID(target);
}

void LayoutController::traceMovements(std::int64_t personID, const QString& name) {
    corpus::GeoStore* geo = stores_.geo();
    corpus::ApparatusStore* apparatus = stores_.apparatus();
    if (!geo || !apparatus) return;
    QList<std::pair<std::int64_t, corpus::GeoPlace>> hits;
    try {
        // The places the person went to, as the geography data records them; a place merely named
        // beside the person ("Lucius of Cyrene") is no stop. A database from before that record falls
        // back to the places named in the person's verses.
        if (auto stops = geo->personStops(personID))
            hits = std::move(*stops);
        else
            hits = geo->placesForVerses(apparatus->personVerses(personID, tracedVerseLimit));
    } catch (const std::exception&) {
        return;
    }

    std::optional<TracedJourney> journey = StudyThreads::journey(name, hits);
    if (!journey) return;
    setTracedJourney(std::move(*journey));

    for (Pane pane : layout_.panes()) {
        if (!StudyThreads::holdsMap(pane)) continue;
        StudyThreads::showTraceIn(pane);
        writeBack(pane);
        setActivePaneID(pane.id);
        return;
    }
    // No map anywhere: one is added to the active pane, which it makes active.
    addTab(TabKind::map);
    std::optional<Pane> active = activePane();
    if (!active) return;
    StudyThreads::showTraceIn(*active);
    writeBack(*active);
}

}  // namespace desk
