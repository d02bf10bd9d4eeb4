/*
 * Checks the layout tree, panes joined by splits, and the edits that change its shape: splitting,
 * removing, replacing, moving tabs and pruning. Most edit tests build a fresh Desk, apply one
 * change and compare the picture from `describe` with an expected text. A picture leaves out ids,
 * so where identity matters the tests also compare whole layouts or look panes and tabs up by id.
 * Edits that must do nothing are checked against the starting picture or a copy taken beforehand.
 */
#include "LayoutTestSupport.h"

#include <gtest/gtest.h>
#include <QSet>
#include <cmath>
#include <limits>

using namespace layout_model;
using namespace layouttest;

namespace {

// A set drops repeats, so the two sizes agree only when no id occurs twice. Pane and tab ids go
// into one pool, so a tab that shared its id with a pane would fail too.
void expectUniqueIds(const Layout& layout) {
    const QList<QUuid> ids = allIds(layout);
    EXPECT_EQ(QSet<QUuid>(ids.cbegin(), ids.cend()).size(), ids.size()) << describe(layout).toStdString();
}

// H0.5( P1 "A" [scripture, note, search] showing 1 | V0.4( P2 "A" [commentary] | P3 [map] ) )
struct Desk {
    // Members are initialised in the order they are declared, so the tabs must stay above the
    // panes that hold them, and the panes above the layout. Pane ids are created anew for each
    // Desk that is built, while a copied Desk keeps the ids of its source.
    TabDescriptor scripture = tab(TabKind::scripture, "kjv", "43003016");
    TabDescriptor note = tab(TabKind::note, "a.md");
    TabDescriptor search = tab(TabKind::search);
    TabDescriptor commentary =
        TabDescriptor::make(TabKind::commentary, "commentary", "43003016", {{"follow", "1"}});
    TabDescriptor map = tab(TabKind::map, "geo");
    Pane p1 = rawPane({scripture, note, search}, 1, "A");
    Pane p2 = rawPane({commentary}, 0, "A");
    Pane p3 = rawPane({map});
    // The two ratios differ, 0.5 outside and 0.4 inside, so a picture shows which of the splits
    // survived an edit.
    Layout layout{Split{Axis::horizontal, 0.5, p1, Split{Axis::vertical, 0.4, p2, p3}}};
};

// Must match Desk exactly, since tests of edits without effect compare with it. P3 has no link set
// and prints as "-"; the search tab has no resource, so its text ends at the colon.
const QString deskPicture =
    "H0.5(A#1[scripture:kjv@43003016,note:a.md,search:] | "
    "V0.4(A#0[commentary:commentary@43003016{follow=1}] | -#0[map:geo]))";

}  // namespace

TEST(TabKind, RawValuesRoundTripAndUnknownTextYieldsNone) {
    const QStringList expected{"scripture", "note",       "search",  "dictionary", "workbench", "people",
                               "notes",     "commentary", "library", "map",        "topics",    "canvas"};
    // Stops the test on a wrong count, because the loop below indexes `allTabKinds()` by the
    // length of the expected list.
    ASSERT_EQ(allTabKinds().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rawValue(allTabKinds()[i]), expected[i]);
        EXPECT_EQ(tabKindFromRawValue(expected[i]), allTabKinds()[i]);
    }
    // The match is exact: another letter case, the empty text and a trailing blank are refused
    // rather than mended.
    for (const char* bad : {"Scripture", "", "scripture ", "tabs"})
        EXPECT_FALSE(tabKindFromRawValue(bad)) << bad;
    // A kind must hash like its raw text under the same seed, here 7.
    EXPECT_EQ(qHash(TabKind::map, 7), qHash(QStringLiteral("map"), 7));
}

