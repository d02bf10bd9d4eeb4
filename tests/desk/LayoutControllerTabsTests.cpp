#include "DeskFixture.h"

#include <QSignalSpy>
#include <cmath>

using namespace desktest;
using desk::LayoutController;
using layout_model::SplitEdge;

namespace {

struct TabsTest : ControllerTest {};

}  // namespace

TEST_F(TabsTest, SelectTabClampsTheIndexActivatesThePaneAndSyncsTheReader) {
    const Pane notes = pane({tab(TabKind::notes)});
    const Pane three =
        pane({tab(TabKind::scripture, "19023001"), tab(TabKind::map), tab(TabKind::scripture, "43003016")});
    install(Layout(split(notes, three)));
    const struct {
        std::int64_t index, shown;
    } cases[] = {{9, 2}, {-4, 0}, {std::numeric_limits<std::int64_t>::min(), 0}, {1, 1}, {2, 2}};
    for (const auto& c : cases) {
        desk->selectTab(c.index, three.id);
        EXPECT_EQ(desk->layout().pane(three.id)->activeTab, c.shown) << c.index;
        EXPECT_EQ(desk->activePaneID(), three.id);
    }
    // The last selection showed John 3:16; showing the map tab leaves the reader where it was.
    EXPECT_EQ(reader->bookNum(), 43);
    desk->selectTab(1, three.id);
    EXPECT_EQ(reader->bookNum(), 43);
    desk->selectTab(0, three.id);
    EXPECT_EQ(reader->bookNum(), 19);
    EXPECT_EQ(reader->chapterNum(), 23);
    EXPECT_TRUE(desk->persistence().hasPendingSave());

    const Layout before = desk->layout();
    desk->selectTab(0, QUuid::createUuid());
    EXPECT_EQ(desk->layout(), before);
    EXPECT_EQ(desk->activePaneID(), three.id);
}

TEST_F(TabsTest, RecentPanesAreNewestFirstWithoutDuplicatesAndAtMostTwelve) {
    const QUuid seedPane = desk->layout().panes().first().id;
    EXPECT_EQ(desk->recentPaneIDs(), QList<QUuid>{seedPane});
    const QUuid p1 = QUuid::createUuid(), p2 = QUuid::createUuid();
    desk->setActivePaneID(p1);
    desk->setActivePaneID(p2);
    desk->setActivePaneID(p1);
    EXPECT_EQ(desk->recentPaneIDs(), (QList<QUuid>{p1, p2, seedPane}));

    QList<QUuid> thirteen;
    for (int i = 0; i < 13; ++i) {
        thirteen.prepend(QUuid::createUuid());
        desk->setActivePaneID(thirteen.first());
    }
    EXPECT_EQ(desk->recentPaneIDs(), thirteen.mid(0, 12));

    QSignalSpy spy(desk.get(), &LayoutController::activePaneIDChanged);
    desk->setActivePaneID(std::nullopt);  // no pane: the list stays
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(desk->recentPaneIDs(), thirteen.mid(0, 12));
    // With no id set the first pane answers for the active one.
    EXPECT_EQ(desk->activePane()->id, desk->layout().panes().first().id);
}

TEST_F(TabsTest, ClosingTabs) {
    // The only tab of the only pane stays, the active pane too, and the save is still scheduled.
    const Pane lone = desk->layout().panes().first();
    const QUuid elsewhere = QUuid::createUuid();
    desk->setActivePaneID(elsewhere);
    desk->closeTab(lone.tabs.first().id);
    EXPECT_EQ(desk->layout().panes(), QList<Pane>{lone});
    EXPECT_EQ(desk->activePaneID(), elsewhere);
    EXPECT_TRUE(desk->persistence().hasPendingSave());

    // The only tab of one of two panes: the pane goes, its split collapses, the other becomes active.
    const Pane left = pane({tab(TabKind::notes)});
    const Pane right = pane({tab(TabKind::map)});
    install(Layout(split(left, right)));
    desk->setActivePaneID(left.id);
    desk->closeTab(right.tabs.first().id);
    EXPECT_EQ(desk->layout().root, LayoutNode(left));
    EXPECT_EQ(desk->activePaneID(), left.id);

    // The shown second of three: index 1 stays, so the former third is shown; the active pane is kept.
    const Pane three = pane({tab(TabKind::notes), tab(TabKind::map), tab(TabKind::topics)}, std::nullopt, 1);
    install(Layout(split(left, three)));
    desk->closeTab(three.tabs[1].id);
    const Pane after = *desk->layout().pane(three.id);
    EXPECT_EQ(after.activeTab, 1);
    EXPECT_EQ(after.activeTabDescriptor()->id, three.tabs[2].id);
    EXPECT_EQ(desk->activePaneID(), left.id);
    // Closing the shown last tab shows the new last one.
    desk->closeTab(three.tabs[2].id);
    EXPECT_EQ(desk->layout().pane(three.id)->activeTab, 0);

    // The close command closes the shown tab of the active pane; unknown ids change nothing.
    desk->selectTab(0, left.id);
    desk->addTab(TabKind::map, left.id);
    desk->closeActiveTab();
    EXPECT_EQ(desk->layout().pane(left.id)->tabs, left.tabs);
    const Layout before = desk->layout();
    desk->closeTab(QUuid::createUuid());
    EXPECT_EQ(desk->layout(), before);
}

