/*
 * Checks how a layout of nested splits is drawn, dragged and saved. The fixture shows a layout
 * through a controller and a widget tree; the tests look up split views by path and pane views by
 * pane, then compare geometry, the controller's layout and the saved file. A divider drag first
 * changes only the drawn ratio; after the release the new ratio reaches the controller's layout,
 * and the save follows later. Publishing and widget deletion can lag behind a call, so tests wait,
 * settle or flush before they check results.
 */
#include "PanesFixture.h"
#include "desk/SplitRatios.h"
#include "platform/FileWriteQueue.h"

#include <QSignalSpy>
#include <cmath>
#include <limits>

namespace panestest {
namespace {

using app::PaneView;
using app::SplitView;

// H(0.5)[A, V(0.3)[B, C]]
struct ThreePanes {
    // Held as members because tests pass these same panes to view() after the tree is shown, so
    // the tree must be built from them and not from fresh ones.
    Pane a = pane({tab(TabKind::scripture, "1001001")});
    Pane b = pane({tab(TabKind::dictionary)});
    Pane c = pane({tab(TabKind::notes)});
    LayoutNode root() const { return split(a, split(b, c, Axis::vertical, 0.3)); }
};

// The divider is 6 pixels wide and centred on the ratio, so each child gives up 3: 0.3 of 600 is
// 180, giving 177 before it and 600 - 180 - 3 = 417 after it. A length too short for the divider,
// such as 4 (2 - 3 = -1), gives zero rather than a negative size.
TEST(SplitViewGeometry, ChildLengthsAndSpaceNames) {
    struct Case {
        double ratio;
        int length;
        int first;
        int second;
    } cases[] = {{0.5, 1000, 497, 497}, {0.3, 600, 177, 417}, {0.5, 4, 0, 0}, {0.15, 0, 0, 0}};
    for (const Case& c : cases) {
        const auto [first, second] = desk::SplitRatios::childLengths(c.ratio, c.length);
        EXPECT_EQ(first, c.first) << c.ratio << " of " << c.length;
        EXPECT_EQ(second, c.second) << c.ratio << " of " << c.length;
    }
    // One digit is added per step down the tree, 1 for true and 0 for false. False leads to the
    // second child: in the next test the split beside pane A is found at {false} and named
    // "split-0".
    EXPECT_EQ(desk::SplitRatios::spaceName({}), "split-");
    EXPECT_EQ(desk::SplitRatios::spaceName({true}), "split-1");
    EXPECT_EQ(desk::SplitRatios::spaceName({true, false}), "split-10");
}

// Child frames are relative to their own split, so pane B starts at (0, 0) although its split
// begins at x 503 of the tree. The lengths add up along each axis: 497 + 6 + 497 = 1000 and 177 +
// 6 + 417 = 600.
TEST_F(PanesTest, NestedSplitsGiveEachChildItsComputedFrame) {
    ThreePanes t;
    show(t.root());
    SplitView* outer = tree->splitView({});
    SplitView* inner = tree->splitView({false});
    ASSERT_TRUE(outer && inner);
    EXPECT_EQ(outer->objectName(), "split-");
    EXPECT_EQ(inner->objectName(), "split-0");
    EXPECT_EQ(view(t.a)->geometry(), QRect(0, 0, 497, 600));
    EXPECT_EQ(outer->divider()->geometry(), QRect(497, 0, 6, 600));
    EXPECT_EQ(inner->geometry(), QRect(503, 0, 497, 600));
    EXPECT_EQ(view(t.b)->geometry(), QRect(0, 0, 497, 177));
    EXPECT_EQ(inner->divider()->geometry(), QRect(0, 177, 497, 6));
    EXPECT_EQ(view(t.c)->geometry(), QRect(0, 183, 497, 417));
    // Each child is a child widget of its split, so it is clipped to its own frame.
    EXPECT_EQ(view(t.b)->parentWidget(), inner);
}

// The pointer ends at x 505, only 5 pixels from the divider's centre at 500. Such a movement must
// not turn into a ratio of 0.505, a publish or a pending save.
TEST_F(PanesTest, ShortDividerMovementChangesNothing) {
    ThreePanes t;
    show(t.root());
    QSignalSpy changes(controller.get(), &desk::LayoutController::layoutChanged);
    dragDivider(tree->splitView({})->divider(), {{505, 300}});
    settle();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(controller->persistence().hasPendingSave());
    EXPECT_EQ(view(t.a)->width(), 497);
}

TEST_F(PanesTest, DragMovesAtOnceAndStoresTheClampedRatioOnceAfterwards) {
    ThreePanes t;
    show(t.root());
    ASSERT_TRUE(QFileInfo::exists(layoutFile()));
    QSignalSpy changes(controller.get(), &desk::LayoutController::layoutChanged);
    SplitView* outer = tree->splitView({});
    // The final false leaves the button down, so the state in mid-drag can be checked before the
    // release is sent below. The last point, x 100 of 1000, asks for 0.1 and is held at 0.15,
    // which makes pane A 150 - 3 = 147 wide.
    dragDivider(outer->divider(), {{400, 300}, {250, 310}, {100, 320}}, false);
    settle();
    // While dragging: the ratio is clamped and drawn, nothing is published or saved.
    EXPECT_DOUBLE_EQ(outer->shownRatio(), 0.15);
    EXPECT_EQ(view(t.a)->width(), 147);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(controller->persistence().hasPendingSave());

    sendMouse(outer->divider(), QEvent::MouseButtonRelease, {0, 0}, Qt::NoButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return changes.count() > 0; }));
    // Settling after the first change gives a second publish the chance to show up, so the count
    // of one means something.
    settle();
    EXPECT_EQ(changes.count(), 1);
    const Split* root = controller->layout().root.asSplit();
    ASSERT_TRUE(root);
    EXPECT_DOUBLE_EQ(root->ratio, 0.15);
    EXPECT_DOUBLE_EQ(root->second.asSplit()->ratio, 0.3);
    EXPECT_EQ(view(t.a)->width(), 147);
    // One save, one interval after the drag.
    EXPECT_TRUE(controller->persistence().hasPendingSave());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !controller->persistence().hasPendingSave(); }));
    // No pending save only means the write has been handed over; reading before the queue is done
    // could find the earlier file.
    platform::FileWriteQueue::shared().waitFor(layoutFile());  // written on the writer thread
    QFile file(layoutFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto saved = Layout::decodeValidated(file.readAll());
    ASSERT_TRUE(saved);
    EXPECT_DOUBLE_EQ(saved->root.asSplit()->ratio, 0.15);
    EXPECT_EQ(changes.count(), 1);
}