TEST(SplitEdge, AxisAndOrderFollowTheEdge) {
    struct Case {
        SplitEdge edge;
        Axis axis;
        bool newFirst;
        const char* raw;
    };
    // The axis and the order are independent: leading and trailing share the horizontal axis and
    // differ only in which side the new pane takes, and top and bottom do the same on the vertical
    // one.
    for (const Case& c : {Case{SplitEdge::leading, Axis::horizontal, true, "leading"},
                          Case{SplitEdge::trailing, Axis::horizontal, false, "trailing"},
                          Case{SplitEdge::top, Axis::vertical, true, "top"},
                          Case{SplitEdge::bottom, Axis::vertical, false, "bottom"}}) {
        EXPECT_EQ(axisOf(c.edge), c.axis) << c.raw;
        EXPECT_EQ(placesNewPaneFirst(c.edge), c.newFirst) << c.raw;
        EXPECT_EQ(rawValue(c.edge), c.raw);
        EXPECT_EQ(splitEdgeFromRawValue(c.raw), c.edge);
    }
}

TEST(Pane, ConstructionClampsTheShownIndexButStoredPanesKeepTheirs) {
    struct Case {
        std::int64_t given;
        int tabCount;
        std::int64_t stored;
    };
    // With three tabs the valid indexes are 0 to 2, so 7 becomes 2, 1 stays and -4 becomes 0.
    // Without tabs there is no valid index and 0 is stored. The lowest 64-bit value must also end
    // at 0.
    for (const Case& c : {Case{7, 3, 2}, Case{1, 3, 1}, Case{-4, 3, 0}, Case{5, 0, 0},
                          Case{std::numeric_limits<std::int64_t>::min(), 2, 0}}) {
        QList<TabDescriptor> tabs;
        for (int i = 0; i < c.tabCount; ++i) tabs << tab(TabKind::note, QString::number(i));
        const Pane p(QUuid::createUuid(), tabs, c.given);
        EXPECT_EQ(p.activeTab, c.stored) << c.given << " of " << c.tabCount;
        // In a pane without tabs the stored 0 points at nothing, so the lookup has to give no tab
        // instead of reading the list.
        if (c.tabCount > 0)
            EXPECT_EQ(p.activeTabDescriptor(), tabs[c.stored]);
        else
            EXPECT_FALSE(p.activeTabDescriptor());
    }
    // Two tabs make 0 and 1 valid; 2 is the first index past the end. `rawPane` sets the field
    // directly and so bypasses the clamping, which means the lookup itself must cope with a bad
    // index.
    for (std::int64_t outside : {std::int64_t{-1}, std::int64_t{2}, std::int64_t{9}}) {
        const Pane stored = rawPane({tab(TabKind::note, "a"), tab(TabKind::note, "b")}, outside);
        EXPECT_EQ(stored.activeTab, outside);
        EXPECT_FALSE(stored.activeTabDescriptor()) << outside;
    }
}

TEST(Layout, LookupsFollowTreeOrder) {
    Desk d;
    const QList<Pane> panes = d.layout.panes();
    ASSERT_EQ(panes.size(), 3);
    EXPECT_EQ(panes[0], d.p1);
    EXPECT_EQ(panes[1], d.p2);
    EXPECT_EQ(panes[2], d.p3);
    EXPECT_EQ(d.layout.pane(d.p2.id), d.p2);
    EXPECT_EQ(d.layout.paneContainingTab(d.search.id), d.p1);
    EXPECT_EQ(d.layout.paneContainingTab(d.map.id), d.p3);
    // Pane ids and tab ids are not interchangeable: a tab id finds no pane here, and a pane id
    // finds no tab in the next check.
    EXPECT_FALSE(d.layout.pane(d.search.id));
    EXPECT_FALSE(d.layout.paneContainingTab(d.p1.id));
    EXPECT_FALSE(d.layout.pane(QUuid()));
}