TEST_F(TabsTest, AddTabBuildsEachKindAtTheReadersChapter) {
    const struct {
        TabKind kind;
        const char* resourceID;
        std::optional<QString> position;
    } cases[] = {
        {TabKind::scripture, "kjv", "19023001"},
        {TabKind::commentary, "commentary", "19023001"},
        {TabKind::dictionary, "dictionaries", std::nullopt},
        {TabKind::workbench, "strongs", std::nullopt},
        {TabKind::people, "apparatus", std::nullopt},
        {TabKind::library, "library", std::nullopt},
        {TabKind::map, "geo", std::nullopt},
        {TabKind::topics, "topics", std::nullopt},
        {TabKind::note, "", std::nullopt},
        {TabKind::search, "", std::nullopt},
        {TabKind::notes, "", std::nullopt},
    };
    const Pane other = pane({tab(TabKind::notes)});
    install(Layout(split(desk->layout().root, other)));
    reader->setBookNum(19);
    reader->setChapterNum(23);
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.kind).toStdString());
        desk->setActivePaneID(std::nullopt);  // the first pane answers
        const auto id = desk->addTab(c.kind, other.id);
        ASSERT_TRUE(id.has_value());
        const Pane holder = *desk->layout().pane(other.id);
        const TabDescriptor added = *holder.activeTabDescriptor();
        EXPECT_EQ(added.id, *id);
        EXPECT_EQ(added.kind, c.kind);
        EXPECT_EQ(added.resourceID, c.resourceID);
        EXPECT_EQ(added.position, c.position);
        EXPECT_TRUE(added.state.isEmpty());
        EXPECT_EQ(desk->activePaneID(), other.id);
    }

    // No pane id: the active pane. The canvas and unknown panes are refused without a change.
    const QUuid first = desk->layout().panes().first().id;
    desk->setActivePaneID(first);
    ASSERT_TRUE(desk->addTab(TabKind::map).has_value());
    EXPECT_EQ(desk->layout().pane(first)->tabs.size(), 2);
    desk->persistence().flush();
    const Layout before = desk->layout();
    EXPECT_FALSE(desk->addTab(TabKind::canvas).has_value());
    EXPECT_FALSE(desk->addTab(TabKind::canvas, first).has_value());
    EXPECT_FALSE(desk->addTab(TabKind::map, QUuid::createUuid()).has_value());
    EXPECT_EQ(desk->layout(), before);
    EXPECT_FALSE(desk->persistence().hasPendingSave());
}

TEST_F(TabsTest, AddingAtAnEdgeAndMovingTabs) {
    const Pane reading = pane({tab(TabKind::scripture, "43003016"), tab(TabKind::notes)}, "A", 1);
    install(Layout(reading));
    desk->addTabAtEdge(TabKind::map, reading.id, SplitEdge::bottom);
    const Split* s = desk->layout().root.asSplit();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->axis, Axis::vertical);
    ASSERT_TRUE(s->first.isPane() && s->second.isPane());
    EXPECT_EQ(s->first.asPane()->id, reading.id);
    EXPECT_EQ(s->first.asPane()->tabs, reading.tabs);
    const Pane lower = *s->second.asPane();
    ASSERT_EQ(lower.tabs.size(), 1);
    EXPECT_EQ(lower.tabs.first().kind, TabKind::map);
    EXPECT_EQ(desk->activePaneID(), lower.id);

    // Moving the scripture tab into the map's pane activates that pane and the reader follows the tab.
    EXPECT_EQ(reader->bookNum(), 1);
    desk->moveTab(reading.tabs.first().id, lower.id, std::nullopt);
    EXPECT_EQ(desk->activePaneID(), lower.id);
    EXPECT_EQ(desk->layout().pane(lower.id)->activeTabDescriptor()->id, reading.tabs.first().id);
    EXPECT_EQ(reader->bookNum(), 43);
    EXPECT_EQ(reader->chapterNum(), 3);

    // An unknown tab moves nothing, leaves no active pane, and still schedules a save.
    desk->persistence().flush();
    const Layout before = desk->layout();
    desk->moveTab(QUuid::createUuid(), lower.id, SplitEdge::leading);
    EXPECT_EQ(desk->layout(), before);
    EXPECT_EQ(desk->activePaneID(), std::nullopt);
    EXPECT_TRUE(desk->persistence().hasPendingSave());
}

