// Where the journey and place layers put their marks and labels, with a text measurer of fixed
// metrics (6 points a character, 10 high) so that every rectangle is known.
#include "DodozadAre/AtlasLabelLayout.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <limits>
#include <random>

using namespace DodozadAre;

namespace {

QSizeF fixedMeasure(const QString& text, const AtlasLabelFont&) { return QSizeF(6.0 * text.size(), 10); }

AtlasViewport view(double w = 800, double h = 600) {
    AtlasViewport v;
    v.size = QSizeF(w, h);
    v.centerLon = 35;
    v.centerLat = 32;
    v.zoom = 128;  // a power of two: view points survive the round trip through degrees exactly
    return v;
}

// The geographic point drawn at a view point of view().
QPointF at(double x, double y) { return view().unproject(QPointF(x, y)); }

AtlasPlace placeAt(std::int64_t id, double x, double y, std::int64_t verses, QString name,
                   QString kind = "settlement") {
    const QPointF g = at(x, y);
    return {id, name, g.y(), g.x(), kind, verses};
}

AtlasJourneyPoint stopAt(std::int64_t ord, double x, double y, QString name) {
    const QPointF g = at(x, y);
    return {ord, name, g.x(), g.y(), 0};
}

QList<const AtlasPlace*> pointers(const QList<AtlasPlace>& places) {
    QList<const AtlasPlace*> out;
    for (const AtlasPlace& p : places) out.append(&p);
    return out;
}

QList<std::int64_t> ids(const QList<AtlasPlaceLabel>& labels) {
    QList<std::int64_t> out;
    for (const AtlasPlaceLabel& l : labels) out.append(l.place->id);
    return out;
}

}  // namespace

TEST(AtlasJourneyLayoutTest, ArrowsOnlyOnLegsLongerThanThirtyPoints) {
    for (const auto& [length, arrows] : {std::pair{30.0, 0}, std::pair{30.5, 1}}) {
        AtlasLabelList labels;
        const AtlasJourney journey{"", {stopAt(1, 100, 100, "A"), stopAt(2, 100 + length, 100, "B")}};
        const auto layout = AtlasJourneyLayout::make(journey, std::nullopt, view(), 1, fixedMeasure, labels);
        EXPECT_EQ(layout.arrows.size(), arrows) << length;
    }
    AtlasLabelList labels;
    const AtlasJourney journey{"", {stopAt(1, 100, 100, "A"), stopAt(2, 100, 200, "B")}};
    const auto layout = AtlasJourneyLayout::make(journey, std::nullopt, view(), 1, fixedMeasure, labels);
    ASSERT_EQ(layout.arrows.size(), 1);
    // A head 10 long and 9 wide at the middle of the leg, pointing the way of travel (down).
    EXPECT_NEAR(layout.arrows[0].tip.x(), 100, 1e-9);
    EXPECT_NEAR(layout.arrows[0].tip.y(), 155, 1e-9);
    EXPECT_NEAR(layout.arrows[0].left.x(), 95.5, 1e-9);
    EXPECT_NEAR(layout.arrows[0].right.x(), 104.5, 1e-9);
    EXPECT_NEAR(layout.arrows[0].left.y(), 145, 1e-9);
}

TEST(AtlasJourneyLayoutTest, OnePointDrawsNothingAndARepeatedPlaceIsNamedOnce) {
    AtlasLabelList labels;
    const AtlasJourney single{"", {stopAt(1, 100, 100, "A")}};
    EXPECT_TRUE(AtlasJourneyLayout::make(single, 1, view(), 1, fixedMeasure, labels).isEmpty());
    EXPECT_TRUE(AtlasJourneyLayout::make(std::nullopt, 1, view(), 1, fixedMeasure, labels).isEmpty());
    EXPECT_TRUE(labels.rects().isEmpty());

    const AtlasJourney loop{
        "", {stopAt(1, 100, 100, "Antioch"), stopAt(2, 400, 100, "Derbe"), stopAt(3, 100, 300, "Antioch")}};
    const auto layout = AtlasJourneyLayout::make(loop, std::nullopt, view(), 1, fixedMeasure, labels);
    ASSERT_EQ(layout.waypoints.size(), 3);
    EXPECT_EQ(layout.waypoints[0].number, "1");
    EXPECT_EQ(layout.waypoints[2].number, "3");
    EXPECT_TRUE(layout.waypoints[0].tag.has_value());
    EXPECT_TRUE(layout.waypoints[1].tag.has_value());
    EXPECT_FALSE(layout.waypoints[2].tag.has_value());
    // Tag centred 5 points below the 7.5-point marker; backing grown by 5 and 2.5.
    const auto& tag = *layout.waypoints[0].tag;
    EXPECT_EQ(tag.textRect, QRectF(100 - 21, 100 + 7.5 + 5, 42, 10));
    EXPECT_EQ(tag.backing, tag.textRect.adjusted(-5, -2.5, 5, 2.5));
    // Two tags and three marker squares occupy the list.
    EXPECT_EQ(labels.rects().size(), 5);
    EXPECT_EQ(labels.rects()[1], QRectF(100 - 9.5, 100 - 9.5, 19, 19));
}

