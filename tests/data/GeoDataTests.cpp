/*
 * Checks the contents of geo.sqlite against known geography, journeys and eras, reading it through
 * GeoStore. Each test guards on the file's path first and then builds its own store from it, so no
 * test depends on what another did. Most expectations go through the store's own queries, while a
 * few run SQL on its database handle where the store's result would hide the answer. Coordinate
 * pairs are longitude first and latitude second, and one set of extent constants bounds the map
 * features, journey points, era outlines and terrain image.
 */
#include "corpus/GeoStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace corpus;

namespace {

QString geoPath() { return testsupport::resourcesDir() + "/geo.sqlite"; }

// The atlas's extent: longitude 8° to 48.5° east, latitude 23.5° to 43.5° north.
constexpr double West = 8, South = 23.5, East = 48.5, North = 43.5;

// The pair is longitude, then latitude, so {35.23, 31.78} passes while the swapped {31.78, 35.23}
// would also pass unnoticed; a point must therefore be handed over in the right order. The bounds
// are inclusive, and the size test comes first so that a short pair is never indexed.
bool insideExtent(const QList<double>& pair) {
    return pair.size() == 2 && pair[0] >= West && pair[0] <= East && pair[1] >= South && pair[1] <= North;
}

// Point in polygon by the even-odd crossing rule.
bool contains(const QList<QList<double>>& ring, double lon, double lat) {
    bool in = false;
    // j trails i by one and starts at the last vertex, so the closing edge is counted even if the
    // ring doesn't repeat its first point. An empty ring skips the loop and contains nothing.
    for (qsizetype i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const double xi = ring[i][0], yi = ring[i][1], xj = ring[j][0], yj = ring[j][1];
        // The first condition holds when the edge's ends lie on different sides of lat, which also
        // keeps yj - yi from being zero in the division. For a square from (0,0) to (10,10) and
        // the point (5,5), the edge at x = 10 flips the flag and the edge at x = 0 doesn't, so the
        // point is inside.
        if ((yi > lat) != (yj > lat) && lon < (xj - xi) * (lat - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

}  // namespace

TEST(GeoModuleData, WellKnownPlacesSitWhereTheyAre) {
    TOVRAMERE_REQUIRE_RESOURCE(geoPath());
    const GeoStore store(geoPath());
    struct Case {
        const char* name;
        double lat, lon;
    };
    const Case cases[] = {
        {"Jerusalem", 31.778, 35.235}, {"Bethlehem", 31.705, 35.208}, {"Capernaum", 32.881, 35.575},
        {"Ephesus", 37.939, 27.341},   {"Rome", 41.893, 12.485},
    };
    for (const Case& c : cases) {
        // The most-cited place of that name comes first (Bethlehem of Judah, not of Zebulun).
        const auto found = store.searchPlaces(c.name, 12);
        // Takes the first hit whose name matches exactly, since a search may also return places
        // that match in another way. Of two places with the same name, the earlier one is judged.
        const auto it =
            std::find_if(found.begin(), found.end(), [&](const GeoPlace& p) { return p.name == c.name; });
        // Must be fatal, because the lines below dereference the iterator.
        ASSERT_NE(it, found.end()) << c.name;
        // A tenth of a degree of latitude is about 11 km: loose enough for differing site
        // coordinates, tight enough to tell Bethlehem of Judah from a namesake in Galilee.
        EXPECT_NEAR(it->lat, c.lat, 0.1) << c.name;
        EXPECT_NEAR(it->lon, c.lon, 0.1) << c.name;
        EXPECT_GT(it->verseCount, 0) << c.name;
        EXPECT_GE(it->confidence, 0.5) << c.name;
    }
    // Found by an alternative name: Capernaum is identified with Tell Hum.
    const auto tell = store.searchPlaces("Tell Hum", 12);
    ASSERT_FALSE(tell.isEmpty());
    EXPECT_EQ(tell[0].name, "Capernaum");
    EXPECT_EQ(tell[0].modernName, "Tell Hum");
    // A chapter's places: Bethlehem in Matthew 2.
    const auto matthew2 = store.placesInChapter(40, 2);
    // Book 40 is Matthew in the 66-book numbering. The check asks for presence in the chapter, not
    // for a position in the list.
    EXPECT_TRUE(std::any_of(matthew2.begin(), matthew2.end(),
                            [](const GeoPlace& p) { return p.name == "Bethlehem"; }));
}

TEST(GeoModuleData, EveryPlaceHasCoordinatesAndCountedVerses) {
    TOVRAMERE_REQUIRE_RESOURCE(geoPath());
    const GeoStore store(geoPath());
    const auto& places = store.places();
    // Fatal, so that places[0] below has an element to read.
    ASSERT_GT(places.size(), 1000);
    EXPECT_EQ(places[0].name, "Jerusalem");
    for (const GeoPlace& p : places) {
        EXPECT_TRUE(std::abs(p.lat) <= 90 && std::abs(p.lon) <= 180) << qPrintable(p.name);
        EXPECT_FALSE(p.name.isEmpty());
        EXPECT_FALSE(p.kind.isEmpty()) << qPrintable(p.name);
        EXPECT_TRUE(p.confidence >= 0 && p.confidence <= 1) << qPrintable(p.name);
    }
    // The store reads NULL as 0, so absent coordinates must be caught in the file itself.
    const auto counts = store.db()->query<std::int64_t>(
        "SELECT (SELECT count(*) FROM places WHERE lat IS NULL OR lon IS NULL),\n"
        "       (SELECT count(*) FROM places p WHERE p.verse_count !=\n"
        "          (SELECT count(*) FROM place_verses v WHERE v.place_id = p.id))",
        {}, [](const SQLiteDB::Statement& s) { return s.int64(0) + s.int64(1); });
    // The query adds two counts: places lacking a coordinate, and places whose stored verse_count
    // differs from their rows in place_verses. Neither count can be negative, so a sum of 0 means
    // both are 0.
    EXPECT_EQ(counts.value(0), 0);
}

TEST(GeoModuleData, MapFeaturesLieInsideTheExtent) {
    TOVRAMERE_REQUIRE_RESOURCE(geoPath());
    const GeoStore store(geoPath());
    for (const QString kind : {"land", "coast", "lake", "river"}) {
        const auto features = store.features(kind);
        ASSERT_FALSE(features.isEmpty()) << qPrintable(kind);
        // Land and lakes are closed shapes and need at least three points to enclose an area;
        // coasts and rivers are lines, for which two are enough.
        const bool polygon = kind == "land" || kind == "lake";
        for (const GeoFeature& f : features) {
            EXPECT_EQ(f.kind, kind);
            ASSERT_GE(f.coords.size(), polygon ? 3 : 2) << qPrintable(kind) << " " << f.id;
            for (const auto& pair : f.coords)
                ASSERT_TRUE(insideExtent(pair))
                    << qPrintable(kind) << " " << pair.value(0) << "," << pair.value(1);
        }
    }
    // Jerusalem stands on land; the Sea of Galilee and the Dead Sea are lakes.
    const auto land = store.features("land");
    // The contains helper reads two numbers from each pair without checking, which the fatal
    // extent check above has already ensured for these features.
    EXPECT_TRUE(std::any_of(land.begin(), land.end(),
                            [](const GeoFeature& f) { return contains(f.coords, 35.23, 31.78); }));
    const auto lakes = store.features("lake");
    // Each point is longitude, then latitude. It may fall in any one of the lake features, so the
    // two lakes need no fixed order or id.
    for (const auto& [lon, lat] : {std::pair{35.59, 32.82}, std::pair{35.5, 31.5}}) {
        EXPECT_TRUE(std::any_of(lakes.begin(), lakes.end(),
                                [&](const GeoFeature& f) { return contains(f.coords, lon, lat); }))
            << lon << "," << lat;
    }
}

TEST(GeoModuleData, TerrainIsAPngOfItsBounds) {
    TOVRAMERE_REQUIRE_RESOURCE(geoPath());
    const GeoStore store(geoPath());
    const auto terrain = store.terrain();
    // The optional is dereferenced from here on, so an absent terrain has to end the test.
    ASSERT_TRUE(terrain.has_value());
    EXPECT_DOUBLE_EQ(terrain->x0, West);
    EXPECT_DOUBLE_EQ(terrain->y0, South);
    EXPECT_DOUBLE_EQ(terrain->x1, East);
    EXPECT_DOUBLE_EQ(terrain->y1, North);
    QImage image;
    // Every pixel check below needs a decoded image, hence the fatal form. Naming the format makes
    // Qt decode the bytes as PNG instead of detecting the type.
    ASSERT_TRUE(image.loadFromData(terrain->png, "PNG"));
    EXPECT_TRUE(image.hasAlphaChannel());
    // 60 pixels per degree: the relief tiles' 30, shaded at twice their size.
    EXPECT_EQ(image.width(), std::lround((terrain->x1 - terrain->x0) * 60));
    // With the atlas's extent this gives 40.5 * 60 = 2430 pixels across and 20 * 60 = 1200 down.
    // Row 0 is the north edge, so rows are measured down from North: 34° north and 25° east fall
    // on row 570, column 1020.
    EXPECT_EQ(image.height(), std::lround((terrain->y1 - terrain->y0) * 60));
    // Relief over land, nothing over the open sea (south of Crete).
    EXPECT_EQ(qAlpha(image.pixel(std::lround((25.0 - West) * 60), std::lround((North - 34.0) * 60))), 0);
    // Smooth at close zoom: shading rises gradually between neighbouring pixels (a clipped shading drew
    // steep ground as hard-edged patches: steps of about 47 in the 99.9th percentile).
    QList<int> steps;
    // Every third row is sampled, but every column in it, because the steps compare horizontal
    // neighbours.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 1; x < image.width(); ++x) {
            const int a = qAlpha(image.pixel(x - 1, y)), b = qAlpha(image.pixel(x, y));
            // Both pixels must be shaded. Otherwise the jump from transparent sea to shaded land
            // would count as a step and coastlines would distort the percentile.
            if (a > 0 && b > 0) steps.append(std::abs(a - b));
        }
    ASSERT_FALSE(steps.isEmpty());
    // The product is truncated, so the index stays below the size for any non-empty list: 500
    // steps give 499.5 and so index 499, the last one.
    const auto high = steps.begin() + qsizetype(steps.size() * 0.999);
    // Puts at this position the value a full sort would put there, without the cost of sorting the
    // rest.
    std::nth_element(steps.begin(), high, steps.end());
    EXPECT_LE(*high, 32);
    // Guards against an almost blank image, which could pass the smoothness check. A grid of every
    // seventh column and row takes 348 * 172 = 59,856 samples, of which more than 1000 must have
    // some opacity.
    int shaded = 0;
    for (int x = 0; x < image.width(); x += 7)
        for (int y = 0; y < image.height(); y += 7) shaded += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(shaded, 1000);
}

TEST(GeoModuleData, PaulsFirstJourneyInOrderWithVerses) {
    TOVRAMERE_REQUIRE_RESOURCE(geoPath());
    const GeoStore store(geoPath());
    const auto journeys = store.journeys();
    QStringList ids;
    for (const GeoJourney& j : journeys) ids << j.id;
    // Compares the whole list, so a new, missing or reordered journey fails here. The lookups by
    // index further down rely on this order.
    EXPECT_EQ(ids, (QStringList{"abraham", "exodus", "paul1", "paul2", "paul3", "rome"}));
    for (const GeoJourney& j : journeys) {
        EXPECT_TRUE(j.blurb.contains("approximation")) << qPrintable(j.id);
        for (const GeoJourneyPoint& p : j.points) {
            EXPECT_TRUE(insideExtent({p.lon, p.lat})) << qPrintable(j.id) << " " << qPrintable(p.name);
            // A verse id is book * 1,000,000 + chapter * 1000 + verse, so 44013001 is Acts 13:1.
            // The bounds admit books 1 to 66, and the remainder rules out an id that names a
            // chapter without a verse.
            EXPECT_TRUE(p.verseID >= 1'000'000 && p.verseID <= 66'999'999 && p.verseID % 1000 > 0);
        }
    }
    EXPECT_TRUE(journeys.value(1).blurb.contains("one proposal among several"));

    // Index 2 is "paul1" in the order checked above. If the list were shorter, value() would give
    // an empty journey, and the comparison of names below would fail without reading out of range.
    const GeoJourney paul1 = journeys.value(2);
    QStringList names;
    for (const GeoJourneyPoint& p : paul1.points) names << p.name;
    // Towns passed again on the way back are listed again, so the stops form a route and not a set
    // of places.
    EXPECT_EQ(names, (QStringList{"Antioch", "Seleucia", "Salamis", "Paphos", "Perga", "Antioch in Pisidia",
                                  "Iconium", "Lystra", "Derbe", "Lystra", "Iconium", "Antioch in Pisidia",
                                  "Perga", "Attalia", "Antioch"}));
    std::int64_t previousVerse = 0;
    for (qsizetype i = 0; i < paul1.points.size(); ++i) {
        const GeoJourneyPoint& p = paul1.points[i];
        EXPECT_EQ(p.ord, i + 1);
        // Acts 13:1 to 14:26, in reading order, each stop a place of the module.
        EXPECT_GE(p.verseID, 44013001);
        EXPECT_LE(p.verseID, 44014028);
        // Equal ids are allowed, since one verse can name several stops.
        EXPECT_GE(p.verseID, previousVerse) << qPrintable(p.name);
        previousVerse = p.verseID;
        // Fatal, because the search below dereferences the optional.
        ASSERT_TRUE(p.placeID.has_value()) << qPrintable(p.name);
        const auto place = std::find_if(store.places().begin(), store.places().end(),
                                        [&](const GeoPlace& g) { return g.id == *p.placeID; });
        ASSERT_NE(place, store.places().end()) << qPrintable(p.name);
        // The coordinates stored with the stop must agree with those of the place it refers to, so
        // that both are drawn at the same spot.
        EXPECT_DOUBLE_EQ(place->lat, p.lat);
        EXPECT_DOUBLE_EQ(place->lon, p.lon);
    }
    EXPECT_EQ(paul1.points.value(0).verseID, 44013001);
}

TEST(GeoModuleData, ErasHaveOutlinesAndSayTheyAreApproximate) {
    TOVRAMERE_REQUIRE_RESOURCE(geoPath());
    const GeoStore store(geoPath());
    const auto eras = store.eras();
    ASSERT_GE(eras.size(), 5);
    const auto blurbs = store.db()->query<QString>("SELECT blurb FROM eras ORDER BY sort", {},
                                                   [](const SQLiteDB::Statement& s) { return s.text(0); });
    for (const QString& blurb : blurbs) EXPECT_TRUE(blurb.contains("approximation")) << qPrintable(blurb);
    // Starts from the smallest value so that the first era passes whatever its year.
    std::int64_t previousStart = std::numeric_limits<std::int64_t>::min();
    for (const GeoEra& era : eras) {
        EXPECT_LE(era.yearStart, era.yearEnd) << qPrintable(era.id);
        // Compares starts only, so eras may overlap or share a starting year but must come in
        // order.
        EXPECT_GE(era.yearStart, previousStart) << qPrintable(era.id);
        previousStart = era.yearStart;
        ASSERT_FALSE(era.regions.isEmpty()) << qPrintable(era.id);
        for (const GeoEraRegion& region : era.regions) {
            EXPECT_GE(region.role, 1);
            EXPECT_GE(region.coords.size(), 3) << qPrintable(era.id);
            for (const auto& pair : region.coords) EXPECT_TRUE(insideExtent(pair)) << qPrintable(era.id);
        }
    }
    // The Time of Jesus covers his birth (4 BC) and AD 30.
    const auto jesus =
        std::find_if(eras.begin(), eras.end(), [](const GeoEra& e) { return e.id == "jesus"; });
    ASSERT_NE(jesus, eras.end());
    // Years BC are negative, so -4 stands for 4 BC.
    EXPECT_TRUE(jesus->contains(-4) && jesus->contains(30));
}

// Where six people went, as the module records it: each stop a place the person reached (the
// ones listed must be there, in this order), none a place only named beside them.
TEST(GeoModuleData, PeopleStopOnlyWhereTheyWent) {
    TOVRAMERE_REQUIRE_RESOURCE(geoPath());
    const GeoStore store(geoPath());
    // Each row gives a person's id, a label for messages, names that must occur in this order with
    // others allowed between them, and names that must not occur at all.
    const struct {
        std::int64_t person;
        const char* who;
        QStringList inOrder;
        QStringList never;
    } cases[] = {
        {2479,
         "Paul",
         {"Damascus", "Jerusalem", "Paphos", "Iconium", "Thessalonica", "Athens", "Corinth", "Ephesus"},
         {"Cyrene", "Thyatira", "Alexandria", "Spain", "Nicopolis", "Dalmatia"}},
        {58,
         "Abraham",
         {"Ur of the Chaldees", "Haran", "Shechem", "Hebron", "Beersheba"},
         {"Euphrates", "Assyria", "Sodom", "Zoar"}},
        {682,
         "Jacob",
         {"Beersheba", "Haran", "Succoth", "Goshen"},
         {"Red Sea", "Rephidim", "Shiloh", "Zion"}},
        {2108,
         "Moses",
         {"Midian", "Red Sea", "Mount Sinai", "Mount Nebo"},
         {"Jerusalem", "Gilgal", "Shiloh"}},
        {905,
         "Jesus",
         {"Bethlehem", "Jerusalem", "Capernaum", "Bethany"},
         {"Damascus", "Antioch (Syria)", "Troas"}},
        {994, "David", {"Ramah", "Keilah", "Ziklag", "Hebron"}, {"Euphrates", "Thebez", "Gihon"}},
    };
    for (const auto& c : cases) {
        // The result can be absent, which is told apart here from a list of stops before it is
        // dereferenced.
        const auto stops = store.personStops(c.person);
        ASSERT_TRUE(stops) << c.who << ": the module records no stops";
        QStringList names;
        for (const auto& [verse, place] : *stops) {
            names << place.name;
            EXPECT_NE(place.kind, "region") << c.who << " " << place.name.toStdString();
            EXPECT_GT(verse, 0) << c.who;
        }
        // Starts before the first index, so a name found at 0 counts as later.
        qsizetype at = -1;
        for (const QString& name : c.inOrder) {
            // Finds the first occurrence, or -1 if there is none. Order is thus judged by first
            // visits: with stops A, B, A, asking for B and then A fails, because A is first found
            // at 0.
            const qsizetype found = names.indexOf(name);
            EXPECT_GT(found, at) << c.who << ": " << name.toStdString() << " missing or out of order in "
                                 << names.join(", ").toStdString();
            // Keeps the furthest position after a miss. If the last name was at 4 and the next is
            // missing, later names are still compared with 4 and not with -1.
            at = std::max(at, found);
        }
        // The whole name must match, so a stop with a longer name that merely includes one of
        // these is not caught.
        for (const QString& name : c.never)
            EXPECT_FALSE(names.contains(name)) << c.who << " never went to " << name.toStdString();
    }
}

// Salmone, the cape of Crete that Acts 27:7 sails past, sits on Crete (not in the Peloponnese).
TEST(GeoModuleData, SalmoneIsACapeOfCrete) {
    TOVRAMERE_REQUIRE_RESOURCE(geoPath());
    const GeoStore store(geoPath());
    const auto found = store.searchPlaces("Salmone", 12);
    const auto it =
        std::find_if(found.begin(), found.end(), [](const GeoPlace& p) { return p.name == "Salmone"; });
    ASSERT_NE(it, found.end());
    // The window runs from 35.0° to 35.6° north and, with the next line, from 26.0° to 26.6° east,
    // which is the eastern end of Crete.
    EXPECT_NEAR(it->lat, 35.3, 0.3);
    EXPECT_NEAR(it->lon, 26.3, 0.3);
}
