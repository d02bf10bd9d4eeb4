/*
 * Drives the atlas map widget against a small SQLite store built afresh from geo.sql for each
 * test. A test fills an AtlasMap::Fields value, constructs a map from it, then hands changed
 * copies of the same value to apply() and reads the outcome through view() and coordinator().
 * Because the fields carry over from one apply() to the next, the order of steps within a test
 * matters: later checks rest on what earlier steps left drawn. The tests cover the shared map
 * data, the saved viewport, focus changes, and the journey and era overlays.
 */
#include "DodozadAre/AtlasInputs.h"
#include "DodozadAre/AtlasMapView.h"
#include "app/atlas/AtlasMap.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <memory>

using app::AtlasMap;
using desk::MapFocus;

namespace {

// The directory is declared before the store, so the store is destroyed first and has let go of
// the database by the time the directory is removed.
struct AtlasMapTest : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<corpus::GeoStore> store;

    void SetUp() override {
        testsupport::buildDatabase(dir.filePath("geo.sqlite"), "geo.sql");
        store = std::make_unique<corpus::GeoStore>(dir.filePath("geo.sqlite"));
    }
    // Sets nothing but the store. The pointer is borrowed from the fixture, which outlives the
    // maps created in a test body.
    AtlasMap::Fields fields() const {
        AtlasMap::Fields f;
        f.store = store.get();
        return f;
    }
    corpus::GeoPlace place(std::int64_t id) const {
        for (const corpus::GeoPlace& p : store->places())
            if (p.id == id) return p;
        // An unknown id gives an empty place rather than a failure, so callers must use ids that
        // geo.sql holds.
        return {};
    }
};

}  // namespace

TEST_F(AtlasMapTest, OneAtlasDataForTheProcessWithOnlySoundPairs) {
    AtlasMap first(fields());
    const DodozadAre::AtlasData data = first.view()->data();
    EXPECT_EQ(data.places.size(), 6);  // every place, in the store's order
    for (const DodozadAre::AtlasFeature& feature : data.features)
        for (const QList<double>& pair : feature.coords) {
            // An ASSERT rather than an EXPECT, because the next line indexes pair[1] and must not
            // run on a shorter list.
            ASSERT_GE(pair.size(), 2);
            EXPECT_TRUE(std::isfinite(pair[0]) && std::isfinite(pair[1]));
        }
    // A second view queries neither features, nor places, nor terrain: every statement is traced.
    QStringList statements;
    // Installed only after the first map has loaded its data, so the loading queries stay out of
    // the list. The lambda captures nothing, as a C callback requires, and gets the list through
    // the context pointer.
    sqlite3_trace_v2(
        store->db()->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* list, void* statement, void*) {
            // SQLite allocates the expanded text and the caller frees it. It can be null, for
            // instance when memory runs out, hence the fallback to an empty string.
            char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
            static_cast<QStringList*>(list)->append(QString::fromUtf8(sql ? sql : ""));
            sqlite3_free(sql);
            return 0;
        },
        &statements);
    {
        // Lives only in this block, so the next map is built after a view has been destroyed and
        // shows that the data survive that.
        AtlasMap second(fields());
        EXPECT_EQ(second.view()->data(), data);
    }
    AtlasMap recreated(fields());
    EXPECT_EQ(recreated.view()->data(), data);
    for (const QString& sql : statements)
        EXPECT_FALSE(sql.contains("features") || sql.contains("terrain") || sql.contains("places"))
            << sql.toStdString();
    // The trace sees what the store runs: a journey step queries the journeys.
    AtlasMap::Fields f = fields();
    f.journeyID = "paul1";
    recreated.apply(f);
    EXPECT_TRUE(std::any_of(statements.begin(), statements.end(),
                            [](const QString& sql) { return sql.contains("journey"); }));
    // The callback holds a pointer to the local list, while the store lives on in the fixture, so
    // the trace is taken off before the list goes.
    sqlite3_trace_v2(store->db()->handle(), 0, nullptr, nullptr);
}