TEST(Layout, LinkSetsMatchExactlyAndAbsentNeverMatches) {
    const Pane upper = rawPane({tab(TabKind::scripture, "kjv")}, 0, "A");
    const Pane lower = rawPane({tab(TabKind::scripture, "kjv")}, 0, "a");
    const Pane none = rawPane({tab(TabKind::scripture, "kjv")});
    const Pane empty = rawPane({tab(TabKind::scripture, "kjv")}, 0, "");
    const Pane upper2 = rawPane({tab(TabKind::commentary, "commentary")}, 0, "A");
    // `upper` and `upper2` sit at opposite ends of the tree, so finding both takes a walk through
    // both halves, and the result must list them in tree order.
    const Layout layout(Split{Axis::horizontal, 0.5, Split{Axis::vertical, 0.5, upper, lower},
                              Split{Axis::vertical, 0.5, Split{Axis::vertical, 0.5, none, empty}, upper2}});
    EXPECT_EQ(layout.panesInLinkSet("A"), (QList<Pane>{upper, upper2}));
    EXPECT_EQ(layout.panesInLinkSet("a"), (QList<Pane>{lower}));
    // An empty link set is still a set: it matches the pane that holds "", but not `none`, whose
    // link set is absent.
    EXPECT_EQ(layout.panesInLinkSet(""), (QList<Pane>{empty}));
    EXPECT_TRUE(layout.panesInLinkSet("B").isEmpty());
}

TEST(Layout, IsAValue) {
    Desk d;
    const Layout before = d.layout;
    Layout copy = d.layout;
    copy.moveTab(d.map.id, d.p1.id);
    // The copy must really have changed, or the unchanged original below would prove nothing.
    ASSERT_NE(copy, before);
    EXPECT_EQ(d.layout, before);
    EXPECT_EQ(describe(d.layout), deskPicture);

    // Structural equality reaches every field, and a NaN ratio is never equal, even to itself.
    Desk other = d;
    // `QString::number` prints six significant digits by default, so 0.5000001 and 0.5 give the
    // same picture. Only a comparison of the trees themselves can tell these two apart.
    other.layout.root = Split{Axis::horizontal, 0.5000001, d.p1, Split{Axis::vertical, 0.4, d.p2, d.p3}};
    EXPECT_NE(other.layout, d.layout);
    const LayoutNode nan = Split{Axis::horizontal, std::nan(""), d.p1, d.p2};
    EXPECT_FALSE(nan == nan);
}

TEST(Layout, ReplacePaneWritesBackByIdAndIgnoresUnknownIds) {
    Desk d;
    Pane edited = d.p3;
    edited.linkSet = "B";
    d.layout.replacePane(edited);
    EXPECT_EQ(d.layout.pane(d.p3.id), edited);
    // Only the pane with the matching id may change; its neighbours keep their content.
    EXPECT_EQ(d.layout.pane(d.p1.id), d.p1);

    const Layout before = d.layout;
    // `rawPane` creates a new id that the layout does not hold, so there is no place to write this
    // pane back to.
    d.layout.replacePane(rawPane({tab(TabKind::note, "x")}));
    EXPECT_EQ(d.layout, before);
}

TEST(Layout, SplitPanePlacesTheNewPaneByEdge) {
    struct Case {
        SplitEdge edge;
        QString picture;
    };
    // Only P3's place in the picture varies between the cases. The new split takes that place with
    // ratio 0.5, and the splits above it keep their own ratios.
    const QString target = "-#0[map:geo]", fresh = "B#0[note:new.md]";
    for (const Case& c : {Case{SplitEdge::leading, "H0.5(" + fresh + " | " + target + ")"},
                          Case{SplitEdge::trailing, "H0.5(" + target + " | " + fresh + ")"},
                          Case{SplitEdge::top, "V0.5(" + fresh + " | " + target + ")"},
                          Case{SplitEdge::bottom, "V0.5(" + target + " | " + fresh + ")"}}) {
        Desk d;
        d.layout.splitPane(d.p3.id, c.edge, rawPane({tab(TabKind::note, "new.md")}, 0, "B"));
        EXPECT_EQ(describe(d.layout),
                  "H0.5(A#1[scripture:kjv@43003016,note:a.md,search:] | "
                  "V0.4(A#0[commentary:commentary@43003016{follow=1}] | " +
                      c.picture + "))")
            << rawValue(c.edge).toStdString();
    }
    Desk d;
    // With an unknown target the new pane is dropped; it is not placed somewhere else, as an
    // unknown target does in `moveTab`.
    d.layout.splitPane(QUuid::createUuid(), SplitEdge::top, rawPane({tab(TabKind::note, "new.md")}));
    EXPECT_EQ(describe(d.layout), deskPicture);
}

