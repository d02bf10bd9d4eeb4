#pragma once
#include "desk/StudyThreads.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

namespace desk {

class LayoutController;

// The desk's side of the study threads: it queries the stores, publishes the followed thread and
// the traced journey (each assignment emits its signal afterwards), steps the thread as ordinary
// recorded navigations and shows the journey on a map tab. Neither is written to disk.
class DeskThreads : public QObject {
    Q_OBJECT
public:
    using FollowedChain = StudyThreads::FollowedChain;
    using TracedJourney = StudyThreads::TracedJourney;

    explicit DeskThreads(LayoutController& desk, QObject* parent = nullptr);

    // Assigning none stops following and has no other effect.
    const std::optional<FollowedChain>& followedChain() const { return followedChain_; }
    void setFollowedChain(std::optional<FollowedChain> chain);
    const std::optional<TracedJourney>& tracedJourney() const { return tracedJourney_; }
    void setTracedJourney(std::optional<TracedJourney> journey);

    // Follows a topic's verses from `startVerseID` (or the next later link, or the last one). The
    // reader is not moved. A missing store, a failed query or an empty topic changes nothing.
    void followTopic(const QString& topicID, const QString& name, std::int64_t startVerseID);
    // Follows a topic from its first link and takes the reader there (a recorded navigation), so the
    // first step onward goes to the second link. False, and nothing changes, as for `followTopic`.
    bool followTopicFromStart(const QString& topicID, const QString& name);
    // One link along the followed thread (a recorded navigation); past either end only the alert
    // sounds.
    void stepChain(std::int64_t delta);
    // The first places (at most 24) named in the person's first 200 verses, as a journey shown on the
    // first map tab of the desk (one is added when there is none). Fewer than 2 places change nothing.
    void traceMovements(std::int64_t personID, const QString& name);
    // The atlas place centred and chosen on the first map tab of the desk (one is added when there
    // is none), which is made active.
    void showPlaceOnAtlas(std::int64_t placeID);

signals:
    void followedChainChanged();
    void tracedJourneyChanged();

private:
    // The topic's links; none without the apparatus or when the query fails.
    std::optional<QList<std::int64_t>> topicLinks(const QString& topicID) const;

    LayoutController& desk_;
    std::optional<FollowedChain> followedChain_;
    std::optional<TracedJourney> tracedJourney_;
    std::int64_t placeRequests_ = 0;
};

}  // namespace desk
