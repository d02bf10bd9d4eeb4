/*
 * Checks a store of Bible geography against a small SQLite fixture: places, map features, terrain,
 * eras, journeys and the links between verses and places. The suite tests share one store that is
 * opened from the "geo" fixture and only read. Tests that rename, drop or edit tables build their
 * own database in a temporary directory, so the shared store keeps its data. In those tests the
 * order of SQL edits and reads matters, because they check what is read when, and what is kept.
 */
#include "StatementTrace.h"
#include "corpus/GeoStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QSet>
#include <QTemporaryDir>

using namespace corpus;

namespace {

// The test framework calls SetUpTestSuite once, before the first test of the suite, so the tests
// see the same store and must not change its database.
struct GeoStoreTest : testsupport::StoreSuite<GeoStore> {
    static void SetUpTestSuite() { openFixture("geo"); }
    static QStringList names(const QList<GeoPlace>& places) {
        return testsupport::mapped(places, &GeoPlace::name);
    }
    // "verse:place" for each pair, in order.
    static QStringList pairs(const QList<std::pair<std::int64_t, GeoPlace>>& rows) {
        QStringList out;
        for (const auto& [verse, place] : rows) out.append(QString::number(verse) + ":" + place.name);
        return out;
    }
};

}  // namespace

TEST_F(GeoStoreTest, PlacesLoadedMostCitedFirstWithNullsAsZeroAndEmpty) {
    EXPECT_EQ(names(store->places()),
              (QStringList{"Jerusalem", "Judea", "Philistines", "Bethel", "Jericho", "Bethlehem"}));
    EXPECT_EQ(store->places().first(),
              (GeoPlace{1, "Jerusalem", "", 31.778, 35.235, "settlement", 1.0, "Jerusalem", 800}));
    // Jericho shows a place without a position: it comes back at 0, 0, so those two zeros can't be
    // told apart from a real point there.
    EXPECT_EQ(store->places()[4], (GeoPlace{5, "Jericho", "", 0, 0, "settlement", 0.8, "Ariha", 60}));
    EXPECT_EQ(store->places()[1].modernName, "");
}

TEST_F(GeoStoreTest, FeaturesWithGoodAndMalformedCoordinates) {
    const auto land = store->features("land");
    // Four of the five rows have unusable coordinates, yet they still count: a bad value empties
    // the coordinates but does not drop the feature.
    ASSERT_EQ(land.size(), 5);
    struct Case {
        const char* name;
        // Each inner list is one run of flat number pairs. The first run of "Mainland" holds two
        // points, (35.1, 31.7) and (35.2, 31.8), and the second holds one.
        QList<QList<double>> coords;
    };
    const Case cases[] = {
        {"Mainland", {{35.1, 31.7, 35.2, 31.8}, {36.0, 32.0}}},
        {"Broken", {}},   // cut-off JSON
        {"Nothing", {}},  // NULL
        {"Object", {}},   // JSON, but not an array of arrays
        {"Words", {}},    // arrays of texts, not numbers
    };
    for (const Case& c : cases) {
        const auto it =
            std::find_if(land.begin(), land.end(), [&](const GeoFeature& f) { return f.name == c.name; });
        // This must stop the test when the name is missing, as the next lines dereference the
        // iterator.
        ASSERT_NE(it, land.end()) << c.name;
        EXPECT_EQ(it->coords, c.coords) << c.name;
        EXPECT_EQ(it->kind, "land");
    }
    const auto rivers = store->features("river");
    ASSERT_EQ(rivers.size(), 1);
    EXPECT_EQ(rivers.first().id, 6);
    EXPECT_EQ(rivers.first().coords, (QList<QList<double>>{{35.57, 32.71, 35.55, 31.76}}));
    EXPECT_TRUE(store->features("glacier").isEmpty());
}

