#include "corpus/SQLiteDB.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace corpus;

namespace {

QString geoPath() { return testsupport::resourcesDir() + "/geo.sqlite"; }

// The atlas's extent: longitude 8° to 48.5° east, latitude 23.5° to 43.5° north.
constexpr double West = 8, South = 23.5, East = 48.5, North = 43.5;

struct Row {
    std::int64_t id = 0;
    QString name;
    double lat = 0, lon = 0;
    QString kind;
    double confidence = 0;
    QString modernName;
    std::int64_t verseCount = 0;
};

std::shared_ptr<SQLiteDB> openGeo() { return SQLiteDB::open(geoPath()); }

QList<Row> searchPlaces(const SQLiteDB& db, const QString& name) {
    return db.query<Row>(
        "SELECT DISTINCT p.id, p.name, p.article, p.lat, p.lon, p.kind,\n"
        "       p.confidence, p.modern_name, p.verse_count\n"
        "FROM places p LEFT JOIN place_names a ON a.place_id = p.id\n"
        "WHERE p.name LIKE ? OR a.name LIKE ?\n"
        "ORDER BY p.verse_count DESC LIMIT ?",
        {name + "%", name + "%", 12LL}, [](const SQLiteDB::Statement& s) {
            return Row{s.int64(0), s.text(1),        s.doubleValue(3), s.doubleValue(4),
                       s.text(5),  s.doubleValue(6), s.text(7),        s.int64(8)};
        });
}

bool insideExtent(const QList<double>& pair) {
    return pair.size() == 2 && pair[0] >= West && pair[0] <= East && pair[1] >= South && pair[1] <= North;
}

}  // namespace

TEST(GeoData, WellKnownPlacesSitWhereTheyAre) {
    TOVRAMERE_REQUIRE_RESOURCE(geoPath());
    const auto db = openGeo();
    struct Case {
        const char* name;
        double lat, lon;
    };
    const Case cases[] = {
        {"Jerusalem", 31.778, 35.235}, {"Bethlehem", 31.705, 35.208}, {"Capernaum", 32.881, 35.575},
        {"Ephesus", 37.939, 27.341},   {"Rome", 41.893, 12.485},
    };
    for (const Case& c : cases) {
        const auto found = searchPlaces(*db, c.name);
        // The most-cited place of that name (Bethlehem of Judah, not of Zebulun).
        const auto it =
            std::find_if(found.begin(), found.end(), [&](const Row& r) { return r.name == c.name; });
        ASSERT_NE(it, found.end()) << c.name;
        EXPECT_NEAR(it->lat, c.lat, 0.1) << c.name;
        EXPECT_NEAR(it->lon, c.lon, 0.1) << c.name;
        EXPECT_GT(it->verseCount, 0) << c.name;
        EXPECT_GE(it->confidence, 0.5) << c.name;
    }
    // Found by an alternative name: Capernaum is identified with Tell Hum.
    const auto tell = searchPlaces(*db, "Tell Hum");
    ASSERT_FALSE(tell.isEmpty());
    EXPECT_EQ(tell[0].name, "Capernaum");
    EXPECT_EQ(tell[0].modernName, "Tell Hum");
}

TEST(GeoData, EveryPlaceHasCoordinatesAndCountedVerses) {
    TOVRAMERE_REQUIRE_RESOURCE(geoPath());
    const auto db = openGeo();
    const auto places = db->query<Row>(
        "SELECT id, name, article, lat, lon, kind, confidence, modern_name,\n"
        "       verse_count FROM places ORDER BY verse_count DESC",
        {}, [](const SQLiteDB::Statement& s) {
            EXPECT_FALSE(s.isNull(3) || s.isNull(4)) << qPrintable(s.text(1));
            return Row{s.int64(0), s.text(1),        s.doubleValue(3), s.doubleValue(4),
                       s.text(5),  s.doubleValue(6), s.text(7),        s.int64(8)};
        });
    ASSERT_GT(places.size(), 1000);
    EXPECT_EQ(places[0].name, "Jerusalem");
    for (const Row& p : places) {
        EXPECT_TRUE(std::abs(p.lat) <= 90 && std::abs(p.lon) <= 180) << qPrintable(p.name);
        EXPECT_FALSE(p.name.isEmpty());
        EXPECT_FALSE(p.kind.isEmpty()) << qPrintable(p.name);
        EXPECT_TRUE(p.confidence >= 0 && p.confidence <= 1) << qPrintable(p.name);
    }
    // verse_count is the number of the place's stored verses.
    const auto mismatched = db->query<std::int64_t>(
        "SELECT count(*) FROM places p WHERE p.verse_count !=\n"
        "  (SELECT count(*) FROM place_verses v WHERE v.place_id = p.id)",
        {}, [](const SQLiteDB::Statement& s) { return s.int64(0); });
    EXPECT_EQ(mismatched.value(0), 0);
}