// The pointer's x over the width of 1000 gives the ratio, held between 0.15 and 0.85: 990 asks for
// 0.99 and stores 0.85, while 600 stores 0.6 as it is. The wait looks for a ratio other than the
// starting 0.5, so a case that stores 0.5 would time out here.
TEST_F(PanesTest, DragToEitherEndIsClamped) {
    struct Case {
        double x;
        double stored;
    } cases[] = {{-40, 0.15}, {0, 0.15}, {990, 0.85}, {1400, 0.85}, {600, 0.6}};
    for (const Case& c : cases) {
        ThreePanes t;
        show(t.root());
        dragDivider(tree->splitView({})->divider(), {{450, 300}, {c.x, 300}});
        ASSERT_TRUE(testsupport::waitUntil([&] { return controller->layout().root.asSplit()->ratio != 0.5; }))
            << c.x;
        EXPECT_DOUBLE_EQ(controller->layout().root.asSplit()->ratio, c.stored) << c.x;
    }
}

TEST_F(PanesTest, NestedDividerChangesOnlyItsOwnRatio) {
    ThreePanes t;
    show(t.root());
    SplitView* inner = tree->splitView({false});
    // Points are in the inner split's own coordinates: y 300 of its height of 600 gives 0.5, so
    // pane B becomes 300 - 3 = 297 high.
    dragDivider(inner->divider(), {{250, 150}, {250, 300}});
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return controller->layout().root.asSplit()->second.asSplit()->ratio != 0.3; }));
    settle();
    const Split* root = controller->layout().root.asSplit();
    EXPECT_DOUBLE_EQ(root->ratio, 0.5);
    EXPECT_DOUBLE_EQ(root->second.asSplit()->ratio, 0.5);
    EXPECT_EQ(root->first, LayoutNode(t.a));
    EXPECT_EQ(view(t.b)->height(), 297);
    // The split view is the same widget as before the drag; a ratio change must not rebuild it.
    EXPECT_EQ(tree->splitView({false}), inner);
}