TEST(LayoutNode, ReplacingFirstReplacesOnlyTheFirstAcceptedSubtree) {
    Desk d;
    const Pane marker = rawPane({tab(TabKind::topics, "topics")});
    // Accepts every pane of link set "A": only P1, the first in tree order, is replaced.
    const LayoutNode result =
        d.layout.root.replacingFirst([&](const LayoutNode& n) -> std::optional<LayoutNode> {
            // `asPane()` gives null for a split, so it has to be tested before the link set is
            // read. Returning `nullopt` declines the node and lets the search go on.
            if (n.asPane() && n.asPane()->linkSet == "A") return LayoutNode(marker);
            return std::nullopt;
        });
    EXPECT_EQ(
        describe(result),
        "H0.5(-#0[topics:topics] | V0.4(A#0[commentary:commentary@43003016{follow=1}] | -#0[map:geo]))");
    // A transform that accepts nothing gives the tree back unchanged.
    EXPECT_EQ(d.layout.root.replacingFirst([](const LayoutNode&) { return std::optional<LayoutNode>(); }),
              d.layout.root);
}

TEST(Layout, RemovePaneCollapsesTheSplitAndNeverRemovesTheLastPane) {
    struct Case {
        const char* name;
        int paneIndex;  // into [p1, p2, p3]; -1 for an unknown id
        bool removed;
        QString picture;
    };
    const QString p1 = "A#1[scripture:kjv@43003016,note:a.md,search:]";
    const QString p2 = "A#0[commentary:commentary@43003016{follow=1}]";
    const QString p3 = "-#0[map:geo]";
    // The split above the removed pane disappears and its other child takes its place. Without P1
    // the inner split becomes the root and keeps 0.4, while the outer 0.5 is gone; without P2 or
    // P3 the remaining one sits directly in the outer split.
    for (const Case& c : {Case{"first: the column moves up", 0, true, "V0.4(" + p2 + " | " + p3 + ")"},
                          Case{"upper of the column", 1, true, "H0.5(" + p1 + " | " + p3 + ")"},
                          Case{"lower of the column", 2, true, "H0.5(" + p1 + " | " + p2 + ")"},
                          Case{"unknown id", -1, false, deskPicture}}) {
        Desk d;
        const QList<Pane> panes{d.p1, d.p2, d.p3};
        const QUuid id = c.paneIndex < 0 ? QUuid::createUuid() : panes[c.paneIndex].id;
        EXPECT_EQ(d.layout.removePane(id), c.removed) << c.name;
        EXPECT_EQ(describe(d.layout), c.picture) << c.name;
    }

    Layout one(rawPane({tab(TabKind::scripture, "kjv")}, 0, "A"));
    const Layout before = one;
    // A layout must keep at least one pane, so the call reports false and the comparison below
    // shows that the pane kept its content and id.
    EXPECT_FALSE(one.removePane(one.panes().first().id));
    EXPECT_EQ(one, before);
}