TEST(GeoData, MapFeaturesLieInsideTheExtent) {
    TOVRAMERE_REQUIRE_RESOURCE(geoPath());
    const auto db = openGeo();
    for (const char* kind : {"land", "coast", "lake", "river"}) {
        const auto features = db->query<QList<QList<double>>>(
            "SELECT id, kind, name, coords FROM features WHERE kind = ?", {kind},
            [](const SQLiteDB::Statement& s) { return s.coordinates(3); });
        ASSERT_FALSE(features.isEmpty()) << kind;
        const bool polygon = QString(kind) == "land" || QString(kind) == "lake";
        for (const auto& coords : features) {
            ASSERT_GE(coords.size(), polygon ? 3 : 2) << kind;
            for (const auto& pair : coords)
                ASSERT_TRUE(insideExtent(pair)) << kind << " " << pair.value(0) << "," << pair.value(1);
        }
    }
    // The Sea of Galilee and the Dead Sea are lakes of the map.
    const auto lakes = db->query<QList<QList<double>>>(
        "SELECT id, kind, name, coords FROM features WHERE kind = ?", {"lake"},
        [](const SQLiteDB::Statement& s) { return s.coordinates(3); });
    for (const auto& [lon, lat] : {std::pair{35.59, 32.82}, std::pair{35.5, 31.5}}) {
        EXPECT_TRUE(std::any_of(
            lakes.begin(), lakes.end(),
            [&](const QList<QList<double>>& ring) {
                // Point in polygon by the even-odd crossing rule.
                bool in = false;
                for (qsizetype i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
                    const double xi = ring[i][0], yi = ring[i][1], xj = ring[j][0], yj = ring[j][1];
                    if ((yi > lat) != (yj > lat) && lon < (xj - xi) * (lat - yi) / (yj - yi) + xi) in = !in;
                }
                return in;
            }))
            << lon << "," << lat;
    }
}

TEST(GeoData, TerrainIsAPngOfItsBounds) {
    TOVRAMERE_REQUIRE_RESOURCE(geoPath());
    const auto db = openGeo();
    struct Terrain {
        double x0, y0, x1, y1;
        QByteArray png;
    };
    const auto rows = db->query<Terrain>(
        "SELECT x0, y0, x1, y1, png FROM terrain LIMIT 1", {}, [](const SQLiteDB::Statement& s) {
            return Terrain{s.doubleValue(0), s.doubleValue(1), s.doubleValue(2), s.doubleValue(3), s.blob(4)};
        });
    ASSERT_EQ(rows.size(), 1);
    const Terrain& t = rows[0];
    EXPECT_DOUBLE_EQ(t.x0, West);
    EXPECT_DOUBLE_EQ(t.y0, South);
    EXPECT_DOUBLE_EQ(t.x1, East);
    EXPECT_DOUBLE_EQ(t.y1, North);
    QImage image;
    ASSERT_TRUE(image.loadFromData(t.png, "PNG"));
    EXPECT_TRUE(image.hasAlphaChannel());
    // 30 pixels per degree, as the relief tiles.
    EXPECT_EQ(image.width(), std::lround((t.x1 - t.x0) * 30));
    EXPECT_EQ(image.height(), std::lround((t.y1 - t.y0) * 30));
    // Relief over land, nothing over the open sea (south of Crete).
    EXPECT_EQ(qAlpha(image.pixel(std::lround((25.0 - West) * 30), std::lround((North - 34.0) * 30))), 0);
    int shaded = 0;
    for (int x = 0; x < image.width(); x += 7)
        for (int y = 0; y < image.height(); y += 7) shaded += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(shaded, 1000);
}