TEST(AtlasJourneyLayoutTest, TheActiveWaypointIsTaggedEvenWhereItCollides) {
    // Philippi's name finds no room: a stop's number lies below, above, right and left of it.
    const AtlasJourney journey{
        "",
        {stopAt(1, 100, 100, "Philippi"), stopAt(2, 100, 118, "Neapolis"), stopAt(3, 100, 82, "Amphipolis"),
         stopAt(4, 120, 100, "Apollonia"), stopAt(5, 80, 100, "Berea")}};
    AtlasLabelList labels;
    auto layout = AtlasJourneyLayout::make(journey, std::nullopt, view(), 1, fixedMeasure, labels);
    EXPECT_FALSE(layout.waypoints[0].tag.has_value());
    AtlasLabelList again;
    layout = AtlasJourneyLayout::make(journey, 1, view(), 1, fixedMeasure, again);
    ASSERT_TRUE(layout.waypoints[0].tag.has_value());
    EXPECT_TRUE(layout.waypoints[0].active);
    EXPECT_EQ(layout.waypoints[0].radius, 10);
    EXPECT_EQ(layout.waypoints[0].tag->font.size, 14.5);
    EXPECT_EQ(layout.waypoints[0].numberFont.size, 11.5);
    // An active ord that names no waypoint leaves every one inactive.
    AtlasLabelList none;
    layout = AtlasJourneyLayout::make(journey, 99, view(), 1, fixedMeasure, none);
    for (const auto& waypoint : layout.waypoints) EXPECT_FALSE(waypoint.active);
}

// A stop's number is drawn over the names: no name lies under another stop's number (Troas under
// the next stop's), it moves above, beside or to a later visit of the place, and a place is named once.
TEST(AtlasJourneyLayoutTest, NoNameLiesUnderAnotherStopsNumber) {
    const AtlasJourney journey{"",
                               {stopAt(1, 100, 100, "Troas"), stopAt(2, 300, 100, "Neapolis"),
                                stopAt(3, 100, 122, "Assos"), stopAt(4, 500, 300, "Troas")}};
    AtlasLabelList labels;
    const auto layout = AtlasJourneyLayout::make(journey, std::nullopt, view(), 1, fixedMeasure, labels);
    ASSERT_EQ(layout.waypoints.size(), 4);
    QStringList names;
    for (qsizetype i = 0; i < layout.waypoints.size(); ++i) {
        const auto& tag = layout.waypoints[i].tag;
        if (!tag) continue;
        names.append(tag->text);
        for (qsizetype j = 0; j < layout.waypoints.size(); ++j) {
            const QPointF c = layout.waypoints[j].center;
            const double r = layout.waypoints[j].radius;
            if (j == i) continue;
            EXPECT_FALSE(tag->backing.intersects(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r)))
                << i << " " << j;
        }
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{"Assos", "Neapolis", "Troas"}));
}

TEST(AtlasPlaceLayoutTest, SameNamesCloserThanTwentyEightPointsAreThinned) {
    for (const auto& [gap, drawn] : {std::pair{27.0, 1}, std::pair{28.0, 2}}) {
        const QList<AtlasPlace> places = {placeAt(1, 200, 200, 50, "Ramah"),
                                          placeAt(2, 200 + gap, 200, 80, "Ramah")};
        AtlasLabelList labels;
        const auto out =
            layoutPlaceLabels(pointers(places), AtlasPlaceFilter(), view(), 1, fixedMeasure, labels);
        ASSERT_EQ(out.size(), drawn) << gap;
        EXPECT_EQ(out.first().place->id, 2);  // more verses: first in priority
    }
}

