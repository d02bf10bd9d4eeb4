// The atlas's records, projection, viewport rules, visibility, hit tests, measures and the
// conversion from the geography store: plain functions, no window.
#include "DodozadAre/AtlasConversion.h"
#include "DodozadAre/AtlasData.h"
#include "DodozadAre/AtlasMeasure.h"
#include "DodozadAre/AtlasPlaceFilter.h"
#include "DodozadAre/AtlasViewport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QRectF>
#include <cmath>

using namespace DodozadAre;
using Style = AtlasPlace::Style;

namespace {

// Takes longitude before latitude, the reverse of the fields it fills: place(1, 35, 31) lies at
// 35° east and 31° north. The default of 100 verses passes every density threshold tested below,
// so places stay visible unless a test says otherwise.
AtlasPlace place(std::int64_t id, double lon, double lat, std::int64_t verses = 100, QString name = {},
                 QString kind = "settlement") {
    return {id, name.isEmpty() ? QString("P%1").arg(id) : name, lat, lon, kind, verses};
}

// Zoom is in points per degree of longitude, so the default view of 800 points at 60 spans about
// 13.3 degrees.
AtlasViewport viewport(double w = 800, double h = 600, double lon = 35.2, double lat = 32, double zoom = 60) {
    AtlasViewport v;
    v.size = QSizeF(w, h);
    v.centerLon = lon;
    v.centerLat = lat;
    v.zoom = zoom;
    return v;
}

}  // namespace

TEST(AtlasRecords, StyleByExactKind) {
    // The last rows show that a kind must match to the letter: a capital or a trailing space makes
    // it a dot, and so does mountain, although mountain range counts as water.
    const struct {
        const char* kind;
        Style style;
    } cases[] = {
        {"region", Style::area},
        {"island", Style::area},
        {"people group", Style::area},
        {"natural area", Style::area},
        {"district in settlement", Style::area},
        {"forest", Style::area},
        {"field", Style::area},
        {"river", Style::water},
        {"body of water", Style::water},
        {"wadi", Style::water},
        {"canal", Style::water},
        {"valley", Style::water},
        {"mountain range", Style::water},
        {"road", Style::path},
        {"special", Style::path},
        {"Region", Style::dot},
        {"region ", Style::dot},
        {"mountain", Style::dot},
        {"settlement", Style::dot},
        {"", Style::dot},
    };
    for (const auto& c : cases) EXPECT_EQ(place(1, 0, 0, 1, "x", c.kind).style(), c.style) << c.kind;
}

TEST(AtlasRecords, EqualityAndHashCoverEveryField) {
    const AtlasPlace a = place(1, 35, 31, 59);
    AtlasPlace b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.verseCount = 60;
    EXPECT_NE(a, b);
    // Unequal values are allowed to share a hash in general; this checks that the verse count
    // takes part in it.
    EXPECT_NE(qHash(a), qHash(b));

    const AtlasJourneyPoint p{1, "Joppa", 34.75, 32.05, 44009036};
    AtlasJourneyPoint q = p;
    q.verseID = 44009037;
    EXPECT_NE(p, q);
    EXPECT_NE(qHash(p), qHash(q));

    AtlasData data = AtlasData::empty();
    EXPECT_FALSE(data.terrainPNG.has_value());
    EXPECT_FALSE(data.terrainBounds.has_value());
    // An optional holding empty bytes is not the same as no optional, and both equality and hash
    // have to tell them apart.
    AtlasData withEmptyBytes = data;
    withEmptyBytes.terrainPNG = QByteArray();
    EXPECT_NE(data, withEmptyBytes);
    EXPECT_NE(qHash(data), qHash(withEmptyBytes));
}

TEST(AtlasViewportTest, ProjectionAndItsInverse) {
    const AtlasViewport v = viewport(800, 600, 35.2, 32, 60);
    // The centre lands in the middle of the view, half of 800 by 600.
    EXPECT_EQ(v.project(35.2, 32), QPointF(400, 300));
    const QPointF p = v.project(36.2, 31);
    // One degree east moves 60 points right. One degree south moves down, because y grows
    // downwards on screen, and that step is stretched by latScale.
    EXPECT_DOUBLE_EQ(p.x(), 460);
    EXPECT_DOUBLE_EQ(p.y(), 300 + 60 * AtlasViewport::latScale);
    EXPECT_NEAR(AtlasViewport::latScale, 1.1923632928359473, 1e-15);
    const QPointF back = v.unproject(p);
    // Projecting and dividing back does not restore every bit, hence a tolerance instead of
    // equality.
    EXPECT_NEAR(back.x(), 36.2, 1e-12);
    EXPECT_NEAR(back.y(), 31, 1e-12);
    // A third number in a pair is ignored.
    EXPECT_EQ(v.project(QList<double>{36.2, 31, 999}), p);
}

