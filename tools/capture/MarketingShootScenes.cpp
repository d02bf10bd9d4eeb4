// The scenes of the reader and its neighbours: reader, workbench and atlas (marketing run); hero,
// dialogue, languages, commentary and atlas (social run); and the popover close-ups.
#include "app/popovers/CommentaryPopoverPresenter.h"
#include "app/popovers/CrossRefsPresenter.h"
#include "app/popovers/RefChip.h"
#include "app/popovers/TopicPopoverPresenter.h"
#include "corpus/ApparatusStore.h"
#include "corpus/CommentaryStore.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "platform/Popover.h"
#include "platform/Settings.h"
#include "tools/capture/MarketingShoot.h"

#include <QWidget>
#include <exception>

namespace app {

using layout_model::SplitEdge;
using layout_model::TabKind;

namespace {
// Taken from ShootScript and not written as numbers, so the popover scenes follow the script when
// its passage changes.
constexpr std::int64_t john = desk::ShootScript::sceneBook;
constexpr std::int64_t chapter = desk::ShootScript::sceneChapter;
}  // namespace

// The value stays in the settings until the next call, so a scene that sets none inherits it:
// commentaryScene stores 16 and socialAtlasScene is photographed at 16 too. The function does not
// wait; the caller's next wait gives the views time to lay out again.
void MarketingShoot::storeBodySize(double size) {
    // The views observe the settings' change signal: that is the change notice.
    platform::Settings::standard().setValue(QStringLiteral("bodySize"), size);
}

// --- Marketing run ---

ShootTask MarketingShoot::readerScene(desk::LayoutController* controller, QWidget* window, QString folder) {
    // Calls the reset directly because resetDesk() would add its own wait of 1.2 in place of the
    // 1.0 below.
    inlineReset(*controller);
    co_await sequencer_.wait(1.0);
    splitRight(*controller, TabKind::commentary);
    co_await sequencer_.wait(1.2);
    navigate(*controller, 1);
    co_await sequencer_.wait(1.5);
    // Writes mkt-reader-dark.png, then mkt-reader-light.png; the other scenes name their files
    // from the stem in the same way.
    co_await captureAppearances(window, folder, QStringLiteral("reader"));
}

ShootTask MarketingShoot::workbenchScene(desk::LayoutController* controller, QWidget* window,
                                         QString folder) {
    // The active pane is the commentary pane the reader scene split off.
    controller->opener().openWorkbench(QStringLiteral("G26"));
    co_await sequencer_.wait(2.0);
    co_await captureAppearances(window, folder, QStringLiteral("workbench"));
}

ShootTask MarketingShoot::marketingAtlasScene(desk::LayoutController* controller, QWidget* window,
                                              QString folder) {
    // Removes the pane that the reader and workbench scenes used, so the atlas is set up beside
    // the reading pane alone.
    closeAllButReading(*controller);
    co_await sequencer_.wait(0.8);
    atlasSetUp(*controller);
    co_await sequencer_.wait(3.0);
    co_await captureAppearances(window, folder, QStringLiteral("atlas"));
}

// --- Social run ---

// The closing steps of a social scene: the window height, the passage (none for verse 0), the wait
// for the desk to settle, then the dark and light photographs (none without a stem).
ShootTask MarketingShoot::socialClose(desk::LayoutController* controller, QWidget* window, QString folder,
                                      QString stem, double contentHeight, int verse, double settle) {
    // Sizing comes before navigation so that the passage is placed in the final height. For the
    // hero scene the waits before the dark photograph add up to 4.9: 1.2 in sizeWindow, 2.5 to
    // settle and 1.2 in captureAppearances.
    co_await sizeWindow(window, contentHeight);
    if (verse > 0) navigate(*controller, verse);
    co_await sequencer_.wait(settle);
    if (!stem.isEmpty()) co_await captureAppearances(window, folder, stem);
}

ShootTask MarketingShoot::heroScene(desk::LayoutController* controller, QWidget* window, QString folder) {
    co_await resetDesk(controller);
    storeBodySize(16);
    co_await socialClose(controller, window, folder, QStringLiteral("hero"), 593, 1, 2.5);
}

// Does not reset the desk: it reuses the one heroScene left and changes only the text size, the
// window height and the verse.
ShootTask MarketingShoot::dialogueScene(desk::LayoutController* controller, QWidget* window, QString folder) {
    storeBodySize(18);
    co_await socialClose(controller, window, folder, QStringLiteral("dialogue"), 558, 48, 3.0);
}

ShootTask MarketingShoot::languagesScene(desk::LayoutController* controller, QWidget* window,
                                         QString folder) {
    storeBodySize(15);
    splitRight(*controller, TabKind::workbench);
    co_await sequencer_.wait(1.2);
    // Names the pane explicitly, where the marketing workbench scene relies on the active one. If
    // no pane holds a workbench, the word is not opened but the photographs are still taken.
    if (const auto pane = firstPaneHolding(*controller, {TabKind::workbench}))
        controller->opener().openWorkbench(QStringLiteral("G225"), *pane);
    co_await socialClose(controller, window, folder, QStringLiteral("languages"), 895, 32, 3.0);
}

ShootTask MarketingShoot::commentaryScene(desk::LayoutController* controller, QWidget* window,
                                          QString folder) {
    // Needed to drop the workbench pane of the languages scene before the commentary is split off.
    co_await resetDesk(controller);
    storeBodySize(16);
    splitRight(*controller, TabKind::commentary);
    co_await sequencer_.wait(1.2);
    co_await socialClose(controller, window, folder, QStringLiteral("commentary"), 895, 12, 3.0);
}

ShootTask MarketingShoot::socialAtlasScene(desk::LayoutController* controller, QWidget* window,
                                           QString folder) {
    co_await resetDesk(controller);
    atlasSetUp(*controller);
    // Verse 0 skips the navigation, so the desk stays as atlasSetUp arranged it.
    co_await socialClose(controller, window, folder, QStringLiteral("atlas"), 720, 0, 3.5);
}

// Photographs two popovers over the same passage, the commentary and then the cross references.
// Each is shown, given time to fill, photographed and closed before the next. A missing commentary
// store skips only the first; a missing text view or apparatus store ends the scene.
ShootTask MarketingShoot::peekScenes(desk::LayoutController* controller, QWidget* window, QString folder) {
    co_await resetDesk(controller);
    storeBodySize(16);
    // The empty stem leaves out the usual photographs. It also leaves the appearance alone, and
    // the files ending in "-dark" are right because the earlier scenes left the application dark.
    co_await socialClose(controller, window, folder, {}, 800, 12, 2.5);

    window->raise();
    window->activateWindow();
    QWidget* textView = findReadingTextView(window);
    if (!textView) co_return;
    const QRect bounds = textView->rect();
    // In the text view's own coordinates, near its left edge and 28 percent down: a view 500 high
    // gives a 10 by 10 square at (26, 140).
    const QRect anchor(bounds.x() + 26, bounds.y() + int(0.28 * bounds.height()), 10, 10);
    // Verse 12 is written out three times in this scene, in the navigation above, in this label
    // and in the commentary popover below; they have to change together.
    const QString reference = controller->navigator().chapterLabel(john, chapter) + QStringLiteral(":12");
    corpus::CommentaryStore* commentary = controller->stores().commentary();
    corpus::ApparatusStore* apparatus = controller->stores().apparatus();

    if (commentary) {
        CommentaryPopoverPresenter& presenter = CommentaryPopoverPresenter::shared();
        presenter.show(john, chapter, 12, *controller, *commentary,
                       CommentaryPopoverPresenter::Mode::Kind::peek, textView, anchor,
                       platform::Settings::standard());
        co_await sequencer_.wait(2.5);
        captureWithPopovers(window, folder, QStringLiteral("peek"));
        // captureWithPopovers takes every visible popover wide enough, so one left open here would
        // also appear among the "crossrefs" images.
        presenter.popover()->close();
        co_await sequencer_.wait(1.0);
    }
    if (!apparatus) co_return;

    QList<corpus::CrossReference> found;
    try {
        found = apparatus->crossReferences(popoverVerseID, 40);
    } catch (const std::exception&) {
        // The popover shows its empty state.
    }
    const corpus::Canon& canon = controller->reader().store().canon();
    QList<CrossRefsPopover::Ref> refs;
    // Keeps the order the store returned and drops the votes; only the verse and its label reach
    // the popover.
    for (const auto& [target, votes] : found) refs.append({target, canon.shortVerseLabel(target)});
    // The callback below is handed to a shared presenter and may be called later, so it holds a
    // pointer that turns null when the controller is destroyed and then answers with no text.
    QPointer<desk::LayoutController> weak(controller);
    CrossRefsPresenter& crossRefs = CrossRefsPresenter::shared();
    crossRefs.present(
        reference, refs,
        [weak](std::int64_t id) -> std::optional<QString> {
            if (!weak) return std::nullopt;
            return CrossRefsPresenter::verseText(id, weak->reader().store());
        },
        [](std::int64_t) {}, PopoverAnchor{textView, anchor});
    co_await sequencer_.wait(2.5);
    captureWithPopovers(window, folder, QStringLiteral("crossrefs"));
    crossRefs.popover()->close();
    co_await sequencer_.wait(1.0);
}

ShootTask MarketingShoot::topicsScene(desk::LayoutController* controller, QWidget* window, QString folder) {
    co_await resetDesk(controller);
    storeBodySize(16);
    co_await socialClose(controller, window, folder, {}, 895, 12, 2.5);

    window->raise();
    window->activateWindow();
    QWidget* textView = findReadingTextView(window);
    corpus::ApparatusStore* apparatus = controller->stores().apparatus();
    // Both are needed: the view anchors the popover and the store supplies its topics. Lacking
    // either, the scene ends without an image.
    if (!textView || !apparatus) co_return;
    QList<corpus::TopicTag> tags;
    try {
        // A throw leaves tags empty, so the choice below is made from an empty list; when it
        // yields no tag, nothing is photographed.
        tags = apparatus->topicTags(john, chapter);
    } catch (const std::exception&) {
    }
    const auto tag = chooseTopicTag(tags);
    if (!tag) co_return;
    // The popover's actions only close it: the photograph must not move the desk.
    TopicPopoverPresenter::shared().show(
        tag->topicID, tag->name, tag->verseID, apparatus, controller->reader().store(),
        {[](std::int64_t) {}, [](const QString&) {}, [](const QString&, const QString&, std::int64_t) {}},
        textView, platform::Settings::standard());
    co_await sequencer_.wait(2.5);
    // Writes mkt-topics-dark.png for the window and, for the first popover, mkt-topics-pop0.png
    // with its offset in mkt-topics-pop0.txt. The popover stays open, as this is the last social
    // scene and finish() follows.
    captureWithPopovers(window, folder, QStringLiteral("topics"));
}

}  // namespace app
