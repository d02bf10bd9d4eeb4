// The scenes of the notes vault and of multi-pane desks: "notes" and "panes" (social run), "notes"
// and "workspace" (marketing run).
#include "VaultKit/VaultModel.h"
#include "desk/LayoutController.h"
#include "tools/capture/MarketingShoot.h"

#include <QWidget>

namespace app {

using layout_model::SplitEdge;
using layout_model::TabKind;

namespace {
const QString dictionaryEntry = QStringLiteral("tabernacles-feast-of");
const QString dictionarySource = QStringLiteral("easton");
}  // namespace

// Puts the sample note in a pane beside the chapter, switches it to reading mode and photographs
// both. The order matters: the vault is opened before the note's path is asked for, and the note's
// tab must exist before its mode can be set. With a null vault no note is opened, but the
// photographs are still taken.
ShootTask MarketingShoot::socialNotesScene(desk::LayoutController* controller, VaultKit::VaultModel* vault,
                                           QWidget* window, QString folder) {
    co_await resetDesk(controller);
    storeBodySize(15.0);
    co_await prepareSampleVault(vault);
    const QList<layout_model::Pane> panes = controller->layout().panes();
    // first() below needs a non-empty list; a desk without panes gives no photograph and the run
    // goes on to the next scene.
    if (panes.isEmpty()) co_return;
    splitTab(*controller, TabKind::notes, panes.first().id, SplitEdge::trailing);
    co_await sequencer_.wait(1.2);
    // Looks up the pane holding the notes tab that was just split off, so the note opens there and
    // not in the reading pane.
    if (vault)
        controller->opener().openNote(sampleNotePath(*vault),
                                      firstPaneHolding(*controller, {TabKind::notes, TabKind::note}));
    co_await sequencer_.wait(1.5);
    if (const auto paneID = firstPaneHolding(*controller, {TabKind::note})) {
        for (const layout_model::TabDescriptor& tab : controller->layout().pane(*paneID)->tabs) {
            if (tab.kind != TabKind::note) continue;
            controller->setTabState(tab.id, QStringLiteral("noteMode"), QStringLiteral("read"));
            // One note tab is enough, and stopping here means the tab list is not walked any
            // further after the state change.
            break;
        }
    }
    co_await sizeWindow(window, 567);
    navigate(*controller, 12);
    co_await sequencer_.wait(3.0);
    co_await captureAppearances(window, folder, QStringLiteral("notes"));
}

// Builds a two by two desk from a single reading pane: commentary beside it, the map under the
// commentary, the dictionary under the reading pane. A ShootTask is awaited here without a value,
// so the outcome goes through done, which must stay valid until the task ends; both callers pass a
// local of their own frame and await at once.
ShootTask MarketingShoot::splitFourPanes(desk::LayoutController* controller, bool* done) {
    *done = false;
    const QList<layout_model::Pane> panes = controller->layout().panes();
    if (panes.isEmpty()) co_return;
    // A split keeps the identifier of the pane it splits, so this names the reading pane throughout.
    const QUuid first = panes.first().id;
    splitTab(*controller, TabKind::commentary, first, SplitEdge::trailing);
    co_await sequencer_.wait(1.2);
    // Read again after the wait, because the earlier list is a copy without the new pane. Starting
    // from one pane, the list is now reading then commentary, so last() is the commentary pane.
    const QList<layout_model::Pane> after = controller->layout().panes();
    if (!after.isEmpty()) splitTab(*controller, TabKind::map, after.last().id, SplitEdge::bottom);
    co_await sequencer_.wait(1.2);
    splitTab(*controller, TabKind::dictionary, first, SplitEdge::bottom);
    co_await sequencer_.wait(1.2);
    // The lookup may find nothing, in which case the entry is not opened but the split still
    // counts as done. The callers' own waits give the entry time to load.
    if (const auto pane = firstPaneHolding(*controller, {TabKind::dictionary}))
        controller->opener().openDictionaryEntry(dictionaryEntry, dictionarySource, *pane);
    *done = true;
}

ShootTask MarketingShoot::socialPanesScene(desk::LayoutController* controller, QWidget* window,
                                           QString folder) {
    co_await resetDesk(controller);
    bool split = false;
    co_await splitFourPanes(controller, &split);
    // Without four panes the scene ends with no photograph, and the social run continues with the
    // popover close-ups.
    if (!split) co_return;
    co_await sizeWindow(window, 685);
    navigate(*controller, 1);
    co_await sequencer_.wait(3.5);
    co_await captureAppearances(window, folder, QStringLiteral("panes"));
}

ShootTask MarketingShoot::marketingNotesScene(desk::LayoutController* controller, VaultKit::VaultModel* vault,
                                              QWidget* window, QString folder) {
    // Unlike the social notes scene, this one keeps the window frame and the text size as they
    // are, and clears the desk by closing tabs instead of resetting it.
    co_await prepareSampleVault(vault);
    // The chapter beside the note about it: a note alone left most of the window empty.
    closeAllButReading(*controller);
    co_await sequencer_.wait(0.6);
    splitRight(*controller, TabKind::notes);
    co_await sequencer_.wait(1.2);
    if (vault)
        controller->opener().openNote(sampleNotePath(*vault),
                                      firstPaneHolding(*controller, {TabKind::notes, TabKind::note}));
    co_await sequencer_.wait(1.5);
    if (const auto paneID = firstPaneHolding(*controller, {TabKind::note}))
        for (const layout_model::TabDescriptor& tab : controller->layout().pane(*paneID)->tabs)
            if (tab.kind == TabKind::note) {
                controller->setTabState(tab.id, QStringLiteral("noteMode"), QStringLiteral("read"));
                break;
            }
    navigate(*controller, 12);
    co_await sequencer_.wait(2.0);
    co_await captureAppearances(window, folder, QStringLiteral("notes"));
}

ShootTask MarketingShoot::marketingWorkspaceScene(desk::LayoutController* controller, QWidget* window,
                                                  QString folder) {
    for (const layout_model::Pane& pane : controller->layout().panes())
        for (const layout_model::TabDescriptor& tab : pane.tabs)
            if (tab.kind != TabKind::scripture) controller->closeTab(tab.id);
    // Counts what is left from a fresh layout. If the desk held only a note and a map, for
    // instance, nothing remains, and a scripture tab is added so that splitFourPanes has a reading
    // pane to start from.
    bool anyTab = false;
    for (const layout_model::Pane& pane : controller->layout().panes())
        anyTab = anyTab || !pane.tabs.isEmpty();
    if (!anyTab) controller->addTab(TabKind::scripture);
    co_await sequencer_.wait(1.0);
    bool split = false;
    co_await splitFourPanes(controller, &split);
    if (!split) co_return;
    // No passage is chosen here, so the reading pane shows the one left by the earlier scenes.
    co_await sequencer_.wait(3.0);
    co_await captureAppearances(window, folder, QStringLiteral("workspace"));
}

}  // namespace app