TEST(AtlasViewportTest, MinimumZoomAndClamping) {
    // A view without a size would need no zoom at all to be covered, so the fixed floor of 14
    // applies, and fitting a place does not leave it.
    AtlasViewport empty = viewport(0, 0);
    EXPECT_EQ(empty.minimumZoom(), 14);
    empty.fit({place(1, 35, 31)});
    EXPECT_EQ(empty.zoom, 14);

    AtlasViewport v = viewport(1440, 900, 35.2, 32, 1);
    // The extent is 40.5 degrees wide and 20 high. The width asks for about 35.6 and the height
    // for about 37.7, so the height decides and the centre latitude has no room to move.
    EXPECT_DOUBLE_EQ(v.minimumZoom(), std::max(1440 / 40.5, 900 / (20 * AtlasViewport::latScale)));
    v.clamp();
    EXPECT_DOUBLE_EQ(v.zoom, v.minimumZoom());
    // At the minimum zoom the extent covers the view exactly in one direction.
    EXPECT_NEAR(v.centerLat, (23.5 + 43.5) / 2, 1e-9);

    // Both values are out of range: the zoom falls to its maximum, and the centre moves back until
    // half the view's width, in degrees, ends at the eastern edge of 48.5.
    v.zoom = 9000;
    v.centerLon = 100;
    v.clamp();
    EXPECT_EQ(v.zoom, AtlasViewport::maxZoom);
    EXPECT_DOUBLE_EQ(v.centerLon, 48.5 - 1440 * 0.5 / AtlasViewport::maxZoom);
}

// Places close together (1 Samuel 17's, within half a degree) fill the view when the caller allows
// a closer fit; the usual fit stops at 220 and leaves them a small cluster.
TEST(AtlasViewportTest, FittingCloseTogetherPlacesUnderACap) {
    // Longitudes run from 34.847 to 35.234, a span of 0.387 degrees; latitudes run from 31.684 to
    // 31.778, a span of 0.094.
    const QList<AtlasPlace> valley = {place(1, 34.936, 31.700), place(2, 35.052, 31.684),
                                      place(3, 34.847, 31.700), place(4, 35.208, 31.704),
                                      place(5, 34.852, 31.778), place(6, 35.234, 31.777)};
    AtlasViewport usual = viewport(1440, 800);
    usual.fit(valley);
    EXPECT_EQ(usual.zoom, AtlasViewport::maxFitZoom);
    AtlasViewport close = viewport(1440, 800);
    close.fit(valley, AtlasViewport::maxZoom);
    // The expected width uses 0.4 in place of the narrower 0.387, with half as much again for
    // margin: 1440 / 0.6 = 2400. The height would allow about 4758, so the width decides.
    EXPECT_NEAR(close.zoom,
                std::min(1440 / (0.4 * 1.5), 800 / ((31.778 - 31.684) * 1.5 * AtlasViewport::latScale)),
                1e-6);
    // Every place inside the view, spread over more than half its width.
    double left = 1e9, right = -1e9;
    for (const AtlasPlace& p : valley) {
        const QPointF at = close.project(p.lon, p.lat);
        EXPECT_TRUE(QRectF(0, 0, 1440, 800).contains(at));
        left = std::min(left, at.x());
        right = std::max(right, at.x());
    }
    // At 2400 points per degree the 0.387 degrees cover about 929 points; at 220 they would cover
    // only 85.
    EXPECT_GT(right - left, 1440 / 2);
}

