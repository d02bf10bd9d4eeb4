/*
 * Fills the commentary and topic gestures of a chapter's content with handlers that open the
 * shared popover presenters. The stores decide up front which handlers are set; each handler then
 * tests its guarded pointers again when the gesture fires, because the controller and the settings
 * are held through QPointer. A tag of one topic goes straight to its chain, while a tag of several
 * goes through a list whose choice ends in the same chain.
 */
#include "app/scripture/ScripturePopovers.h"

#include "app/popovers/CommentaryPopoverPresenter.h"
#include "app/popovers/TopicListPopover.h"
#include "app/popovers/TopicPopoverPresenter.h"
#include "app/scripture/ScriptureTabPopovers.h"
#include "corpus/ApparatusStore.h"
#include "corpus/CommentaryStore.h"
#include "corpus/VerseID.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "platform/Settings.h"

#include <QPointer>

namespace app {

namespace {

// The chain of one topic at the tag; what it opens goes through the tab's outcomes.
void showChain(QPointer<desk::LayoutController> controller, QUuid paneID,
               const corpus::ApparatusStore* apparatus, const QString& topicID, const QString& name,
               std::int64_t verseID, QWidget* anchor, QPointer<platform::Settings> settings) {
    // Both are dereferenced below, and the call can come from a list popover well after the tag
    // was clicked.
    if (!controller || !settings) return;
    TopicChainPopover::Actions actions;
    // The actions run when the reader picks something in the popover, so each tests the controller
    // once more instead of relying on the guard above.
    actions.onNavigate = [controller, paneID](std::int64_t id) {
        if (controller) ScriptureTabPopovers::openVerse(*controller, paneID, id);
    };
    actions.onOpenIndex = [controller, paneID](const QString& id) {
        if (controller) ScriptureTabPopovers::openTopicInTab(*controller, paneID, id);
    };
    actions.onFollow = [controller](const QString& id, const QString& topicName, std::int64_t start) {
        if (controller) controller->threads().followTopic(id, topicName, start);
    };
    TopicPopoverPresenter::shared().show(topicID, name, verseID, apparatus, controller->reader().store(),
                                         std::move(actions), anchor, *settings);
}

}  // namespace

// Handlers without a store are left as they are in the content. The commentary part comes first
// because the apparatus test further down returns early: a desk with commentary but no apparatus
// still gets the peek and the hub.
void ScripturePopovers::install(DodozadAre::ChapterContent& f, desk::LayoutController& controller,
                                const QUuid& paneID, std::int64_t book, std::int64_t chapter,
                                platform::Settings& settings) {
    QPointer<desk::LayoutController> weak(&controller);
    // The tab's settings outlive its text; the guard only keeps a late gesture harmless.
    QPointer<platform::Settings> readSettings(&settings);
    // The commentary opens at the first gesture that needs it, not while the chapter is built: the
    // first frame reads nothing from it.
    if (controller.stores().present().commentary) {
        // Called with a kind, this returns the handler for it, so that the peek and the hub share
        // one body and differ only in the mode they pass on.
        const auto commentary = [weak, book, chapter,
                                 readSettings](CommentaryPopoverPresenter::Mode::Kind kind) {
            return [weak, book, chapter, kind, readSettings](std::int64_t verse, const QRectF& anchor,
                                                             DodozadAre::RailTextView* view) {
                if (!weak || !view || !readSettings) return;
                // The commentary was present when the handler was made, but fetching the store can
                // still give null; the gesture then does nothing.
                const corpus::CommentaryStore* store = weak->stores().commentary();
                if (!store) return;
                CommentaryPopoverPresenter::shared().show(book, chapter, verse, *weak, *store, kind,
                                                          view->viewport(), anchor.toAlignedRect(),
                                                          *readSettings);
            };
        };
        f.onVersePeek = commentary(CommentaryPopoverPresenter::Mode::Kind::peek);
        f.onCommentaryHub = commentary(CommentaryPopoverPresenter::Mode::Kind::hub);
    }
    const corpus::ApparatusStore* apparatus = controller.stores().apparatus();
    if (!apparatus) return;
    f.onTopicClick = [weak, paneID, apparatus, book, chapter, readSettings](
                         const QString& topicID, const QString& name, std::int64_t verse, QWidget* anchor) {
        // A verse that makes no valid identifier with this book and chapter opens nothing.
        if (const auto id = corpus::VerseID::checkedMake(book, chapter, verse))
            showChain(weak, paneID, apparatus, topicID, name, *id, anchor, readSettings);
    };
    f.onTopicList = [weak, paneID, apparatus, book, chapter, readSettings](
                        std::int64_t verse, const QList<MarginTopic>& topics, QWidget* anchor) {
        const auto id = corpus::VerseID::checkedMake(book, chapter, verse);
        if (!weak || !id || !readSettings) return;
        TopicListPresenter::shared().show(
            *id, topics, weak->reader().store().canon(), anchor,
            [weak, paneID, apparatus, id = *id, readSettings](const MarginTopic& topic, QWidget* at) {
                // The chain is anchored at the widget the list hands over, not at the tag that
                // opened the list.
                showChain(weak, paneID, apparatus, topic.id, topic.name, id, at, readSettings);
            },
            *readSettings);
    };
}

}  // namespace app