TEST(AtlasPlaceLayoutTest, DotLabelsTryRightLeftAboveBelow) {
    // Near the right edge the right-hand label would leave the view: it goes left.
    const QList<AtlasPlace> edge = {placeAt(1, 780, 300, 80, "Tarsus")};
    AtlasLabelList labels;
    auto out = layoutPlaceLabels(pointers(edge), AtlasPlaceFilter(), view(), 1, fixedMeasure, labels);
    ASSERT_EQ(out.size(), 1);
    const double g = 3.8 + 3;
    EXPECT_EQ(out[0].textRect, QRectF(780 - g - 36, 295, 36, 10));
    EXPECT_EQ(labels.rects().first(), out[0].textRect.adjusted(-3, -1.5, 3, 1.5));

    // Only leaving the view, without colliding anywhere: drawn at the right all the same.
    const QList<AtlasPlace> wide = {placeAt(1, 400, 300, 80, QString(140, 'm'))};
    AtlasLabelList free;
    out = layoutPlaceLabels(pointers(wide), AtlasPlaceFilter(), view(), 1, fixedMeasure, free);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].textRect.topLeft(), QPointF(400 + g, 295));

    // Right and left taken: above; above taken too: below.
    const QList<AtlasPlace> crowd = {placeAt(1, 300, 300, 70, "Ccc")};
    AtlasLabelList list;
    list.append(QRectF(306, 296, 30, 8));
    list.append(QRectF(260, 296, 30, 8));
    out = layoutPlaceLabels(pointers(crowd), AtlasPlaceFilter(), view(), 1, fixedMeasure, list);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].textRect, QRectF(291, 300 - g - 10, 18, 10));
    AtlasLabelList fuller;
    fuller.append(QRectF(306, 296, 30, 8));
    fuller.append(QRectF(260, 296, 30, 8));
    fuller.append(QRectF(295, 280, 10, 4));
    out = layoutPlaceLabels(pointers(crowd), AtlasPlaceFilter(), view(), 1, fixedMeasure, fuller);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].textRect, QRectF(291, 300 + g, 18, 10));
}

TEST(AtlasPlaceLayoutTest, AnAllCollidingPlaceIsLeftOutButStaysClickable) {
    // A journey tag and markers fill the space around the place.
    AtlasLabelList labels;
    labels.append(QRectF(150, 150, 100, 100));
    const QList<AtlasPlace> places = {placeAt(1, 200, 200, 70, "Lystra")};
    const auto out = layoutPlaceLabels(pointers(places), AtlasPlaceFilter(), view(), 1, fixedMeasure, labels);
    EXPECT_TRUE(out.isEmpty());
    // Still visible to the hit test, which does not look at labels.
    const AtlasPlaceFilter filter;
    EXPECT_EQ(hitTestPlace(filter.visiblePlaces(places, view()), view(), QPointF(203, 200), 14)->id, 1);
}

TEST(AtlasPlaceLayoutTest, ASelectedPlaceGoesOverAJourneyTagAndPushesLaterLabels) {
    AtlasLabelList labels;
    const AtlasJourney journey{"", {stopAt(1, 200, 180, "Lystra"), stopAt(2, 500, 180, "Iconium")}};
    AtlasJourneyLayout::make(journey, std::nullopt, view(), 1, fixedMeasure, labels);
    // The tag of Lystra lies at y 192.5 … 202.5; a place right under it.
    const QList<AtlasPlace> places = {placeAt(1, 195, 200, 10, "Derbe"),
                                      placeAt(2, 190, 215, 90, "Iconium road")};
    AtlasPlaceFilter filter;
    filter.selectedPlaceID = 1;
    auto out = layoutPlaceLabels(pointers(places), filter, view(), 1, fixedMeasure, labels);
    ASSERT_FALSE(out.isEmpty());
    const auto selected =
        std::find_if(out.begin(), out.end(), [](const auto& l) { return l.place->id == 1; });
    ASSERT_NE(selected, out.end());
    EXPECT_TRUE(selected->emphasised);
    EXPECT_EQ(selected->dotRadius, 5);
    EXPECT_EQ(selected->font.weight, QFont::DemiBold);
    // Whatever was drawn after it does not overlap it.
    for (const auto& l : out)
        if (l.place->id != 1) {
            EXPECT_FALSE(l.labelRect.intersects(selected->labelRect));
        }
}