TEST_F(GeoStoreTest, TerrainRowOrNone) {
    const auto terrain = store->terrain();
    ASSERT_TRUE(terrain);
    EXPECT_EQ(*terrain, (GeoTerrain{30.0, 28.0, 40.5, 36.25, QByteArray::fromHex("89504E470D0A1A0A")}));

    // A private copy of the fixture, because the edits below would otherwise change the terrain
    // that other tests read.
    QTemporaryDir dir;
    const QString path = dir.path() + "/geo.sqlite";
    testsupport::buildDatabase(path, "geo.sql");
    testsupport::runSQL(path, "UPDATE terrain SET png = NULL;");
    // A new store is opened after each edit, so nothing read before the edit can answer. A NULL
    // image and a zero-length one both keep the row with empty bytes; only a missing row gives no
    // terrain.
    EXPECT_TRUE(GeoStore(path).terrain()->png.isEmpty());
    testsupport::runSQL(path, "UPDATE terrain SET png = X'';");
    EXPECT_TRUE(GeoStore(path).terrain()->png.isEmpty());
    testsupport::runSQL(path, "DELETE FROM terrain;");
    EXPECT_FALSE(GeoStore(path).terrain().has_value());
}

TEST_F(GeoStoreTest, ErasWithRegionsInOrder) {
    const auto eras = store->eras();
    ASSERT_EQ(eras.size(), 2);
    EXPECT_EQ(eras[0].id, "patriarchs");
    EXPECT_EQ(eras[0].regions, (QList<GeoEraRegion>{{"Canaan", 1, {}}}));  // malformed JSON: no coords
    // Philistia, with 2, comes before Israel, with 1, so the regions are sorted neither by name
    // nor upwards by that number.
    EXPECT_EQ(eras[1], (GeoEra{"united",
                               "United Monarchy",
                               -1050,
                               -930,
                               {{"Philistia", 2, {{34, 31}}}, {"Israel", 1, {{35, 31, 36, 32}}}}}));

    // Both end years belong to the era. The years are negative, so -1051 lies just before the
    // start and -929 just after the end.
    struct Case {
        std::int64_t year;
        bool inside;
    };
    for (const Case c :
         {Case{-1050, true}, Case{-930, true}, Case{-1000, true}, Case{-1051, false}, Case{-929, false}})
        EXPECT_EQ(eras[1].contains(c.year), c.inside) << c.year;
}

TEST_F(GeoStoreTest, JourneysWithOrderedPoints) {
    const auto journeys = store->journeys();
    ASSERT_EQ(journeys.size(), 2);
    // The last value of a point is its optional place identifier: 5 is the Jericho row among the
    // places, while Rameses has no link.
    EXPECT_EQ(journeys[0], (GeoJourney{"exodus",
                                       "The Exodus",
                                       "",
                                       {{1, "Rameses", 31.8, 30.8, 2012037, std::nullopt},
                                        {2, "Jericho", 35.44, 31.87, 6006001, 5}}}));
    ASSERT_EQ(journeys[1].points.size(), 2);
    EXPECT_EQ(journeys[1].name, "Paul's first journey");
    EXPECT_EQ(journeys[1].points[0].name, "Antioch");
    // NULL and 0 both mean that no place is linked, so a caller needs to test only for a value and
    // never for zero.
    EXPECT_FALSE(journeys[1].points[0].placeID.has_value());  // NULL
    EXPECT_FALSE(journeys[1].points[1].placeID.has_value());  // 0
}

TEST_F(GeoStoreTest, VersesOfAPlaceAndPlacesOfAChapter) {
    // A verse number is book * 1000000 + chapter * 1000 + verse, so 40002005 is book 40, chapter
    // 2, verse 5. An unknown place gives an empty list, not an error.
    EXPECT_EQ(store->placeVerses(2), (QList<std::int64_t>{40002001, 40002005, 40002006}));
    EXPECT_TRUE(store->placeVerses(99).isEmpty());
    // The chapter view keeps regions; each place once, most-cited first.
    EXPECT_EQ(names(store->placesInChapter(40, 2)), (QStringList{"Jerusalem", "Judea", "Bethlehem"}));
    EXPECT_EQ(names(store->placesInChapter(1, 28)), QStringList{"Bethel"});
    EXPECT_TRUE(store->placesInChapter(40, 3).isEmpty());
}