TEST_F(PanesTest, DamagedRatiosFromDiskNeverHideOrInvertAPane) {
    // Written straight into the launch file: the layout format keeps a ratio as read.
    for (const char* ratio : {"1.5", "-0.2", "0", "1", "1e300", "1e999"}) {
        ThreePanes t;
        Layout layout(t.root());
        QByteArray json = layout.encoded();
        // Only the outer ratio matches this text; the inner 0.3 stays valid.
        json.replace("\"ratio\":0.5", QByteArray("\"ratio\":") + ratio);
        {
            // The inner scope closes the file, which flushes it, before the new controller reads
            // it in its constructor.
            QDir().mkpath(home.supportDir());
            QFile file(layoutFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(json);
        }
        // The tree shows the old controller, so it goes first.
        tree.reset();
        controller = std::make_unique<desk::LayoutController>(*reader, nullptr, *stores, false);
        if (controller->layout().panes().size() != 3) continue;  // the file was refused: the seed shows
        showTree();
        for (const Pane& p : {t.a, t.b, t.c}) {
            PaneView* v = view(p);
            ASSERT_TRUE(v) << ratio;
            EXPECT_GT(v->width(), 0) << ratio;
            EXPECT_GT(v->height(), 0) << ratio;
            const QRect inTree(v->mapTo(tree.get(), QPoint(0, 0)), v->size());
            EXPECT_TRUE(tree->rect().contains(inTree)) << ratio;
        }
    }
    // And a ratio that is not a number, as a damaged tree could hold it in memory.
    ThreePanes t;
    show(split(t.a, split(t.b, t.c, Axis::vertical, std::numeric_limits<double>::quiet_NaN()),
               Axis::horizontal, std::numeric_limits<double>::infinity()));
    for (const Pane& p : {t.a, t.b, t.c}) {
        EXPECT_GT(view(p)->width(), 0);
        EXPECT_GT(view(p)->height(), 0);
    }
    // An infinite ratio falls back to an even split, 500 - 3 = 497, and is not clamped to the
    // upper limit, which would give 847.
    EXPECT_EQ(view(t.a)->width(), 497);
}

// At most one pane is marked. No active pane, or an id that belongs to none of the panes, marks
// nothing: -1 equals no index in the loop.
TEST_F(PanesTest, ActiveMarkerOnlyOnTheActivePane) {
    ThreePanes t;
    show(t.root());
    struct Case {
        std::optional<QUuid> active;
        int marked;  // index into a, b, c; -1 none
    } cases[] = {{t.b.id, 1}, {t.a.id, 0}, {std::nullopt, -1}, {QUuid::createUuid(), -1}};
    for (const Case& c : cases) {
        controller->setActivePaneID(c.active);
        settle();
        const QList<Pane> panes{t.a, t.b, t.c};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(view(panes[i])->showsActiveMarker(), i == c.marked) << i;
    }
    // The marker lets clicks through to the tab strip beneath it.
    auto* marker = view(t.a)->findChild<QWidget*>("activePaneMarker");
    ASSERT_TRUE(marker);
    EXPECT_TRUE(marker->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(marker->geometry(), QRect(0, 0, 497, 2));
}

// The guarded pointers become null when their widget is deleted, so they tell a kept widget from a
// new one, even one at a reused address. Deferred deletes are flushed before the checks so that a
// discarded widget can't still look alive.
TEST_F(PanesTest, BodySurvivesUnrelatedPublishesAndATabSwitchBuildsANewOne) {
    Pane a = pane({tab(TabKind::dictionary), tab(TabKind::notes)});
    Pane b = pane({tab(TabKind::search)});
    show(split(a, b));
    QPointer<app::TabBody> body = view(a)->body();
    QPointer<PaneView> paneA = view(a);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->tabID(), a.tabs[0].id);

    const int renders = tree->renderCount();
    controller->setVisibleVerseID(43003016);
    controller->setTabState(b.tabs[0].id, "query", "grace");
    controller->setActivePaneID(b.id);
    controller->history().setBackStack({1001001});
    settings().setValue("bodySize", 18);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !tree->isRenderPending(); }));
    flushDeletes();
    EXPECT_EQ(tree->renderCount(), renders + 1);  // one pass for the whole burst
    EXPECT_EQ(view(a), paneA);
    EXPECT_EQ(view(a)->body(), body);

    // A split beside the pane moves the pane's view into the new split, body and all.
    const Pane current = *controller->layout().pane(a.id);
    controller->setLayout(Layout(split(split(current, pane({tab(TabKind::topics)}), Axis::vertical), b)));
    settle();
    flushDeletes();
    EXPECT_EQ(view(a), paneA);
    EXPECT_EQ(view(a)->body(), body);

    // Clicking the other chip selects it on the next turn; the pane then builds the other body.
    QList<app::TabChip*> chips = view(a)->tabChips();
    ASSERT_EQ(chips.size(), 2);
    chips[1]->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return controller->layout().pane(a.id)->activeTab == 1; }));
    settle();
    flushDeletes();
    EXPECT_TRUE(body.isNull());
    ASSERT_TRUE(view(a)->body());
    EXPECT_EQ(view(a)->body()->tabID(), a.tabs[1].id);

    // Back to the first tab: a fresh body again, never the old one.
    controller->selectTab(0, a.id);
    settle();
    EXPECT_EQ(view(a)->body()->tabID(), a.tabs[0].id);
}

