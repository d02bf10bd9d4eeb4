/*
 * Checks that a gesture's store and verse are usable, then hands the shared popover presenters
 * their data, an anchor and callbacks for what the reader picks. The popover is shown at once,
 * within the gesture. A pick usually comes later, when this presenter may no longer exist, so the
 * callbacks hold a weak controller pointer and copied IDs instead of the object. Picks that open
 * something end in the static outcome functions, which wait a turn of the event loop through
 * later() and, for the most part, activate the tab's pane through inActivePane() before acting.
 */
#include "app/scripture/ScripturePopoverPresenter.h"

#include "DodozadAre/RailTextView.h"
#include "app/popovers/CommentaryPopoverPresenter.h"
#include "app/popovers/CrossRefsPresenter.h"
#include "app/popovers/InterlinearPresenter.h"
#include "app/popovers/TopicListPopover.h"
#include "app/popovers/TopicPopoverPresenter.h"
#include "app/popovers/VersePopoverContent.h"
#include "app/popovers/WordStudyPresenter.h"
#include "corpus/ApparatusStore.h"
#include "corpus/CommentaryStore.h"
#include "corpus/StrongsStore.h"
#include "corpus/VerseID.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "desk/WordLookup.h"
#include "platform/Settings.h"

#include <QPointer>
#include <QTimer>
#include <exception>