TEST_F(GeoStoreTest, PlacesForVersesLeaveOutRegionsAndPeopleGroups) {
    struct Case {
        QList<std::int64_t> verses;
        QStringList expected;
    };
    // A verse asked for twice gives its rows once, and one without rows, such as 99999999, is left
    // out. The rows of one statement come sorted by verse: asking for 40002006 and then 40002001
    // gives 40002001 first.
    const Case cases[] = {
        {{}, {}},
        // Judea (a region) shares these verses and never comes back.
        {{40002005}, {"40002005:Bethlehem"}},
        {{40002006, 40002001}, {"40002001:Bethlehem", "40002001:Jerusalem", "40002006:Bethlehem"}},
        {{7013001}, {}},  // a people group only
        {{40002005, 40002005}, {"40002005:Bethlehem"}},
        {{99999999, 1028019}, {"1028019:Bethel"}},
    };
    for (const Case& c : cases) {
        QStringList got = pairs(store->placesForVerses(c.verses));
        // Within one verse the database gives no order; compare the verse runs as sets of pairs.
        EXPECT_EQ(QSet<QString>(got.begin(), got.end()), QSet<QString>(c.expected.begin(), c.expected.end()));
        // The sets above would hide a repeated row, so the sizes are compared too. It also keeps
        // the loop below from indexing past the expected list.
        ASSERT_EQ(got.size(), c.expected.size());
        // Eight characters cover 40002005, or 1028019 with its colon, so this checks the run of
        // verses and leaves the names to the set comparison.
        for (qsizetype i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].left(8), c.expected[i].left(8));
    }
}

TEST_F(GeoStoreTest, ManyVersesAreQueriedInBatchesThatKeepTheirOrder) {
    // 401 identifiers: Matthew 2 inside the first batch, Genesis 28 alone in the second. One sorted
    // statement would put Genesis first; batches keep the caller's order.
    QList<std::int64_t> verses;
    // The filler numbers 50000001 to 50000401 fall in chapter 0 of book 50, which no real verse
    // has, so they bring back no places.
    for (std::int64_t i = 0; i < 401; ++i) verses.append(50'000'001 + i);
    // Index 399 is the last slot of the first batch and 400 the only one of the second. Since
    // 6006001 is listed after 40002005 but returned before it, the rows are sorted within a batch.
    verses[10] = 40002005;
    verses[399] = 6006001;
    verses[400] = 1028019;

    StatementTrace trace(store->db()->handle());
    EXPECT_EQ(pairs(store->placesForVerses(verses)),
              (QStringList{"6006001:Jericho", "40002005:Bethlehem", "1028019:Bethel"}));
    ASSERT_EQ(trace.statements().size(), 2);
    EXPECT_EQ(trace.statements()[0].count('?'), 400);
    EXPECT_EQ(trace.statements()[1].count('?'), 1);
    EXPECT_TRUE(trace.statements()[0].contains("IN (?,?,?"));

    // Exactly 400 verses must give one statement, with no empty second batch.
    verses.resize(400);
    StatementTrace exact(store->db()->handle());
    EXPECT_EQ(store->placesForVerses(verses).size(), 2);
    EXPECT_EQ(exact.statements().size(), 1);
}