TEST(Layout, MoveTab) {
    const QString p1 = "A#1[scripture:kjv@43003016,note:a.md,search:]";
    const QString p2 = "A#0[commentary:commentary@43003016{follow=1}]";
    const QString p3 = "-#0[map:geo]";
    // The order must follow the `panes` list in the loop, because the first three values serve as
    // indexes into it. `unknown` is tested before that and never used as an index.
    enum Target { toP1, toP2, toP3, unknown };
    struct Case {
        const char* name;
        // A pointer to member names the tab without needing a Desk yet; each round of the loop
        // applies it to its own fresh one.
        TabDescriptor Desk::*moved;
        Target target;
        std::optional<SplitEdge> edge;
        QString picture;
    };
    // A tab dropped without an edge is appended and shown: P1 holds three tabs, so the commentary
    // lands at index 3. A drop on an edge makes a new pane with the target's link set, "A" beside
    // P1 and none beside P3. When scripture leaves P1, index 1 stays but the list is now [note,
    // search], so search is shown.
    const Case cases[] = {
        {"only tab onto another pane: source goes, its split collapses, target shows it", &Desk::commentary,
         toP1, std::nullopt,
         "H0.5(A#3[scripture:kjv@43003016,note:a.md,search:,commentary:commentary@43003016{follow=1}] | " +
             p3 + ")"},
        {"only tab to the top edge of a pane in a horizontal split: new pane first, target's link set",
         &Desk::map, toP1, SplitEdge::top, "H0.5(V0.5(A#0[map:geo] | " + p1 + ") | " + p2 + ")"},
        {"only tab to an edge of a pane without a link set", &Desk::commentary, toP3, SplitEdge::bottom,
         "H0.5(" + p1 + " | V0.5(" + p3 + " | -#0[commentary:commentary@43003016{follow=1}]))"},
        {"tab before the shown one leaves: the index now shows the following tab", &Desk::scripture, toP3,
         std::nullopt,
         "H0.5(A#1[note:a.md,search:] | V0.4(" + p2 + " | -#1[map:geo,scripture:kjv@43003016]))"},
        {"shown index past the end is pulled back", &Desk::search, toP2, SplitEdge::leading,
         "H0.5(A#1[scripture:kjv@43003016,note:a.md] | V0.4(H0.5(A#0[search:] | " + p2 + ") | " + p3 + "))"},
        {"onto its own pane at an edge: the pane splits", &Desk::note, toP1, SplitEdge::trailing,
         "H0.5(H0.5(A#1[scripture:kjv@43003016,search:] | A#0[note:a.md]) | V0.4(" + p2 + " | " + p3 + "))"},
        {"onto its own pane without an edge: nothing", &Desk::note, toP1, std::nullopt, deskPicture},
        {"unknown target: the first pane in tree order", &Desk::map, unknown, std::nullopt,
         "H0.5(A#3[scripture:kjv@43003016,note:a.md,search:,map:geo] | " + p2 + ")"},
        {"unknown target with an edge: beside the first pane", &Desk::note, unknown, SplitEdge::leading,
         "H0.5(H0.5(A#0[note:a.md] | A#1[scripture:kjv@43003016,search:]) | V0.4(" + p2 + " | " + p3 + "))"},
    };
    for (const Case& c : cases) {
        Desk d;
        const QList<Pane> panes{d.p1, d.p2, d.p3};
        const QUuid target = c.target == unknown ? QUuid::createUuid() : panes[c.target].id;
        // Copied before the move, so that the check below compares the tab found afterwards with
        // its full earlier value.
        const TabDescriptor moved = d.*c.moved;
        d.layout.moveTab(moved.id, target, c.edge);
        EXPECT_EQ(describe(d.layout), c.picture) << c.name;
        expectUniqueIds(d.layout);
        // The tab travels whole: id, kind, resource, position and state.
        const auto holder = d.layout.paneContainingTab(moved.id);
        // Guards the dereference below, and a tab lost during the move stops the test here.
        ASSERT_TRUE(holder) << c.name;
        EXPECT_TRUE(holder->tabs.contains(moved)) << c.name;
    }

    Desk d;
    // The target and the edge are valid, so it is the unknown tab alone that must stop the edit
    // before any split is made.
    d.layout.moveTab(QUuid::createUuid(), d.p1.id, SplitEdge::top);
    EXPECT_EQ(describe(d.layout), deskPicture);
}