namespace app {
namespace {

// The limit handed to the store's query. showCrossReferences() cuts nothing itself and makes a
// label for each entry that comes back.
constexpr std::int64_t crossReferenceLimit = 40;

// The activation step of every outcome that opens something: the pane becomes the active one.
void inActivePane(desk::LayoutController& controller, const QUuid& paneID,
                  std::function<void(desk::LayoutController&)> then) {
    // Order matters: the pane is made active, the reader is synced to that pane's tab, and only
    // then does the outcome run, so a navigation that names no pane works from the tab that asked.
    // All three steps run in the same turn.
    ScripturePopoverPresenter::later(controller, [paneID, then = std::move(then)](desk::LayoutController& c) {
        c.setActivePaneID(paneID);
        c.navigator().syncReaderToActiveTab();
        then(c);
    });
}

// The chain of one topic at the tag; what it opens goes through the tab's outcomes.
void showChain(const ScripturePopoverPresenter::Context& context,
               const ScripturePopoverPresenter::Topic& topic, std::int64_t verseID, QWidget* tag) {
    // Context holds references, which must not be kept by a popover that can outlast the gesture.
    // The callbacks take a weak pointer and a copy of the pane ID instead.
    QPointer<desk::LayoutController> controller(&context.controller);
    const QUuid paneID = context.paneID;
    TopicChainPopover::Actions actions;
    actions.onNavigate = [controller, paneID](std::int64_t id) {
        if (controller) ScripturePopoverPresenter::openVerse(*controller, paneID, id);
    };
    actions.onOpenIndex = [controller, paneID](const QString& id) {
        if (controller) ScripturePopoverPresenter::openTopicInTab(*controller, paneID, id);
    };
    // Following a topic is called directly, without the wait and without activating the pane,
    // unlike the two callbacks above.
    actions.onFollow = [controller](const QString& id, const QString& topicName, std::int64_t start) {
        if (controller) controller->threads().followTopic(id, topicName, start);
    };
    TopicPopoverPresenter::shared().show(
        topic.id, topic.name, verseID, context.controller.stores().apparatus(),
        context.controller.reader().store(), std::move(actions), tag, context.settings);
}

}  // namespace

bool ScripturePopoverPresenter::answers(Gesture gesture) const {
    const desk::StoreRegistry& stores = context_.controller.stores();
    switch (gesture) {
        case Gesture::versePeek:
        case Gesture::commentaryHub:
            // Only whether it is installed: the commentary opens at the first gesture that needs it.
            return stores.present().commentary;
        case Gesture::interlinear:
        case Gesture::wordStudy:
            // Likewise the lexicon.
            return stores.present().strongs;
        case Gesture::crossRefs:
        case Gesture::topicClick:
        case Gesture::topicList:
            // Here the store pointer itself is the test, not an installed flag as in the cases
            // above.
            return stores.apparatus() != nullptr;
        default:
            return false;
    }
}

// --- Commentary ---

void ScripturePopoverPresenter::peekCommentary(const corpus::VerseRef& verse,
                                               const TextAnchor& anchor) const {
    showCommentary(verse, anchor, false);
}

void ScripturePopoverPresenter::showCommentaries(const corpus::VerseRef& verse,
                                                 const TextAnchor& anchor) const {
    showCommentary(verse, anchor, true);
}

void ScripturePopoverPresenter::showCommentary(const corpus::VerseRef& verse, const TextAnchor& anchor,
                                               bool hub) const {
    // answers() looked only at the installed flag, so the store can still be null here. In that
    // case, or without a view to anchor to, no popover is shown.
    const corpus::CommentaryStore* store = context_.controller.stores().commentary();
    if (!store || !anchor.view) return;
    using Kind = CommentaryPopoverPresenter::Mode::Kind;
    // toAlignedRect() rounds outward to whole pixels so that the rectangle still covers the text:
    // a left edge of 10.4 and a right edge of 20.2 become 10 and 21.
    CommentaryPopoverPresenter::shared().show(verse.book, verse.chapter, verse.verse, context_.controller,
                                              *store, hub ? Kind::hub : Kind::peek, anchor.view->viewport(),
                                              anchor.rect.toAlignedRect(), context_.settings);
}

// --- Apparatus ---

void ScripturePopoverPresenter::showCrossReferences(const corpus::VerseRef& verse,
                                                    const TextAnchor& anchor) const {
    const corpus::ApparatusStore* apparatus = context_.controller.stores().apparatus();
    const auto verseID = verse.id();
    if (!apparatus || !verseID) return;
    QList<corpus::CrossReference> found;
    try {
        // If the query throws, the list stays empty and the popover is still presented, with no
        // references in it. The exception does not leave the gesture handler.
        found = apparatus->crossReferences(*verseID, crossReferenceLimit);
    } catch (const std::exception&) {
    }
    const corpus::Canon& canon = context_.controller.reader().store().canon();
    QList<CrossRefsPopover::Ref> refs;
    refs.reserve(found.size());
    // Keeps the order the store returned; the votes are not passed on.
    for (const auto& [target, votes] : found) refs.append({target, canon.shortVerseLabel(target)});
    QPointer<desk::LayoutController> weak(&context_.controller);
    // Only the labels are prepared up front. The verse text is given as a callback, so the store
    // is read for a reference when the popover asks for it, and the answer is empty once the
    // controller is gone.
    CrossRefsPresenter::shared().present(
        reference(context_.controller, verse), refs,
        [weak](std::int64_t id) -> std::optional<QString> {
            if (!weak) return std::nullopt;
            return CrossRefsPresenter::verseText(id, weak->reader().store());
        },
        [weak, paneID = context_.paneID](std::int64_t id) {
            if (weak) openCrossReference(*weak, paneID, id);
        },
        PopoverAnchor::aroundText(anchor.rect, anchor.view));
}

void ScripturePopoverPresenter::openTopic(const corpus::VerseRef& verse, const Topic& topic,
                                          QWidget* tag) const {
    if (const auto id = verse.id()) showChain(context_, topic, *id, tag);
}

void ScripturePopoverPresenter::listTopics(const corpus::VerseRef& verse, const QList<Topic>& topics,
                                           QWidget* tag) const {
    const auto id = verse.id();
    if (!id) return;
    // The list outlives this call, and a topic may be picked from it much later. Controller and
    // settings are both held weakly, and the ID is copied.
    QPointer<desk::LayoutController> weak(&context_.controller);
    QPointer<platform::Settings> settings(&context_.settings);
    TopicListPresenter::shared().show(
        *id, topics, context_.controller.reader().store().canon(), tag,
        [weak, paneID = context_.paneID, settings, id = *id](const Topic& topic, QWidget* at) {
            // A fresh Context is built from the weak pointers. It needs both objects alive, since
            // its members are references and cannot stand for a missing one.
            if (weak && settings) showChain({*weak, paneID, *settings}, topic, id, at);
        },
        context_.settings);
}

// --- Lexicon ---

void ScripturePopoverPresenter::showInterlinear(const corpus::VerseRef& verse,
                                                const TextAnchor& anchor) const {
    // Asking for the store may open it, so this is done only once the gesture has happened. A null
    // store or a verse without an ID shows nothing.
    corpus::StrongsStore* strongs = context_.controller.stores().strongs();
    const auto verseID = verse.id();
    if (!strongs || !verseID) return;
    QPointer<desk::LayoutController> weak(&context_.controller);
    InterlinearPresenter::shared().present(
        reference(context_.controller, verse), *verseID, *strongs,
        [weak, paneID = context_.paneID](const QString& number) {
            if (weak) openInWorkbench(*weak, paneID, number);
        },
        PopoverAnchor::aroundText(anchor.rect, anchor.view));
}

void ScripturePopoverPresenter::studyWord(const corpus::VerseRef& verse, const QString& word,
                                          const TextAnchor& anchor) const {
    corpus::StrongsStore* strongs = context_.controller.stores().strongs();
    const auto verseID = verse.id();
    if (!strongs || !verseID) return;
    QPointer<desk::LayoutController> weak(&context_.controller);
    // Takes the verse number along with the full ID, and the controller too, which the interlinear
    // popover does not need. A picked number follows the same path to the workbench as there.
    WordStudyPresenter::shared().present(
        word, verse.verse, *verseID, *strongs, anchor.view, &context_.controller,
        [weak, paneID = context_.paneID](const QString& number) {
            if (weak) openInWorkbench(*weak, paneID, number);
        },
        PopoverAnchor::aroundText(anchor.rect, anchor.view));
}

// --- Outcomes ---

void ScripturePopoverPresenter::later(desk::LayoutController& controller,
                                      std::function<void(desk::LayoutController&)> then) {
    QPointer<desk::LayoutController> weak(&controller);
    // A zero delay runs the call after the current event handler has returned, so the view that
    // asked is no longer on the call stack if it gets replaced. With the controller as context
    // object, Qt drops the call when the controller is destroyed first. The closure must own what
    // it uses, as the caller's locals are gone by then.
    QTimer::singleShot(0, &controller, [weak, then = std::move(then)] {
        if (weak) then(*weak);
    });
}

QString ScripturePopoverPresenter::reference(const desk::LayoutController& controller,
                                             const corpus::VerseRef& verse) {
    return controller.navigator().chapterLabel(verse.book, verse.chapter) + u':' +
           QString::number(verse.verse);
}

void ScripturePopoverPresenter::openVerse(desk::LayoutController& controller, const QUuid& paneID,
                                          std::int64_t verseID) {
    inActivePane(controller, paneID, [verseID](desk::LayoutController& c) {
        // The check comes after the pane has been activated, so an unacceptable ID still changes
        // the active pane but navigates nowhere.
        if (corpus::VerseID::isAcceptableTarget(verseID))
            c.navigator().navigate(corpus::VerseID::book(verseID), corpus::VerseID::chapter(verseID),
                                   corpus::VerseID::verse(verseID), true);
    });
}

void ScripturePopoverPresenter::openTopicInTab(desk::LayoutController& controller, const QUuid& paneID,
                                               const QString& topicID) {
    // Skips inActivePane() and passes the pane ID to the opener instead, so nothing here changes
    // which pane is active.
    later(controller,
          [paneID, topicID](desk::LayoutController& c) { c.opener().openTopic(topicID, paneID); });
}

void ScripturePopoverPresenter::openInWorkbench(desk::LayoutController& controller, const QUuid& paneID,
                                                const QString& strongs) {
    inActivePane(controller, paneID,
                 [paneID, strongs](desk::LayoutController& c) { c.opener().openWorkbench(strongs, paneID); });
}

void ScripturePopoverPresenter::openCrossReference(desk::LayoutController& controller, const QUuid& paneID,
                                                   std::int64_t verseID) {
    // Unlike openVerse(), this passes the ID on unchecked and leaves odd values to
    // navigateToVerseID().
    inActivePane(controller, paneID,
                 [verseID](desk::LayoutController& c) { c.navigator().navigateToVerseID(verseID); });
}

void ScripturePopoverPresenter::lookUpWord(desk::LayoutController& controller, const QString& word,
                                           std::int64_t verseID) {
    // The lookup runs at once, within the click; only the opening waits. A word with no number
    // ends here, and otherwise just the number is carried over, so the word and verse need not
    // outlive the call.
    const auto strongs = desk::WordLookup::strongsFor(controller.stores().strongs(), word, verseID);
    if (!strongs) return;
    later(controller, [number = *strongs](desk::LayoutController& c) { c.opener().openWorkbench(number); });
}

}  // namespace app