TEST(AtlasViewportTest, FittingOnePlaceAndSeveral) {
    for (QSizeF size : {QSizeF(800, 600), QSizeF(1440, 900), QSizeF(200, 1000), QSizeF(4000, 3000)}) {
        AtlasViewport v = viewport(size.width(), size.height());
        v.fit({place(1, 35.235, 31.778)});
        // For all four sizes the cap of 220 is the smallest of the three terms and lies above the
        // minimum zoom, so it is the expected result.
        const double expected =
            std::max(v.minimumZoom(),
                     std::min({220.0, size.width() / 0.6, size.height() / (0.6 * AtlasViewport::latScale)}));
        EXPECT_NEAR(v.zoom, expected, 1e-9) << size.width();
        // The place is far enough from the extent's edges for clamping not to shift the centre,
        // even in the largest view.
        EXPECT_NEAR(v.centerLon, 35.235, 1e-9);
        EXPECT_NEAR(v.centerLat, 31.778, 1e-9);
    }
    AtlasViewport v = viewport(800, 600);
    v.fit({place(1, 30, 30), place(2, 36, 34)});
    EXPECT_DOUBLE_EQ(v.centerLon, 33);
    EXPECT_DOUBLE_EQ(v.centerLat, 32);
    // The span of 6 by 4 degrees grows by half to 9 by 6. The width allows about 88.9 and the
    // height about 83.9, so the height decides.
    EXPECT_DOUBLE_EQ(v.zoom, std::min(800 / 9.0, 600 / (6 * AtlasViewport::latScale)));
    const AtlasViewport before = v;
    // With nothing to fit, the viewport has to stay exactly as it was.
    v.fit({});
    EXPECT_EQ(v, before);
}

TEST(AtlasViewportTest, ZoomAtKeepsThePointUnderThePointerUnlessClamped) {
    AtlasViewport v = viewport(800, 600, 35.2, 32, 60);
    // Away from the centre on purpose: at the centre, a zoom that ignored the pointer would pass
    // as well.
    const QPointF pointer(620, 130);
    const QPointF under = v.unproject(pointer);
    v.zoomAt(1.6, pointer);
    // 60 × 1.6. The pointer is 220 points right of the centre, 3.67 degrees before and 2.29 after,
    // so the centre has to move about 1.38 degrees east.
    EXPECT_DOUBLE_EQ(v.zoom, 96);
    const QPointF after = v.unproject(pointer);
    EXPECT_NEAR(after.x(), under.x(), 1e-9);
    EXPECT_NEAR(after.y(), under.y(), 1e-9);

    // Zooming out at the western edge: the centre is clamped, so the point moves.
    AtlasViewport edge = viewport(800, 600, 8 + 400 / 60.0, 32, 60);
    // The view's left edge starts exactly at 8 degrees, the western limit, so zooming out has no
    // room on that side.
    const QPointF left(10, 300);
    const QPointF leftUnder = edge.unproject(left);
    edge.zoomAt(0.8, left);
    // At zoom 48 half the view is 8.33 degrees, which puts the centre at 16.33 at the least.
    // Keeping the point under the pointer would need 16.29, so it shifts by about 0.04 degrees.
    EXPECT_DOUBLE_EQ(edge.centerLon, 8 + 400 / 48.0);
    EXPECT_GT(std::abs(edge.unproject(left).x() - leftUnder.x()), 0.01);
}

TEST(AtlasPlaceFilterTest, DensityByZoom) {
    // The rows stand on both sides of each step: 60 verses are needed below zoom 25, then 25, from
    // 45 on 8, from 80 on 3, and from 130 on none.
    const struct {
        double zoom;
        std::int64_t verses;
        bool shown;
    } cases[] = {{24.99, 59, false}, {24.99, 60, true}, {25, 24, false}, {25, 25, true},
                 {44.9, 25, true},   {45, 7, false},    {45, 8, true},   {80, 2, false},
                 {80, 3, true},      {129.9, 2, false}, {130, 0, true}};
    const AtlasPlaceFilter filter;
    for (const auto& c : cases) {
        const AtlasViewport v = viewport(800, 600, 35.2, 32, c.zoom);
        // The place is at the centre of the view, so the margins play no part and the verse count
        // alone decides.
        EXPECT_EQ(filter.isPlaceShown(place(1, 35.2, 32, c.verses), v, 1, 1), c.shown)
            << c.zoom << " " << c.verses;
    }
}