TEST(Layout, MoveTabOnADeskOfOnePaneWithOneTabChangesNothing) {
    struct Case {
        bool unknownTarget;
        std::optional<SplitEdge> edge;
    };
    for (const Case& c :
         {Case{false, std::nullopt}, Case{false, SplitEdge::leading}, Case{false, SplitEdge::bottom},
          Case{true, std::nullopt}, Case{true, SplitEdge::top}, Case{true, SplitEdge::trailing}}) {
        const TabDescriptor only = tab(TabKind::scripture, "kjv", "1001001");
        Layout layout(Pane(QUuid::createUuid(), {only}, 0, "A"));
        const Layout before = layout;
        // An unknown target falls back to the first pane, which here is the tab's own. Both kinds
        // of target thus lead to the same case, and a split at an edge would leave a pane without
        // tabs behind.
        layout.moveTab(only.id, c.unknownTarget ? QUuid::createUuid() : layout.panes().first().id, c.edge);
        // Compares the layouts rather than their pictures, so replacing the pane by an equal one
        // with a new id would fail as well.
        EXPECT_EQ(layout, before) << "unknown target " << c.unknownTarget << ", edge "
                                  << (c.edge ? rawValue(*c.edge).toStdString() : "none");
    }

    // With a second tab the pane stays, so an unknown target lands the tab back at its end.
    const TabDescriptor a = tab(TabKind::note, "a.md"), b = tab(TabKind::note, "b.md");
    Layout two(Pane(QUuid::createUuid(), {a, b}, 0));
    // Taking `a` out leaves [b]; `a` is then appended at index 1, and that index becomes the shown
    // one.
    two.moveTab(a.id, QUuid::createUuid());
    EXPECT_EQ(describe(two), "-#1[note:b.md,note:a.md]");
}

TEST(LayoutNode, Pruned) {
    // Functions rather than shared values, so the rows build their tabs by separate calls.
    const auto s = [] { return tab(TabKind::scripture, "kjv"); };
    const auto c = [] { return tab(TabKind::canvas); };
    const auto n = [] { return tab(TabKind::note, "n.md"); };
    struct Case {
        const char* name;
        LayoutNode tree;
        // `nullopt` means that nothing is left of the tree, which is different from a pane with an
        // empty list.
        std::optional<QString> picture;
    };
    // Pruning drops canvas tabs and panes left without tabs. From [s, c, n] showing 2, the note
    // moves to index 1 and stays shown. If the shown tab is the canvas itself, or the index is out
    // of range while a canvas goes, the result shows 0. A pane that loses no tab keeps its index
    // as it is, even 9 or -1.
    const Case cases[] = {
        {"shown tab after the canvas", rawPane({s(), c(), n()}, 2, "A"), "A#1[scripture:kjv,note:n.md]"},
        {"shown tab is the canvas", rawPane({s(), c(), n()}, 1), "-#0[scripture:kjv,note:n.md]"},
        {"shown tab before the canvas", rawPane({c(), s(), n()}, 2), "-#1[scripture:kjv,note:n.md]"},
        {"shown index out of range with a canvas removed", rawPane({s(), c(), n()}, 9),
         "-#0[scripture:kjv,note:n.md]"},
        {"nothing removed keeps even a wrong index", rawPane({s(), n()}, 9), "-#9[scripture:kjv,note:n.md]"},
        {"nothing removed keeps -1", rawPane({s()}, -1), "-#-1[scripture:kjv]"},
        {"only canvas tabs", rawPane({c(), c()}), std::nullopt},
        {"no tabs", rawPane({}), std::nullopt},
        {"split with a canvas-only child becomes the other child",
         Split{Axis::vertical, 0.3, rawPane({c()}),
               Split{Axis::horizontal, 0.7, rawPane({s()}), rawPane({n()})}},
         "H0.7(-#0[scripture:kjv] | -#0[note:n.md])"},
        {"nested: empty and canvas panes vanish, splits collapse",
         Split{Axis::vertical, 0.3, Split{Axis::horizontal, 0.2, rawPane({}), rawPane({n(), c()}, 1)},
               Split{Axis::horizontal, 0.7, rawPane({c()}), rawPane({s()})}},
         "V0.3(-#0[note:n.md] | -#0[scripture:kjv])"},
        {"split of nothing but canvas", Split{Axis::vertical, 0.3, rawPane({c()}), rawPane({})},
         std::nullopt},
    };
    for (const Case& k : cases) {
        const std::optional<LayoutNode> pruned = k.tree.pruned();
        // The explicit optional gives both branches one type, so a tree that vanished can be
        // compared with an absent picture.
        EXPECT_EQ(pruned ? std::optional<QString>(describe(*pruned)) : std::nullopt, k.picture) << k.name;
        if (pruned) {
            EXPECT_EQ(pruned->pruned(), pruned) << k.name << ": pruning twice changes nothing more";
        }
    }
}