// The selected place among a chapter's highlighted places (Ephes-dammim beside Bethlehem, the
// greater): its name is placed first and drawn over no other name; the others make way.
TEST(AtlasPlaceLayoutTest, ASelectedNameAmongHighlightedOnesOverprintsNone) {
    const QList<AtlasPlace> places = {placeAt(1, 400, 300, 800, "Bethlehem"),
                                      placeAt(2, 402, 301, 5, "Ephes-dammim"),
                                      placeAt(3, 396, 300, 60, "Socoh"), placeAt(4, 404, 312, 40, "Azekah")};
    AtlasPlaceFilter filter;
    filter.highlighted = {1, 2, 3, 4};
    filter.selectedPlaceID = 2;
    AtlasLabelList labels;
    const auto out = layoutPlaceLabels(pointers(places), filter, view(), 1, fixedMeasure, labels);
    const auto selected =
        std::find_if(out.begin(), out.end(), [](const auto& l) { return l.place->id == 2; });
    ASSERT_NE(selected, out.end());
    EXPECT_EQ(selected->text, "Ephes-dammim");
    for (const auto& l : out)
        if (l.place->id != 2 && !l.text.isEmpty()) {
            EXPECT_FALSE(l.textRect.intersects(selected->textRect)) << l.text.toStdString();
        }
}

// A region's name written by the era is not written again by the place layer ("ASIA" once).
TEST(AtlasPlaceLayoutTest, NamesTheEraWritesAreLeftToIt) {
    const QList<AtlasPlace> places = {
        placeAt(1, 100, 100, 18, "Asia", "region"), placeAt(2, 200, 100, 5, "Pontus", "region"),
        placeAt(3, 300, 100, 9, "Galatia", "region"), placeAt(4, 400, 100, 40, "Ephesus")};
    const QList<QList<double>> outline = {{27, 37}, {31, 37}, {31, 40}};
    const AtlasEra era{"New Testament", {{"ASIA", 1, outline}, {"Pontus", 2, {{35, 41}, {37, 41}}}}};
    const auto names = [](const QList<const AtlasPlace*>& kept) {
        QStringList out;
        for (const AtlasPlace* p : kept) out << p->name;
        return out;
    };
    AtlasPlaceFilter filter;
    EXPECT_EQ(
        names(withoutEraNames(pointers(places), era, filter)),
        (QStringList{"Pontus", "Galatia", "Ephesus"}));  // Pontus's region is not drawn: it keeps its name
    EXPECT_EQ(names(withoutEraNames(pointers(places), std::nullopt, filter)),
              (QStringList{"Asia", "Pontus", "Galatia", "Ephesus"}));
    filter.highlighted = {1};  // the chapter's Asia too: the era's label names it
    EXPECT_EQ(names(withoutEraNames(pointers(places), era, filter)),
              (QStringList{"Pontus", "Galatia", "Ephesus"}));
    // A town of a region's name keeps its dot when the chapter names it, else it goes with the name.
    const QList<AtlasPlace> towns = {placeAt(5, 100, 200, 3, "Asia")};
    EXPECT_EQ(names(withoutEraNames(pointers(towns), era, filter)), QStringList{});
    filter.highlighted = {5};
    EXPECT_EQ(names(withoutEraNames(pointers(towns), era, filter)), QStringList{"Asia"});
}

