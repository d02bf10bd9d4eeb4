/*
 * Fills a chapter's content with callbacks that open commentary and topic popovers, and routes
 * what the reader picks in them back to the layout controller. The callbacks run long after
 * installation, so they hold the controller through a QPointer and test it when they fire. Topic
 * gestures, whether from a single topic or from a list, end in the same chain popover.
 */
#include "app/panes/ScripturePopovers.h"

#include "app/popovers/CommentaryPopoverPresenter.h"
#include "app/popovers/TopicListPopover.h"
#include "app/popovers/TopicPopoverPresenter.h"
#include "corpus/VerseID.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"

#include <QPointer>

namespace app {

namespace {

// Reached from a topic click and from a choice in the topic list. The actions outlive this call,
// so each tests the controller again for itself.
void showChain(QPointer<desk::LayoutController> controller, QUuid paneID, const QString& topicID,
               const QString& name, std::int64_t verseID, QWidget* anchor) {
    if (!controller) return;
    TopicChainPopover::Actions actions;
    actions.onNavigate = [controller](std::int64_t id) {
        // An id that is no acceptable target is ignored. One whose verse part is 0 opens at verse
        // 1, since navigation is given a verse of at least 1.
        if (controller && corpus::VerseID::isAcceptableTarget(id))
            controller->navigate(corpus::VerseID::book(id), corpus::VerseID::chapter(id),
                                 std::max<std::int64_t>(1, corpus::VerseID::verse(id)), true);
    };
    actions.onOpenIndex = [controller, paneID](const QString& id) {
        // The companion pane is looked up when the index is opened, not when the popover is shown.
        if (controller) controller->openTopic(id, controller->companionPane(paneID, false));
    };
    actions.onFollow = [controller](const QString& id, const QString& topicName, std::int64_t start) {
        if (controller) controller->followTopic(id, topicName, start);
    };
    TopicPopoverPresenter::shared().show(topicID, name, verseID, controller->stores().apparatus(),
                                         controller->reader().store(), std::move(actions), anchor);
}

}  // namespace

void ScripturePopovers::install(DodozadAre::ChapterContent& f, desk::LayoutController& controller,
                                const QUuid& paneID, std::int64_t book, std::int64_t chapter) {
    QPointer<desk::LayoutController> weak(&controller);
    if (controller.stores().commentary()) {
        const auto commentary = [weak, book, chapter](CommentaryPopoverPresenter::Mode::Kind kind) {
            return [weak, book, chapter, kind](std::int64_t verse, const QRectF& anchor,
                                               DodozadAre::RailTextView* view) {
                // The commentary store was there at installation but is fetched again here,
                // because the callback must not rely on it still being open.
                if (!weak || !view || !weak->stores().commentary()) return;
                CommentaryPopoverPresenter::shared().show(book, chapter, verse, *weak,
                                                          *weak->stores().commentary(), kind,
                                                          view->viewport(), anchor.toAlignedRect());
            };
        };
        f.onVersePeek = commentary(CommentaryPopoverPresenter::Mode::Kind::peek);
        f.onCommentaryHub = commentary(CommentaryPopoverPresenter::Mode::Kind::hub);
    }
    f.onTopicClick = [weak, paneID, book, chapter](const QString& topicID, const QString& name,
                                                   std::int64_t verse, QWidget* anchor) {
        // Verse numbers come from the view, so a combination that makes no valid id opens nothing.
        if (const auto id = corpus::VerseID::checkedMake(book, chapter, verse))
            showChain(weak, paneID, topicID, name, *id, anchor);
    };
    f.onTopicList = [weak, paneID, book, chapter](std::int64_t verse, const QList<MarginTopic>& topics,
                                                  QWidget* anchor) {
        const auto id = corpus::VerseID::checkedMake(book, chapter, verse);
        if (!weak || !id) return;
        // The id is passed on as a plain number because it has been checked by now. The chain
        // opens at the widget handed over with the choice, not at the list's own anchor.
        TopicListPresenter::shared().show(*id, topics, weak->reader().store().books(), anchor,
                                          [weak, paneID, id = *id](const MarginTopic& topic, QWidget* at) {
                                              showChain(weak, paneID, topic.id, topic.name, id, at);
                                          });
    };
}

}  // namespace app
