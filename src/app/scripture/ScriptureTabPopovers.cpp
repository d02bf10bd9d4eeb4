/*
 * Connects a chapter's cross-reference, interlinear and word-study gestures to their presenters
 * and carries out what those popovers open. Each handler turns the verse number it receives into a
 * full identifier and presents its popover at the text that was clicked. What the reader chooses
 * there comes back to one of the open functions, which queue their work so that the desk changes
 * only after the asking event has returned. Outcomes that need the tab's pane to be active share
 * one helper, which activates it and syncs the reader before the action itself runs.
 */
#include "app/scripture/ScriptureTabPopovers.h"

#include "app/popovers/CrossRefsPresenter.h"
#include "app/popovers/InterlinearPresenter.h"
#include "app/popovers/VersePopoverContent.h"
#include "app/popovers/WordStudyPresenter.h"
#include "corpus/ApparatusStore.h"
#include "corpus/StrongsStore.h"
#include "corpus/VerseID.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "desk/WordLookup.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <exception>

namespace app {
namespace {

// The limit handed to the store for the cross-references of one verse.
constexpr std::int64_t crossReferenceLimit = 40;

// The activation step of every outcome that opens something: the pane becomes the active one.
void inActivePane(desk::LayoutController& controller, const QUuid& paneID,
                  std::function<void(desk::LayoutController&)> then) {
    // The pane's identifier is captured by value: the caller's reference may be gone when this
    // runs.
    ScriptureTabPopovers::later(controller, [paneID, then = std::move(then)](desk::LayoutController& c) {
        // The order matters. The reader syncs to the active tab, so the pane has to be active
        // first; the action comes last so that it works on this tab and not on the one active
        // before.
        c.setActivePaneID(paneID);
        c.navigator().syncReaderToActiveTab();
        then(c);
    });
}

}  // namespace

// The call returns before the function has run, so a caller can't count on its effect yet. The
// controller is also the timer's context object, which makes Qt drop the call when the controller
// is destroyed first.
void ScriptureTabPopovers::later(desk::LayoutController& controller,
                                 std::function<void(desk::LayoutController&)> then) {
    QPointer<desk::LayoutController> weak(&controller);
    QTimer::singleShot(0, &controller, [weak, then = std::move(then)] {
        if (weak) then(*weak);
    });
}

QString ScriptureTabPopovers::reference(const desk::LayoutController& controller, std::int64_t book,
                                        std::int64_t chapter, std::int64_t verse) {
    return controller.navigator().chapterLabel(book, chapter) + u':' + QString::number(verse);
}

void ScriptureTabPopovers::openVerse(desk::LayoutController& controller, const QUuid& paneID,
                                     std::int64_t verseID) {
    // The identifier is tested inside the queued step, after the activation: an unacceptable one
    // still brings the pane forward but navigates nowhere.
    inActivePane(controller, paneID, [verseID](desk::LayoutController& c) {
        if (corpus::VerseID::isAcceptableTarget(verseID))
            c.navigator().navigate(corpus::VerseID::book(verseID), corpus::VerseID::chapter(verseID),
                                   corpus::VerseID::verse(verseID), true);
    });
}

void ScriptureTabPopovers::openTopicInTab(desk::LayoutController& controller, const QUuid& paneID,
                                          const QString& topicID) {
    // The pane travels as an argument because it is not made active here.
    later(controller,
          [paneID, topicID](desk::LayoutController& c) { c.opener().openTopic(topicID, paneID); });
}

void ScriptureTabPopovers::openInWorkbench(desk::LayoutController& controller, const QUuid& paneID,
                                           const QString& strongs) {
    inActivePane(controller, paneID,
                 [paneID, strongs](desk::LayoutController& c) { c.opener().openWorkbench(strongs, paneID); });
}

void ScriptureTabPopovers::openCrossReference(desk::LayoutController& controller, const QUuid& paneID,
                                              std::int64_t verseID) {
    // The identifier goes on untested, unlike in openVerse; the navigator settles what it leads
    // to.
    inActivePane(controller, paneID,
                 [verseID](desk::LayoutController& c) { c.navigator().navigateToVerseID(verseID); });
}

void ScriptureTabPopovers::lookUpWord(desk::LayoutController& controller, const QString& word,
                                      std::int64_t verseID) {
    // The number is looked up at once and only the opening is queued. A word without a number
    // queues nothing.
    const auto strongs = desk::WordLookup::strongsFor(controller, word, verseID);
    if (!strongs) return;
    later(controller, [number = *strongs](desk::LayoutController& c) { c.opener().openWorkbench(number); });
}

void ScriptureTabPopovers::attach(DodozadAre::ChapterContent& fields, desk::LayoutController& controller,
                                  const QUuid& paneID, std::int64_t book, std::int64_t chapter) {
    QPointer<desk::LayoutController> weak(&controller);
    // The gestures report a verse number within the chapter, while the stores want a full
    // identifier. Adding the number to this base gives it: verse 16 becomes chapterBase + 16.
    const std::int64_t chapterBase = corpus::VerseID::chapterRange(book, chapter).first;

    if (corpus::ApparatusStore* apparatus = controller.stores().apparatus()) {
        fields.onCrossRefs = [weak, paneID, apparatus, book, chapter, chapterBase](
                                 std::int64_t verse, const QRectF& anchor, DodozadAre::RailTextView* view) {
            if (!weak) return;
            const std::int64_t verseID = chapterBase + verse;
            QList<corpus::CrossReference> found;
            // A failed read leaves the list empty, so the popover opens without references and the
            // exception does not escape into Qt's event handling.
            try {
                found = apparatus->crossReferences(verseID, crossReferenceLimit);
            } catch (const std::exception&) {
            }
            const corpus::Canon& canon = weak->reader().store().canon();
            QList<CrossRefsPopover::Ref> refs;
            refs.reserve(found.size());
            // The store's order is kept. The votes stay behind; a row carries only its target and
            // the short label.
            for (const auto& [target, votes] : found) refs.append({target, canon.shortVerseLabel(target)});
            CrossRefsPresenter::shared().present(
                reference(*weak, book, chapter, verse), refs,
                [weak](std::int64_t id) -> std::optional<QString> {
                    // Verse texts are fetched when the popover asks for them, which can be after
                    // the controller has gone; it then gets no text.
                    if (!weak) return std::nullopt;
                    return CrossRefsPresenter::verseText(id, weak->reader().store());
                },
                [weak, paneID](std::int64_t id) {
                    if (weak) openCrossReference(*weak, paneID, id);
                },
                PopoverAnchor::aroundText(anchor, view));
        };
    }

    // The lexicon opens at the first gesture that reads it, not while the chapter is built: the first
    // frame reads nothing from it.
    if (controller.stores().present().strongs) {
        // Both lexicon gestures take a copy of this, so a number chosen in either popover opens
        // the workbench for the same pane.
        auto openWorkbench = [weak, paneID](const QString& number) {
            if (weak) openInWorkbench(*weak, paneID, number);
        };
        fields.onInterlinear = [weak, book, chapter, chapterBase, openWorkbench](
                                   std::int64_t verse, const QRectF& anchor, DodozadAre::RailTextView* view) {
            // One null test covers a destroyed controller as well as a lexicon that is not
            // available, so the uses of weak further down need no test of their own.
            corpus::StrongsStore* strongs = weak ? weak->stores().strongs() : nullptr;
            if (!strongs) return;
            InterlinearPresenter::shared().present(reference(*weak, book, chapter, verse),
                                                   chapterBase + verse, *strongs, openWorkbench,
                                                   PopoverAnchor::aroundText(anchor, view));
        };
        fields.onWordStudy = [weak, chapterBase, openWorkbench](std::int64_t verse, const QString& word,
                                                                const QRectF& anchor,
                                                                DodozadAre::RailTextView* view) {
            corpus::StrongsStore* strongs = weak ? weak->stores().strongs() : nullptr;
            if (!strongs) return;
            // The presenter takes the verse in both forms, the number within the chapter and the
            // full identifier, for example 16 and chapterBase + 16.
            WordStudyPresenter::shared().present(word, verse, chapterBase + verse, *strongs, view,
                                                 weak.data(), openWorkbench,
                                                 PopoverAnchor::aroundText(anchor, view));
        };
    }
}

}  // namespace app