// Places highlighted together (a chapter's places) never overprint: the lesser keeps its dot and
// gives up its name where every position is taken (Zion on Jerusalem), or takes a free one.
TEST(AtlasPlaceLayoutTest, EmphasisedNamesNeverOverprintTheGreater) {
    const QList<AtlasPlace> places = {placeAt(1, 400, 300, 800, "Jerusalem"),
                                      placeAt(2, 401, 301, 150, "Zion"), placeAt(3, 400, 318, 20, "Lasea"),
                                      placeAt(4, 200, 300, 5, "Alone")};
    AtlasPlaceFilter filter;
    filter.highlighted = {1, 2, 3, 4};
    AtlasLabelList labels;
    // Names already on the map take Zion's left, upper and lower spots; Jerusalem's name its right.
    labels.append(QRectF(360, 295, 30, 10));
    labels.append(QRectF(386, 282, 15, 10));
    labels.append(QRectF(386, 310, 15, 10));
    const auto out = layoutPlaceLabels(pointers(places), filter, view(), 1, fixedMeasure, labels);
    ASSERT_EQ(ids(out), (QList<std::int64_t>{1, 2, 3, 4}));  // every dot is drawn
    const auto byID = [&](std::int64_t id) {
        return *std::find_if(out.begin(), out.end(), [&](const auto& l) { return l.place->id == id; });
    };
    EXPECT_EQ(byID(1).text, "Jerusalem");
    EXPECT_TRUE(byID(2).text.isEmpty());
    EXPECT_EQ(byID(4).text, "Alone");
    for (const auto& a : out)
        for (const auto& b : out) {
            if (a.place->id >= b.place->id || a.text.isEmpty() || b.text.isEmpty()) continue;
            EXPECT_FALSE(a.textRect.intersects(b.textRect))
                << a.text.toStdString() << " / " << b.text.toStdString();
        }
}

// A dot is drawn over what lies under it, so no name lies under a dot: an area's name under a
// chapter's town is left out, a lesser town on a placed area name is left out, and a chapter
// town's name moves off a neighbour's dot.
TEST(AtlasPlaceLayoutTest, NoNameLiesUnderADot) {
    const QList<AtlasPlace> places = {placeAt(1, 400, 300, 50, "Pamphylia", "region"),
                                      placeAt(2, 410, 300, 20, "Perga"),
                                      placeAt(3, 200, 300, 500, "Lycia", "region"),
                                      placeAt(4, 195, 300, 1, "Myra"),
                                      placeAt(5, 600, 300, 800, "Jerusalem"),
                                      placeAt(6, 620, 300, 10, "Bethany"),
                                      placeAt(7, 200, 450, 3, "Alone")};
    AtlasPlaceFilter filter;
    filter.highlighted = {2, 5, 6};
    AtlasLabelList labels;
    const auto out = layoutPlaceLabels(pointers(places), filter, view(), 1, fixedMeasure, labels);
    EXPECT_EQ(ids(out), (QList<std::int64_t>{5, 2, 6, 3, 7}));
    const auto byID = [&](std::int64_t id) {
        return *std::find_if(out.begin(), out.end(), [&](const auto& l) { return l.place->id == id; });
    };
    // Jerusalem's right would lie on Bethany's dot: it takes its left.
    EXPECT_LT(byID(5).textRect.right(), 600);
    for (const auto& named : out)
        for (const auto& dot : out) {
            if (named.text.isEmpty() || dot.style != AtlasPlace::Style::dot) continue;
            const double r = dot.dotRadius;
            const QRectF disc(dot.point - QPointF(r, r), QSizeF(2 * r, 2 * r));
            EXPECT_FALSE(named.textRect.intersects(disc))
                << named.text.toStdString() << " under " << dot.place->name.toStdString();
        }
}