TEST_F(TabsTest, TabStateInsertsAndOverwritesAndUnknownTabsSaveNothing) {
    const QUuid id = desk->layout().panes().first().tabs.first().id;
    desk->setTabState(id, "sync", "0");
    desk->setTabState(id, "scroll", "3.4:5");
    desk->setTabState(id, "sync", "");  // empty text is stored, never removed
    const QMap<QString, QString> expected{{"sync", ""}, {"scroll", "3.4:5"}};
    EXPECT_EQ(desk->layout().panes().first().tabs.first().state, expected);
    desk->persistence().flush();

    // Writing the value already there still publishes and schedules a save.
    QSignalSpy published(desk.get(), &LayoutController::layoutChanged);
    desk->setTabState(id, "sync", "");
    EXPECT_EQ(published.count(), 1);
    EXPECT_TRUE(desk->persistence().hasPendingSave());
    desk->persistence().flush();

    const Layout before = desk->layout();
    desk->setTabState(QUuid::createUuid(), "sync", "0");
    EXPECT_EQ(desk->layout(), before);
    EXPECT_EQ(published.count(), 1);
    EXPECT_FALSE(desk->persistence().hasPendingSave());
}

TEST(LayoutControllerSplitRatio, ClampsAndFollowsThePath) {
    const Pane a = pane({tab(TabKind::notes)}), b = pane({tab(TabKind::map)}),
               c = pane({tab(TabKind::topics)});
    // root: (a | (b / c)); path [false] is the inner split, [false, true] runs into pane b.
    const LayoutNode inner = split(b, c, Axis::vertical, 0.4);
    const LayoutNode root = split(a, inner, Axis::horizontal, 0.5);
    auto ratioAt = [](const LayoutNode& node, const QList<bool>& path) {
        const LayoutNode* at = &node;
        for (bool first : path) at = first ? &at->asSplit()->first : &at->asSplit()->second;
        return at->asSplit()->ratio;
    };
    const struct {
        double ratio, stored;
    } clamps[] = {{0.97, 0.85}, {0.1, 0.15}, {0.15, 0.15},     {0.85, 0.85},
                  {0.6, 0.6},   {NAN, 0.15}, {INFINITY, 0.85}, {-INFINITY, 0.15}};
    for (const auto& c : clamps) {
        const LayoutNode changed = LayoutController::setSplitRatio(root, {}, c.ratio);
        EXPECT_EQ(ratioAt(changed, {}), c.stored) << c.ratio;
        EXPECT_EQ(changed.asSplit()->second, inner);
        const LayoutNode deeper = LayoutController::setSplitRatio(root, {false}, c.ratio);
        EXPECT_EQ(ratioAt(deeper, {false}), c.stored) << c.ratio;
        EXPECT_EQ(ratioAt(deeper, {}), 0.5);
        EXPECT_EQ(deeper.asSplit()->second.asSplit()->axis, Axis::vertical);
    }
    EXPECT_EQ(LayoutController::setSplitRatio(root, {false, true}, 0.2), root);
    EXPECT_EQ(LayoutController::setSplitRatio(root, {true}, 0.2), root);
    EXPECT_EQ(LayoutController::setSplitRatio(LayoutNode(a), {}, 0.2), LayoutNode(a));
    // [false, true] of a deeper tree: the root's second child, then that node's first child.
    const LayoutNode deep = split(a, split(inner, c));
    EXPECT_EQ(ratioAt(LayoutController::setSplitRatio(deep, {false, true}, 0.7), {false, true}), 0.7);
}