TEST(AtlasPlaceFilterTest, HighlightedSelectedAndIsolation) {
    const AtlasViewport v = viewport(800, 600, 35.2, 32, 60);
    // With no verses at zoom 60 this one fails on density alone, while the next passes with 500.
    // Any case that shows it does so by highlight or selection.
    const AtlasPlace rare = place(1, 35.2, 32, 0);
    const AtlasPlace common = place(2, 35.3, 32, 500);
    // Exactly 2 degrees from the centre, the same as the longitude limit passed below, so it lies
    // on the border and is refused although highlighted and selected.
    const AtlasPlace outside = place(3, 35.2 + 2, 32, 500);
    const struct {
        QSet<std::int64_t> highlighted;
        std::optional<std::int64_t> selected;
        bool only;
        bool rare, common;
    } cases[] = {
        {{}, std::nullopt, false, false, true},  // density alone
        {{1}, std::nullopt, false, true, true},  // highlighted overrides density
        {{}, 1, false, true, true},              // selected shown, others by density
        {{}, std::nullopt, true, false, false},  // isolation with nothing isolated: nothing
        {{}, 1, true, true, false},              // isolation: the selected place only
        {{2}, std::nullopt, true, false, true},  // isolation: the highlighted ones
    };
    for (const auto& c : cases) {
        const AtlasPlaceFilter filter{c.highlighted, c.selected, c.only};
        EXPECT_EQ(filter.isPlaceShown(rare, v, 1, 1), c.rare);
        EXPECT_EQ(filter.isPlaceShown(common, v, 1, 1), c.common);
        // Strictly inside the margin window, highlighted or not.
        EXPECT_FALSE(AtlasPlaceFilter({{3}, 3, false}).isPlaceShown(outside, v, 2, 1));
    }
    // The margin is one degree beyond the view's edges.
    const QList<AtlasPlace> places = {place(1, 35.2 + 400 / 60.0 + 0.99, 32),
                                      place(2, 35.2 + 400 / 60.0 + 1.01, 32)};
    const auto shown = AtlasPlaceFilter().visiblePlaces(places, v);
    // Asserted rather than expected, since first() on an empty list would be invalid.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first()->id, 1);
}

TEST(AtlasPlaceFilterTest, HitTests) {
    const AtlasViewport v = viewport(800, 600, 35.2, 32, 60);
    // Two places 10 points either side of the click: the earlier one wins.
    const QList<AtlasPlace> places = {place(1, 35.2 + 10 / 60.0, 32), place(2, 35.2 - 10 / 60.0, 32),
                                      place(3, 35.2, 32 + 13.9 / (60 * AtlasViewport::latScale))};
    QList<const AtlasPlace*> candidates;
    // The candidates point into places, so that list must outlive them and stay unchanged.
    for (const AtlasPlace& p : places) candidates.append(&p);
    EXPECT_EQ(hitTestPlace(candidates, v, QPointF(400, 300), 14)->id, 1);
    // Only the order changes, and the answer changes with it, so the tie is settled by position in
    // the list and not by identifier.
    std::swap(candidates[0], candidates[1]);
    EXPECT_EQ(hitTestPlace(candidates, v, QPointF(400, 300), 14)->id, 2);
    EXPECT_EQ(hitTestPlace(candidates, v, QPointF(400, 300 - 13.9), 14)->id, 3);
    // The click lies on the place itself, so even a radius of half a point finds it.
    EXPECT_EQ(hitTestPlace(candidates, v, QPointF(400, 300 - 13.9), 0.5)->id, 3);
    EXPECT_EQ(hitTestPlace(candidates, v, QPointF(400, 500), 14), nullptr);

    // With isolation on and nothing isolated, no place is visible, so no click finds one.
    const AtlasPlaceFilter isolated{{}, std::nullopt, true};
    EXPECT_EQ(hitTestPlace(isolated.visiblePlaces(places, v), v, QPointF(410, 300), 14), nullptr);

    const QList<AtlasJourneyPoint> points = {{5, "A", 35.2, 32, 0}, {6, "B", 35.2 + 11 / 60.0, 32, 0}};
    // The click is on B and also 11 points from A, within the radius of 12: the nearer point has
    // to win over the earlier one.
    EXPECT_EQ(hitTestWaypoint(points, v, QPointF(411, 300), 12)->ord, 6);
    // 13 points below A, just outside the radius.
    EXPECT_EQ(hitTestWaypoint(points, v, QPointF(400, 313), 12), nullptr);
    EXPECT_EQ(hitTestWaypoint({}, v, QPointF(400, 300), 12), nullptr);
}