// The occupied list answers as a look at every rectangle would: rectangles across grid lines,
// touching edges, empty, negative, huge and not finite ones among hundreds of labels.
TEST(AtlasLabelListTest, AnswersAsALookAtEveryRectangle) {
    std::mt19937 random(77);
    std::uniform_real_distribution<double> position(-300, 1100);
    std::uniform_real_distribution<double> extent(-20, 140);
    const auto anyRect = [&] {
        return QRectF(position(random), position(random), extent(random), extent(random) / 4);
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QList<QRectF> placed{QRectF(0, 0, 64, 64),       QRectF(64, 0, 10, 10),   QRectF(-1e7, -5, 2e7, 10),
                         QRectF(nan, 3, 10, 10),     QRectF(5, 5, 0, 0),      QRectF(-inf, 0, inf, 5),
                         QRectF(200, 200, -30, -30), QRectF(1e12, 1e12, 5, 5)};
    for (int i = 0; i < 400; ++i) placed.append(anyRect());
    AtlasLabelList list;
    for (const QRectF& r : placed) list.append(r);
    EXPECT_EQ(list.rects().size(), placed.size());
    QList<QRectF> tries{QRectF(63.9, 10, 0.2, 1), QRectF(64, 64, 5, 5),
                        QRectF(-64, -64, 64, 64), QRectF(1e12 + 1, 1e12 + 1, 1, 1),
                        QRectF(nan, nan, 1, 1),   QRectF(-1e8, 2, 1, 1),
                        QRectF(170, 170, 1, 1)};
    for (int i = 0; i < 2000; ++i) tries.append(anyRect());
    int hits = 0;
    for (const QRectF& t : tries) {
        const bool expected =
            std::any_of(placed.begin(), placed.end(), [&](const QRectF& r) { return r.intersects(t); });
        hits += expected;
        ASSERT_EQ(list.collides(t), expected)
            << t.x() << "," << t.y() << " " << t.width() << "x" << t.height();
    }
    EXPECT_GT(hits, 100);  // both answers are met
    EXPECT_LT(hits, int(tries.size()) - 100);
}

// An uncertain identification is marked in its name.
TEST(AtlasPlaceLayoutTest, UncertainPlacesAreNamedWithAQuestionMark) {
    QList<AtlasPlace> places = {placeAt(1, 200, 200, 5, "Salmone"), placeAt(2, 500, 200, 5, "Lasea")};
    places[0].confidence = 0.0;
    places[1].confidence = 0.9;
    AtlasLabelList labels;
    const auto out = layoutPlaceLabels(pointers(places), AtlasPlaceFilter(), view(), 1, fixedMeasure, labels);
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].text, "Salmone?");
    EXPECT_EQ(out[1].text, "Lasea");
}

TEST(AtlasPlaceLayoutTest, WatersPathsAndAreasByVerseCountAndZoom) {
    const struct {
        const char* kind;
        std::int64_t verses;
        double zoom;
        bool shown;
    } cases[] = {
        {"river", 19, 36, false}, {"river", 19, 36.5, true}, {"road", 19, 120, false},
        {"road", 19, 121, true},  {"river", 20, 18, false},  {"road", 20, 18.5, true},
        {"river", 100, 14, true}, {"region", 19, 36, false}, {"region", 19, 37, true},
    };
    for (const auto& c : cases) {
        AtlasViewport v = view();
        v.zoom = c.zoom;
        const QList<AtlasPlace> places = {{1, "Name", 32, 35, c.kind, c.verses}};
        AtlasLabelList labels;
        const auto out = layoutPlaceLabels(pointers(places), AtlasPlaceFilter(), v, 1, fixedMeasure, labels);
        EXPECT_EQ(out.size(), c.shown ? 1 : 0) << c.kind << " " << c.verses << " " << c.zoom;
        AtlasPlaceFilter emphasised;
        emphasised.highlighted = {1};
        AtlasLabelList again;
        EXPECT_EQ(layoutPlaceLabels(pointers(places), emphasised, v, 1, fixedMeasure, again).size(), 1);
    }
    // Areas are lower-cased small capitals, centred on the point, sized by verses and scale.
    const QList<AtlasPlace> area = {{1, "Galilee", 32, 35, "region", 150}};
    AtlasLabelList labels;
    const auto out =
        layoutPlaceLabels(pointers(area), AtlasPlaceFilter(), view(), 1.25, fixedMeasure, labels);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].text, "galilee");
    EXPECT_EQ(out[0].font.face, AtlasLabelFont::Face::readingSmallCaps);
    EXPECT_EQ(out[0].font.size, 13.5 * 1.25);
    EXPECT_EQ(out[0].font.letterSpacing, 2.6);
    EXPECT_EQ(out[0].textRect.center(), QPointF(400, 300));
}

TEST(AtlasPlaceLayoutTest, PriorityIsHighlightedThenVersesThenDataOrder) {
    const QList<AtlasPlace> places = {placeAt(1, 100, 100, 10, "A"), placeAt(2, 300, 100, 50, "B"),
                                      placeAt(3, 500, 100, 50, "C"), placeAt(4, 700, 100, 5, "D")};
    AtlasPlaceFilter filter;
    filter.highlighted = {4};
    AtlasLabelList labels;
    EXPECT_EQ(ids(layoutPlaceLabels(pointers(places), filter, view(), 1, fixedMeasure, labels)),
              (QList<std::int64_t>{4, 2, 3, 1}));
}