TEST(GeoData, PaulsFirstJourneyInOrderWithVerses) {
    TOVRAMERE_REQUIRE_RESOURCE(geoPath());
    const auto db = openGeo();
    const auto journeys = db->query<QString>("SELECT id, name, blurb FROM journeys ORDER BY sort", {},
                                             [](const SQLiteDB::Statement& s) { return s.text(0); });
    EXPECT_EQ(journeys, (QList<QString>{"abraham", "exodus", "paul1", "paul2", "paul3", "paul4"}));
    const auto exodusBlurb = db->query<QString>("SELECT blurb FROM journeys WHERE id = ?", {"exodus"},
                                                [](const SQLiteDB::Statement& s) { return s.text(0); });
    EXPECT_TRUE(exodusBlurb.value(0).contains("one proposal among several"));

    struct Point {
        std::int64_t ord;
        QString name;
        double lon, lat;
        std::int64_t verseID;
        std::optional<std::int64_t> placeID;
    };
    const auto points = db->query<Point>(
        "SELECT ord, name, lon, lat, verse_id, place_id\nFROM journey_points WHERE journey_id = ? ORDER BY "
        "ord",
        {"paul1"}, [](const SQLiteDB::Statement& s) {
            const std::int64_t place = s.int64(5);
            return Point{s.int64(0),       s.text(1),  s.doubleValue(2),
                         s.doubleValue(3), s.int64(4), place ? std::optional(place) : std::nullopt};
        });
    QStringList names;
    for (const Point& p : points) names << p.name;
    EXPECT_EQ(names, (QStringList{"Antioch", "Seleucia", "Salamis", "Paphos", "Perga", "Antioch in Pisidia",
                                  "Iconium", "Lystra", "Derbe", "Lystra", "Iconium", "Antioch in Pisidia",
                                  "Perga", "Attalia", "Antioch"}));
    std::int64_t previousVerse = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const Point& p = points[i];
        EXPECT_EQ(p.ord, i + 1);
        // Acts 13:1 to 14:26, in reading order.
        EXPECT_GE(p.verseID, 44013001);
        EXPECT_LE(p.verseID, 44014028);
        EXPECT_GE(p.verseID, previousVerse) << qPrintable(p.name);
        previousVerse = p.verseID;
        EXPECT_TRUE(p.placeID.has_value()) << qPrintable(p.name);
        EXPECT_TRUE(insideExtent({p.lon, p.lat})) << qPrintable(p.name);
    }
    EXPECT_EQ(points.value(0).verseID, 44013001);
}

TEST(GeoData, ErasHaveOutlinesAndSayTheyAreApproximate) {
    TOVRAMERE_REQUIRE_RESOURCE(geoPath());
    const auto db = openGeo();
    struct Era {
        QString id;
        std::int64_t start, end;
        QString blurb;
    };
    const auto eras = db->query<Era>("SELECT id, name, year_start, year_end, blurb FROM eras ORDER BY sort",
                                     {}, [](const SQLiteDB::Statement& s) {
                                         return Era{s.text(0), s.int64(2), s.int64(3), s.text(4)};
                                     });
    ASSERT_GE(eras.size(), 5);
    std::int64_t previousStart = std::numeric_limits<std::int64_t>::min();
    for (const Era& era : eras) {
        EXPECT_LE(era.start, era.end) << qPrintable(era.id);
        EXPECT_GE(era.start, previousStart) << qPrintable(era.id);
        previousStart = era.start;
        EXPECT_TRUE(era.blurb.contains("approximation")) << qPrintable(era.id);
        const auto regions = db->query<QList<QList<double>>>(
            "SELECT name, role, coords FROM era_regions\nWHERE era_id = ? ORDER BY ord", {era.id},
            [](const SQLiteDB::Statement& s) {
                EXPECT_GE(s.int64(1), 1);
                return s.coordinates(2);
            });
        ASSERT_FALSE(regions.isEmpty()) << qPrintable(era.id);
        for (const auto& outline : regions) {
            EXPECT_GE(outline.size(), 3) << qPrintable(era.id);
            for (const auto& pair : outline) EXPECT_TRUE(insideExtent(pair)) << qPrintable(era.id);
        }
    }
}