TEST(AtlasMeasureTest, ScaleBarWalkingLabelsAndEraColours) {
    // At latitude 32 and zoom 60 a point covers about 1.57 km, so 100 km is about 64 points long.
    // The other two rows come to about 85 and 74 points.
    const struct {
        double zoom;
        int km;
    } bars[] = {{60, 100}, {400, 20}, {14, 500}};
    for (const auto& c : bars) {
        const AtlasScaleBar bar = AtlasScaleBar::at(32, c.zoom);
        EXPECT_EQ(bar.km, c.km) << c.zoom;
        EXPECT_NEAR(bar.length, c.km / (std::cos(32 * M_PI / 180) * 111.32 / c.zoom), 1e-9);
        EXPECT_EQ(bar.label(), QString("%1 km").arg(c.km));
    }
    // No length fits: 100 km, whatever its length.
    EXPECT_EQ(AtlasScaleBar::at(89.99, 14).km, 100);

    // 22.5 rounds up to 23 and counts as a day, while 22 just falls short; 45 makes two days and
    // 75, at 3.33 times 22.5, is given as three.
    EXPECT_EQ(walkingLabel(22.5), "23 km · about a day on foot");
    EXPECT_EQ(walkingLabel(22), "22 km · under a day's walk");
    EXPECT_EQ(walkingLabel(45), "45 km · about 2 days on foot");
    EXPECT_EQ(walkingLabel(0), "0 km · under a day's walk");
    EXPECT_EQ(walkingLabel(75), "75 km · about 3 days on foot");

    // Jerusalem to Jericho, about 22 km; a degree of longitude on the equator, 111.2 km.
    EXPECT_NEAR(greatCircleKm(35.235, 31.778, 35.444, 31.871), 22.1, 0.3);
    // One degree is a 360th of the circumference, π times the diameter of 12742 km.
    EXPECT_NEAR(greatCircleKm(0, 0, 1, 0), 12742 * M_PI / 360, 1e-9);
    EXPECT_EQ(greatCircleKm(10, 10, 10, 10), 0);

    // Six colours repeat, with era 1 at index 0. Zero and negative numbers continue the cycle
    // backwards, where the plain C++ remainder would be negative.
    EXPECT_EQ(eraColorIndex(1), 0);
    EXPECT_EQ(eraColorIndex(7), 0);
    EXPECT_EQ(eraColorIndex(6), 5);
    EXPECT_EQ(eraColorIndex(0), 5);
    EXPECT_EQ(eraColorIndex(-1), 4);
    // Subtracting 1 from the smallest 64-bit value would overflow. Six eras further on the colour
    // must be the same, which gives a value to compare with.
    EXPECT_EQ(eraColorIndex(std::numeric_limits<std::int64_t>::min()),
              eraColorIndex(std::numeric_limits<std::int64_t>::min() + 6));
}

TEST(AtlasConversionTest, BuildsTheDataFromTheGeographyStore) {
    // The directory and the database in it are removed when the test ends, also after a failed
    // assertion.
    QTemporaryDir dir;
    const QString path = dir.path() + "/geo.sqlite";
    testsupport::buildDatabase(path, "geo.sql");
    const corpus::GeoStore store(path);
    const AtlasData data = atlasData(store);

    QStringList kinds;
    for (const AtlasFeature& f : data.features) kinds << f.kind;
    // Only the two ends of the feature order are checked, not what lies between them.
    EXPECT_EQ(kinds.first(), "land");
    EXPECT_EQ(kinds.last(), "river");
    // Asserted, because the loop below indexes both lists by the same position.
    ASSERT_EQ(data.places.size(), store.places().size());
    for (qsizetype i = 0; i < data.places.size(); ++i) {
        const corpus::GeoPlace& g = store.places()[i];
        // Compares whole records with latitude ahead of longitude, so swapped coordinates or a
        // forgotten confidence would fail here.
        EXPECT_EQ(data.places[i],
                  (AtlasPlace{g.id, g.name, g.lat, g.lon, g.kind, g.verseCount, g.confidence}));
    }
    // Asserted, because dereferencing an empty optional on the next line would be undefined.
    ASSERT_TRUE(data.terrainBounds.has_value());
    EXPECT_EQ(*data.terrainBounds, (AtlasData::TerrainBounds{30.0, 28.0, 40.5, 36.25}));
    EXPECT_EQ(data.terrainPNG->size(), 8);

    // Kept in a named list because the iterator found below points into it.
    const QList<corpus::GeoEra> eras = store.eras();
    const auto united =
        std::find_if(eras.begin(), eras.end(), [](const auto& e) { return e.id == "united"; });
    // Stops the test before an end iterator is dereferenced.
    ASSERT_NE(united, eras.end());
    const AtlasEra era = atlasEra(*united);
    EXPECT_EQ(era.name, "united");  // the identifier, not the display name
    // Equal sizes are asserted before first() is called on both lists.
    ASSERT_EQ(era.regions.size(), united->regions.size());
    EXPECT_EQ(era.regions.first().name, united->regions.first().name);

    const QList<corpus::GeoJourney> journeys = store.journeys();
    // The conversion takes the name and the points separately, so the test passes both from the
    // same stored journey.
    const AtlasJourney journey = atlasJourney(journeys.first().name, journeys.first().points);
    ASSERT_EQ(journey.points.size(), journeys.first().points.size());
    EXPECT_EQ(journey.points.first().verseID, journeys.first().points.first().verseID);
}
