/*
 * Checks the ready-made layouts and the numbered preset desks that are built from them. One table
 * pairs each builder with its expected picture, and the tests run through it to check shape,
 * encoding and ids. The preset test reuses the same pictures, so a change to a builder's shape has
 * to be entered only in that table.
 */
#include "LayoutTestSupport.h"
#include "layout_model/SeedLayouts.h"

#include <gtest/gtest.h>
#include <QSet>
#include <algorithm>
#include <functional>

using namespace layout_model;
using namespace layouttest;

namespace {

struct Seed {
    // The preset test looks rows up by this text, so it must stay equal to the names listed there.
    const char* name;
    std::function<Layout(const QString&)> build;
    QString picture;  // at position 19023001
};

const QString scripture = "A#0[scripture:kjv@19023001]";

// Built at the first call, which comes from a running test, when the global `scripture` is already
// initialised. Returning a reference matters as well: `cbegin()` and `cend()` from two separate
// calls must belong to the same list.
const QList<Seed>& seeds() {
    static const QList<Seed> all{
        {"single", SeedLayouts::single, scripture},
        {"researchDesk", SeedLayouts::researchDesk,
         "H0.62(" + scripture + " | A#0[search:,workbench:strongs,dictionary:easton])"},
        {"parallel", SeedLayouts::parallel, "H0.5(" + scripture + " | " + scripture + ")"},
        {"workspace", SeedLayouts::workspace,
         "H0.3(-#0[notes:] | H0.56(" + scripture +
             " | V0.55(A#0[commentary:commentary@19023001{follow=1}] | -#0[map:geo{follow=1}])))"},
        // The apparatus is the strip beneath the text, not a pane of its own.
        {"textOverApparatus", SeedLayouts::textOverApparatus, scripture},
    };
    return all;
}

}  // namespace

TEST(SeedLayouts, ShapesResourcesPositionsAndLinkSets) {
    for (const Seed& seed : seeds()) {
        const Layout layout = seed.build("19023001");
        EXPECT_EQ(layout.schemaVersion, 1) << seed.name;
        EXPECT_EQ(describe(layout), seed.picture) << seed.name;
        // Ready for the desk as built: nothing for the load check to change.
        EXPECT_EQ(Layout::decodeValidated(layout.encoded()), layout) << seed.name;
    }
}

TEST(SeedLayouts, EveryCallBuildsFreshIds) {
    for (const Seed& seed : seeds()) {
        const Layout a = seed.build("1001001");
        const Layout b = seed.build("1001001");
        EXPECT_EQ(describe(a), describe(b)) << seed.name;
        // Pooling the ids of both layouts catches a repeat within one layout as well as one shared
        // between two calls.
        const QList<QUuid> ids = allIds(a) + allIds(b);
        EXPECT_EQ(QSet<QUuid>(ids.cbegin(), ids.cend()).size(), ids.size()) << seed.name << ": an id repeats";
        // A single null id would pass the uniqueness check, so it is ruled out separately.
        EXPECT_FALSE(ids.contains(QUuid())) << seed.name;
    }
}

TEST(SeedLayouts, SingleHoldsThePositionTextExactly) {
    // The position is carried as given, not parsed.
    for (const QString& position : {QString("1001001"), QString("066022021"), QString()}) {
        // The leading zero of "066022021" must survive, and even a null text has to arrive as a
        // present position.
        const QList<Pane> panes = SeedLayouts::single(position).panes();
        ASSERT_EQ(panes.size(), 1);
        EXPECT_EQ(panes[0].linkSet, "A");
        ASSERT_EQ(panes[0].tabs.size(), 1);
        EXPECT_EQ(panes[0].tabs[0].position, position);
    }
    const Pane loose = SeedLayouts::scripturePane("2001001", std::nullopt);
    EXPECT_EQ(describe(loose), "-#0[scripture:kjv@2001001]");
}

TEST(SeedLayouts, PresetDesksOfTheLayoutMenu) {
    const QList<PresetDesk> expected{{1, "Focus Reader"},
                                     {2, "Research Desk"},
                                     {3, "Parallel Columns"},
                                     {4, "Text over Apparatus"},
                                     {5, "Study Desk"}};
    EXPECT_EQ(presetDesks(), expected);
    // Listed by desk number, which is not the order of the table: textOverApparatus is desk 4 and
    // workspace desk 5. Hence the search by name, with `number - 1` as the index here.
    const QStringList seedOfDesk{"single", "researchDesk", "parallel", "textOverApparatus", "workspace"};
    for (int number = 1; number <= 5; ++number) {
        const auto layout = presetDeskLayout(number, "19023001");
        ASSERT_TRUE(layout) << number;
        const auto seed = std::find_if(seeds().cbegin(), seeds().cend(),
                                       [&](const Seed& s) { return s.name == seedOfDesk[number - 1]; });
        EXPECT_EQ(describe(*layout), seed->picture) << number;
        // Desks 1 and 4 have the same picture, so the drawer is what sets them apart.
        EXPECT_EQ(presetDeskShowsDrawer(number), number == 4) << number;
    }
    // 0 and 6 are the nearest numbers outside the range 1 to 5.
    EXPECT_FALSE(presetDeskLayout(0, "1001001"));
    EXPECT_FALSE(presetDeskLayout(6, "1001001"));
}