// A desk whose dictionary kind has no body maker: its tabs show the placeholder.
struct PlaceholderPanesTest : PanesTest {
    // Changes a copy of the base environment, so the other kinds keep their body makers and other
    // tests are unaffected.
    app::PaneEnvironment environment() override {
        app::PaneEnvironment env = PanesTest::environment();
        env.bodies.remove(TabKind::dictionary);
        return env;
    }
};

// The label follows the active tab: verse id 43003016 (book 43, chapter 3, verse 16) is announced
// by chapter as "John 3". Index 3 in a pane with one tab selects nothing, so that pane has no body
// and is labelled empty instead of reading past the list. The canvas tab gets a real body, but its
// title is blank.
TEST_F(PlaceholderPanesTest, PaneLabelAndPlaceholders) {
    Pane scripture = pane({tab(TabKind::scripture, "43003016")});
    Pane dictionary = pane({tab(TabKind::dictionary)});
    Pane outOfRange = pane({tab(TabKind::notes)});
    outOfRange.activeTab = 3;  // as a stored file may hold it
    Pane canvas = pane({tab(TabKind::canvas)});
    show(split(split(scripture, dictionary), split(outOfRange, canvas)));
    // The canvas tab is gone only when a layout is read from disk; in memory it is kept.
    EXPECT_EQ(view(scripture)->accessibleName(), "Pane: John 3");
    EXPECT_EQ(view(dictionary)->accessibleName(), "Pane: Dictionary");
    auto* placeholder = qobject_cast<app::PlaceholderTabBody*>(view(dictionary)->body());
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->text(), "dictionary");
    EXPECT_EQ(view(outOfRange)->accessibleName(), "Pane: empty");
    EXPECT_EQ(view(outOfRange)->body(), nullptr);
    ASSERT_TRUE(view(canvas)->body());
    EXPECT_FALSE(qobject_cast<app::PlaceholderTabBody*>(view(canvas)->body()));
    EXPECT_EQ(view(canvas)->accessibleName(), "Pane: ");
}

}  // namespace
}  // namespace panestest