TEST_F(AtlasMapTest, SavedViewportsOfExactlyThreeFiniteNumbers) {
    struct Case {
        QString text;
        std::optional<std::array<double, 3>> parsed;
    };
    // Parts that are empty or no finite number are dropped before the count: "x,1,2,3" leaves
    // three and is accepted, "nan,1,2" leaves two and is refused.
    const QList<Case> cases{
        {"35.2,31.8,12.5", std::array<double, 3>{35.2, 31.8, 12.5}},
        {"35,31", std::nullopt},
        {"x,1,2,3", std::array<double, 3>{1, 2, 3}},
        {"nan,1,2", std::nullopt},
        {"1,,2,3", std::array<double, 3>{1, 2, 3}},
        {"inf,1,2,3", std::array<double, 3>{1, 2, 3}},
        {"1,2,3,4", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DodozadAre::parseSavedViewport(c.text), c.parsed) << qPrintable(c.text);

    AtlasMap::Fields f = fields();
    f.savedViewport = "35.0,31.5,12.0";
    AtlasMap restored(f);
    EXPECT_DOUBLE_EQ(restored.view()->zoom(), 12.0);
    f.savedViewport = "nan,1,2";
    AtlasMap fallback(f);
    // An untouched view supplies the expected defaults, so the test doesn't repeat their numbers.
    const DodozadAre::AtlasMapView fresh;
    EXPECT_EQ(fallback.view()->zoom(), fresh.zoom());
    EXPECT_EQ(fallback.view()->centerLon(), fresh.centerLon());
}

TEST_F(AtlasMapTest, UpdatesApplyAFocusOnceAndKeepWhatIsUnchanged) {
    AtlasMap::Fields f = fields();
    f.focus = MapFocus{"chapter.40.2", {place(1), place(2)}, true};
    AtlasMap map(f);
    DodozadAre::AtlasMapView* view = map.view();
    EXPECT_EQ(view->highlighted(), (QSet<std::int64_t>{1, 2}));
    EXPECT_EQ(map.coordinator().lastFocusID, "chapter.40.2");
    const double fittedZoom = view->zoom();

    // The same id again: neither re-highlighted nor refitted, whatever its places.
    view->setViewport(30, 30, 20);
    f.focus = MapFocus{"chapter.40.2", {place(6)}, true};
    map.apply(f);
    EXPECT_EQ(view->highlighted(), (QSet<std::int64_t>{1, 2}));
    EXPECT_EQ(view->zoom(), 20);
    // Had the fit itself given 20, the unchanged zoom above could not tell a kept viewport from a
    // refitted one.
    EXPECT_NE(fittedZoom, 20);

    // frame false highlights without moving; an absent focus keeps; no places clears.
    f.focus = MapFocus{"search.6", {place(6)}, false};
    map.apply(f);
    EXPECT_EQ(view->highlighted(), QSet<std::int64_t>{6});
    EXPECT_EQ(view->centerLon(), 30);
    f.focus.reset();
    map.apply(f);
    EXPECT_EQ(view->highlighted(), QSet<std::int64_t>{6});
    // Framing is asked for, but without places there is nothing to fit, so the centre stays at 30.
    f.focus = MapFocus{"none", {}, true};
    map.apply(f);
    EXPECT_TRUE(view->highlighted().isEmpty());
    EXPECT_EQ(view->centerLon(), 30);
}

TEST_F(AtlasMapTest, JourneyAndEraSteps) {
    AtlasMap::Fields f = fields();
    f.journeyID = "paul1";
    f.eraID = "united";
    AtlasMap map(f);
    DodozadAre::AtlasMapView* view = map.view();
    ASSERT_TRUE(view->journey());
    EXPECT_EQ(view->journey()->name, "Paul's first journey");
    EXPECT_EQ(view->journey()->points.size(), 2);
    ASSERT_TRUE(view->era());
    EXPECT_EQ(view->era()->name, "united");
    for (const DodozadAre::AtlasEraRegion& region : view->era()->regions)
        for (const QList<double>& pair : region.coords) EXPECT_GE(pair.size(), 2);

    // An unknown era keeps the drawn one; an unknown journey removes the drawn one.
    f.eraID = "judges";
    f.journeyID = "nowhere";
    map.apply(f);
    ASSERT_TRUE(view->era());
    EXPECT_EQ(view->era()->name, "united");
    EXPECT_FALSE(view->journey());

    // A traced journey under "trace"; one of the same name is kept as drawn, another replaces it.
    const QList<corpus::GeoJourneyPoint> points{{1, "Tarsus", 34.9, 36.9, 44009011, {}},
                                                {2, "Bad", NAN, 36.0, 44009012, {}},
                                                {3, "Jerusalem", 35.2, 31.8, 44009026, 1}};
    f.journeyID = "trace";
    f.tracedJourney = AtlasMap::TracedJourney{"The Movements of Paul", points};
    map.apply(f);
    ASSERT_TRUE(view->journey());
    EXPECT_EQ(view->journey()->points.size(), 2);  // the point without a longitude never reaches the view
    // The name alone decides: this list has one point, yet the two drawn earlier remain because
    // the name is the same.
    f.tracedJourney = AtlasMap::TracedJourney{"The Movements of Paul", points.mid(0, 1)};
    map.apply(f);
    EXPECT_EQ(view->journey()->points.size(), 2);
    f.tracedJourney = AtlasMap::TracedJourney{"The Movements of Peter", points.mid(0, 1)};
    map.apply(f);
    EXPECT_EQ(view->journey()->name, "The Movements of Peter");

    // An absent id clears the overlay, unlike the unknown era id above. The traced journey is
    // still set in the fields but isn't drawn without the "trace" id.
    f.journeyID.reset();
    f.eraID.reset();
    map.apply(f);
    EXPECT_FALSE(view->journey());
    EXPECT_FALSE(view->era());
}