TEST_F(GeoStoreTest, SearchPlacesByNameOrAlternativeName) {
    struct Case {
        const char* query;
        std::int64_t limit;
        QStringList expected;
    };
    // "Je" gives Jerusalem before Jericho, which is citation order and not the alphabet. The empty
    // query matches places in general, so there the limit of 2 does the cutting.
    const Case cases[] = {
        {"Beth", 12, {"Bethel", "Bethlehem"}},
        {"Ephrat", 12, {"Bethlehem"}},  // Ephrath and Ephratah both match: listed once
        {"S", 12, {"Jerusalem"}},       // Salem and Sion
        {"luz", 12, {"Bethel"}},        // ASCII case ignored
        {"Je", 12, {"Jerusalem", "Jericho"}},
        {"%Beth", 12, {"Bethel", "Bethlehem"}},
        {"B_th", 12, {"Bethel", "Bethlehem"}},  // "_" keeps its LIKE meaning
        {"", 2, {"Jerusalem", "Judea"}},        // the most-cited places
        {"Nineveh", 12, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(store->searchPlaces(c.query, c.limit)), c.expected) << c.query;
}

TEST(GeoStoreOpen, MissingFileOrPlacesTableThrows) {
    QTemporaryDir dir;
    EXPECT_THROW(GeoStore(dir.path() + "/absent.sqlite"), SQLiteError);
    const QString path = dir.path() + "/noplaces.sqlite";
    // A valid database without places also fails at open, although the rows themselves are read
    // later.
    testsupport::runSQL(path, "CREATE TABLE features (id INTEGER PRIMARY KEY);");
    // The braces matter: as a statement, GeoStore(path) would declare a new variable called path
    // instead of opening the file.
    EXPECT_THROW(GeoStore{path}, SQLiteError);
}

// Eras and journeys are read once: later reads give the same lists without the tables, and a
// failed read is not kept, so the next call reads again.
TEST(GeoStoreCache, ErasAndJourneysAreReadOnceAndFailuresAreNotKept) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/geo.sqlite";
    testsupport::buildDatabase(path, "geo.sql");
    // Hiding this table before the open makes the first journey read fail, while the eras can
    // still be read and kept.
    testsupport::runSQL(path, "ALTER TABLE journey_points RENAME TO held;");
    GeoStore store(path);
    const auto eras = store.eras();
    EXPECT_THROW(store.journeys(), SQLiteError);
    // One step brings the journey points back and removes the era tables. After it, equal eras can
    // only come from the kept list, and journeys only from a fresh read.
    testsupport::runSQL(
        path, "ALTER TABLE held RENAME TO journey_points; DROP TABLE era_regions; DROP TABLE eras;");
    EXPECT_EQ(store.eras(), eras);
    const auto journeys = store.journeys();
    ASSERT_EQ(journeys.size(), 2);
    EXPECT_EQ(journeys[0].points.size(), 2);
    testsupport::runSQL(path, "DROP TABLE journey_points; DROP TABLE journeys;");
    EXPECT_EQ(store.journeys(), journeys);
}

// The places likewise, at their first use rather than at open; a failed read gives no places.
TEST(GeoStoreCache, PlacesAreReadAtFirstUseAndFailuresAreNotKept) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/geo.sqlite";
    testsupport::buildDatabase(path, "geo.sql");
    GeoStore store(path);
    // The rename has to follow the open, which needs a places table. The failed read then gives an
    // empty list, where eras and journeys would throw.
    testsupport::runSQL(path, "ALTER TABLE places RENAME TO held;");
    EXPECT_TRUE(store.places().isEmpty());
    testsupport::runSQL(path, "ALTER TABLE held RENAME TO places;");
    const QList<GeoPlace> places = store.places();
    EXPECT_EQ(places.size(), 6);
    testsupport::runSQL(path, "DROP TABLE places;");
    EXPECT_EQ(store.places(), places);
}

TEST(GeoStoreErrors, AFailingRegionQueryFailsTheWholeEraList) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/geo.sqlite";
    testsupport::buildDatabase(path, "geo.sql");
    // The open still succeeds without these tables. The parent rows exist, but eras without their
    // regions or journeys without their points would be misleading, so both calls throw instead of
    // giving partial lists.
    testsupport::runSQL(path, "DROP TABLE era_regions; DROP TABLE journey_points;");
    GeoStore store(path);
    EXPECT_THROW(store.eras(), SQLiteError);
    EXPECT_THROW(store.journeys(), SQLiteError);
}
