// The atlas view under the offscreen platform: gestures sent as real Qt events, the throttled
// viewport report, the context menu and copy, the property rules, and image checks of the paint
// pass on a small fixture.
#include "DodozadAre/AtlasMapView.h"
#include "DodozadAre/Tokens.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <cmath>
#include <functional>

using namespace DodozadAre;

namespace {

// A square of land around the default centre, with a lake in it, seen at 800 × 600.
AtlasData fixtureData() {
    AtlasData data = AtlasData::empty();
    data.features.append({"land", {{33, 30.5}, {37.5, 30.5}, {37.5, 33.5}, {33, 33.5}}});
    data.features.append({"lake", {{35.5, 31.5}, {35.9, 31.5}, {35.9, 31.8}, {35.5, 31.8}}});
    data.features.append({"coast", {{33, 30.5}, {37.5, 30.5}}});
    data.features.append({"river", {{34, 32}, {34.5, 32.5}}});
    data.places.append({1, "Jerusalem", 31.778, 35.235, "settlement", 800});
    data.places.append({2, "Bethel", 31.93, 35.22, "settlement", 70});
    data.places.append({3, "Emmaus", 31.84, 34.99, "settlement", 2});
    return data;
}

QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class AtlasMapViewTest : public ::testing::Test {
protected:
    AtlasMapView view;
    int paints = 0;
    QList<std::array<double, 3>> reports;

    void SetUp() override {
        view.resize(800, 600);
        view.setData(fixtureData());
        view.setOnViewportChange([this](double lon, double lat, double zoom) {
            reports.append({lon, lat, zoom});
        });
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.setViewport(35.2, 32, 60);
    }

    void send(QEvent::Type type, QPointF pos, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, pos, view.mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : button,
                          buttons, modifiers);
        QApplication::sendEvent(&view, &event);
    }
    void click(QPointF pos) {
        send(QEvent::MouseButtonPress, pos);
        send(QEvent::MouseButtonRelease, pos);
    }
    void doubleClick(QPointF pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        send(QEvent::MouseButtonPress, pos, Qt::LeftButton, modifiers);
        send(QEvent::MouseButtonRelease, pos, Qt::LeftButton, modifiers);
        send(QEvent::MouseButtonDblClick, pos, Qt::LeftButton, modifiers);
        send(QEvent::MouseButtonRelease, pos, Qt::LeftButton, modifiers);
    }
    void wheel(QPoint angleDelta, QPoint pixelDelta = {}) {
        QWheelEvent event(QPointF(400, 300), view.mapToGlobal(QPointF(400, 300)), pixelDelta, angleDelta,
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &event);
    }
    QPointF projected(const AtlasPlace& place) const { return view.viewport().project(place.lon, place.lat); }
};

}  // namespace

TEST_F(AtlasMapViewTest, StartsWithTheDesignedValues) {
    AtlasMapView fresh;
    EXPECT_EQ(fresh.data(), AtlasData::empty());
    EXPECT_EQ(fresh.labelScale(), 1);
    EXPECT_TRUE(fresh.showsTerrain());
    EXPECT_FALSE(fresh.measureMode());
    EXPECT_EQ(fresh.centerLon(), 35.2);
    EXPECT_EQ(fresh.centerLat(), 32.0);
    EXPECT_EQ(fresh.zoom(), 60.0);
    EXPECT_NEAR(AtlasMapView::latScale(), 1.1923632928359473, 1e-15);
}

TEST_F(AtlasMapViewTest, APressMovingThreePointsIsAClickAndFourADrag) {
    int clicks = 0;
    QRectF anchor;
    view.setOnPlaceClick([&](const AtlasPlace& place, const QRectF& rect) {
        ++clicks;
        anchor = rect;
        EXPECT_EQ(view.selectedPlaceID(), place.id);  // already selected when called
    });
    const QPointF jerusalem = projected(view.data().places[0]);
    send(QEvent::MouseButtonPress, jerusalem);
    send(QEvent::MouseMove, jerusalem + QPointF(1, 2));
    send(QEvent::MouseButtonRelease, jerusalem + QPointF(1, 2));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(view.selectedPlaceID(), 1);
    const QPointF now = projected(view.data().places[0]);
    EXPECT_EQ(anchor, QRectF(now.x() - 6, now.y() - 6, 12, 12));

    view.setSelectedPlaceID(std::nullopt);
    const double lonBefore = view.centerLon();
    const QPointF start = projected(view.data().places[0]);
    send(QEvent::MouseButtonPress, start);
    send(QEvent::MouseMove, start + QPointF(2, 2));
    send(QEvent::MouseMove, start);  // back where it began: still a drag
    send(QEvent::MouseButtonRelease, start);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(view.selectedPlaceID(), std::nullopt);
    EXPECT_DOUBLE_EQ(view.centerLon(), lonBefore);
    EXPECT_TRUE(view.isViewportReportScheduled());
}

TEST_F(AtlasMapViewTest, DoubleClickZoomsInOrWithAltOut) {
    const QPointF at(600, 200);
    const QPointF under = view.viewport().unproject(at);
    doubleClick(at);
    EXPECT_DOUBLE_EQ(view.zoom(), 96);
    EXPECT_NEAR(view.viewport().unproject(at).x(), under.x(), 1e-9);
    doubleClick(at, Qt::AltModifier);
    EXPECT_NEAR(view.zoom(), 96 * 0.6, 1e-9);
}

TEST_F(AtlasMapViewTest, MeasuringClicks) {
    view.setMeasureMode(true);
    const QPointF empty(150, 500);
    doubleClick(empty);
    // Both releases measured, from the same place: a measurement of zero length.
    ASSERT_EQ(view.measurePoints().size(), 2);
    EXPECT_EQ(view.measurePoints()[0], view.measurePoints()[1]);
    EXPECT_DOUBLE_EQ(view.zoom(), 96);

    // A click near a place measures from the place itself.
    const AtlasPlace& jerusalem = view.data().places[0];
    click(projected(jerusalem) + QPointF(5, 5));
    ASSERT_EQ(view.measurePoints().size(), 1);  // the third click starts anew
    EXPECT_EQ(view.measurePoints()[0], QPointF(jerusalem.lon, jerusalem.lat));
    EXPECT_EQ(view.selectedPlaceID(), std::nullopt);
    click(QPointF(700, 100));
    ASSERT_EQ(view.measurePoints().size(), 2);
    const QPointF geo = view.viewport().unproject(QPointF(700, 100));
    EXPECT_NEAR(view.measurePoints()[1].x(), geo.x(), 1e-9);

    view.setMeasureMode(false);
    EXPECT_TRUE(view.measurePoints().isEmpty());
}

TEST_F(AtlasMapViewTest, AWaypointOverAPlaceWinsAndAClickOnEmptyMapClearsTheSelection) {
    const AtlasPlace& bethel = view.data().places[1];
    view.setJourney(
        AtlasJourney{"", {{7, "Bethel", bethel.lon, bethel.lat, 1028019}, {8, "Ai", 35.26, 31.92, 0}}});
    view.setSelectedPlaceID(3);
    std::optional<AtlasJourneyPoint> waypoint;
    QRectF anchor;
    int placeClicks = 0;
    view.setOnWaypointClick([&](const AtlasJourneyPoint& p, const QRectF& rect) {
        waypoint = p;
        anchor = rect;
    });
    view.setOnPlaceClick([&](const AtlasPlace&, const QRectF&) { ++placeClicks; });
    const QPointF p = projected(bethel);
    click(p + QPointF(1, 0));
    ASSERT_TRUE(waypoint.has_value());
    EXPECT_EQ(waypoint->ord, 7);
    EXPECT_EQ(anchor, QRectF(p.x() - 7, p.y() - 7, 14, 14));
    EXPECT_EQ(placeClicks, 0);
    EXPECT_EQ(view.selectedPlaceID(), 3);

    click(QPointF(40, 40));
    EXPECT_EQ(view.selectedPlaceID(), std::nullopt);
    EXPECT_EQ(placeClicks, 0);
}

TEST_F(AtlasMapViewTest, WheelZoomsByNotchesOrPixels) {
    // The factor of one event's vertical deltas: four notches of a mouse wheel double the scale.
    const struct {
        double pixels, angle, factor;
    } cases[] = {
        {0, 0, 1},
        {0, 120, std::pow(2.0, 0.25)},
        {0, -120, std::pow(2.0, -0.25)},
        {0, 480, 2},                       // four notches in one event
        {0, 60, std::pow(2.0, 0.125)},     // half a notch of a high-resolution wheel
        {-30, 120, std::pow(1.004, -30)},  // a touchpad's pixels win over its angle
    };
    for (const auto& c : cases)
        EXPECT_NEAR(AtlasMapView::wheelZoomFactor(c.pixels, c.angle), c.factor, 1e-12)
            << c.pixels << " " << c.angle;

    wheel(QPoint(0, 0));
    EXPECT_EQ(view.zoom(), 60);
    EXPECT_FALSE(view.isViewportReportScheduled());
    // Three to five notches double the scale: here four, one event each.
    for (int notch = 0; notch < 4; ++notch) wheel(QPoint(0, 120));
    EXPECT_NEAR(view.zoom(), 120, 1e-9);
    EXPECT_TRUE(view.isViewportReportScheduled());
    const double before = view.zoom();
    wheel(QPoint(0, 120), QPoint(0, -30));
    EXPECT_NEAR(view.zoom(), before * std::pow(1.004, -30), 1e-9);
    wheel(QPoint(240, 0));  // horizontal scrolling is ignored
    EXPECT_NEAR(view.zoom(), before * std::pow(1.004, -30), 1e-9);
}

// A fit made before the view has its size (a trace arriving in a hidden tab) frames the places
// again at the size the view then gets; a gesture of the reader ends that.
TEST_F(AtlasMapViewTest, AFitFollowsTheSizeUntilTheReaderMovesTheMap) {
    const QList<AtlasPlace> route = {view.data().places[0], view.data().places[1]};
    view.resize(120, 90);
    view.fit(route);
    const double small = view.zoom();
    view.resize(800, 600);
    AtlasMapView fresh;
    fresh.resize(800, 600);
    fresh.setData(view.data());
    fresh.fit(route);
    EXPECT_NEAR(view.zoom(), fresh.zoom(), 1e-9);
    EXPECT_NEAR(view.centerLon(), fresh.centerLon(), 1e-9);
    EXPECT_GT(view.zoom(), small);
    wheel(QPoint(0, 120));
    const double zoomed = view.zoom();
    view.resize(700, 500);
    EXPECT_NEAR(view.zoom(), zoomed, 1e-9);
}

TEST_F(AtlasMapViewTest, ADragOfTwoSecondsIsReportedAboutThreeTimesEndingWithItsViewport) {
    view.setViewport(35.2, 32, 120);
    // Restoring, fitting, resizing and property sets never report.
    view.fit({view.data().places[0]});
    view.resize(810, 600);
    view.setLabelScale(1.25);
    ASSERT_TRUE(testsupport::runTimersDueWithin(50));
    EXPECT_FALSE(view.isViewportReportScheduled());

    QPointF at(400, 300);
    send(QEvent::MouseButtonPress, at);
    QElapsedTimer clock;
    clock.start();
    // A loaded machine draws fewer moves in two seconds: the drag then goes on until a report has
    // come during it, and the bound follows the time the drag really took.
    while (clock.elapsed() < 2000 || (reports.isEmpty() && clock.elapsed() < 10000)) {
        at += QPointF(1, 0.5);
        send(QEvent::MouseMove, at);
        QTest::qWait(40);
    }
    const qint64 dragged = clock.elapsed();
    send(QEvent::MouseButtonRelease, at);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !view.isViewportReportScheduled(); }, 2000));
    EXPECT_GE(reports.size(), 2);
    EXPECT_LE(reports.size(), dragged / AtlasMapView::viewportReportIntervalMs + 2);
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last(), (std::array<double, 3>{view.centerLon(), view.centerLat(), view.zoom()}));
}

TEST_F(AtlasMapViewTest, NoReportAfterTheViewIsGone) {
    int calls = 0;
    auto* doomed = new AtlasMapView;
    doomed->resize(400, 300);
    doomed->setViewportReportInterval(30);
    doomed->setOnViewportChange([&](double, double, double) { ++calls; });
    doomed->zoomAt(1.5, QPointF(200, 150));
    ASSERT_TRUE(doomed->isViewportReportScheduled());
    delete doomed;
    ASSERT_TRUE(testsupport::runTimersDueWithin(4 * 30));
    EXPECT_EQ(calls, 0);
}

TEST_F(AtlasMapViewTest, ContextMenuCopiesThePictureAsPNG) {
    std::unique_ptr<QMenu> menu(view.makeContextMenu());
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), "Copy Map as Image");
    EXPECT_TRUE(menu->actions().first()->shortcut().isEmpty());
    QGuiApplication::clipboard()->clear();
    menu->actions().first()->trigger();
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    ASSERT_TRUE(mime->hasFormat("image/png"));
    QImage image;
    ASSERT_TRUE(image.loadFromData(mime->data("image/png"), "PNG"));
    EXPECT_EQ(image.size(), view.size() * view.devicePixelRatio());
}

TEST_F(AtlasMapViewTest, PropertySetsRepaintAndLabelScaleOnlyWhenChanged) {
    struct Counter : QObject {
        int* paints;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++*paints;
            return false;
        }
    } counter;
    counter.paints = &paints;
    view.installEventFilter(&counter);
    ASSERT_TRUE(testsupport::runTimersDueWithin(20));
    paints = 0;
    view.setLabelScale(1);
    ASSERT_TRUE(testsupport::runTimersDueWithin(30));
    EXPECT_EQ(paints, 0);
    view.setLabelScale(1.12);
    EXPECT_TRUE(testsupport::waitUntil([&] { return paints > 0; }, 1000));
    paints = 0;
    view.setLabelScale(std::nan(""));
    EXPECT_TRUE(testsupport::waitUntil([&] { return paints > 0; }, 1000));
    paints = 0;
    view.setShowsTerrain(true);  // same value, still a redraw
    EXPECT_TRUE(testsupport::waitUntil([&] { return paints > 0; }, 1000));
    view.removeEventFilter(&counter);
}

TEST_F(AtlasMapViewTest, SettingDataDecodesTheTerrainEveryTime) {
    QImage relief(4, 2, QImage::Format_ARGB32);
    relief.fill(Qt::red);
    AtlasData data = fixtureData();
    data.terrainPNG = pngOf(relief);
    view.setData(data);
    ASSERT_TRUE(view.terrainImage().has_value());
    EXPECT_EQ(view.terrainImage()->size(), QSize(4, 2));
    data.terrainPNG = QByteArray("\x89PNG\r\n\x1a\n", 8);  // a signature, no image
    view.setData(data);
    EXPECT_FALSE(view.terrainImage().has_value());
    data.terrainPNG.reset();
    view.setData(data);
    EXPECT_FALSE(view.terrainImage().has_value());
}

namespace {

// The paint pass rendered offscreen in the light appearance.
class AtlasMapImageTest : public ::testing::Test {
protected:
    AtlasMapView view;
    const QColor sea = Tokens::mapSea().resolve(Appearance::light);
    const QColor land = Tokens::mapLand().resolve(Appearance::light);

    void SetUp() override {
        QPalette light = view.palette();
        light.setColor(QPalette::Window, QColor("#f0f0f0"));
        view.setPalette(light);
        view.resize(800, 600);
        view.setData(fixtureData());
        view.setViewport(35.2, 32, 60);
    }
    QImage render() { return paint(view); }
    static QImage paint(AtlasMapView& map) {
        QImage image(map.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        map.drawMap(painter);
        painter.end();
        return image;
    }
    // What a view that kept nothing paints: a new one with this one's palette, size and data,
    // changed by `dress`, at this one's viewport.
    QImage freshPaint(const std::function<void(AtlasMapView&)>& dress = {}) const {
        AtlasMapView fresh;
        fresh.setPalette(view.palette());
        fresh.resize(view.size());
        fresh.setData(fixtureData());
        if (dress) dress(fresh);
        fresh.setViewport(view.centerLon(), view.centerLat(), view.zoom());
        return paint(fresh);
    }
    QColor at(const QImage& image, double lon, double lat) const {
        return image.pixelColor(view.viewport().project(lon, lat).toPoint());
    }
    static int largestDifference(const QImage& a, const QImage& b) {
        int largest = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
                largest = std::max({largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                    std::abs(p.blue() - q.blue())});
            }
        return largest;
    }
    static int differing(const QImage& a, const QImage& b, QRect area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
        return count;
    }
};

}  // namespace

TEST_F(AtlasMapImageTest, SeaLandLakeAndTerrain) {
    QImage image = render();
    for (QPoint corner : {QPoint(1, 1), QPoint(798, 1), QPoint(798, 598)})
        EXPECT_EQ(image.pixelColor(corner), sea);
    EXPECT_EQ(at(image, 36.5, 33), land);
    EXPECT_EQ(at(image, 35.7, 31.65), sea);  // the lake

    QImage relief(4, 4, QImage::Format_ARGB32);
    relief.fill(QColor(255, 0, 0));
    AtlasData data = fixtureData();
    data.terrainPNG = pngOf(relief);
    view.setData(data);
    EXPECT_EQ(at(render(), 36.5, 33), land);  // an image without bounds draws nothing
    data.terrainBounds = AtlasData::TerrainBounds{36, 32.5, 37, 33.3};
    view.setData(data);
    image = render();
    EXPECT_EQ(at(image, 36.5, 33), QColor(255, 0, 0));
    EXPECT_EQ(at(image, 36.5, 33.45), land);
    view.setShowsTerrain(false);
    EXPECT_EQ(at(render(), 36.5, 33), land);
}

TEST_F(AtlasMapImageTest, TheOverviewInsetShowsOnlyAboveZoom45) {
    AtlasData data = AtlasData::empty();
    data.features.append({"land", {{20, 25}, {50, 25}, {50, 40}, {20, 40}}});
    view.setData(data);
    view.resize(800, 600);
    const QPoint inInset(800 - 160 + 20, 12 + 41);  // sea in the inset, land on the map below
    view.setViewport(35, 32, 45);
    ASSERT_EQ(view.zoom(), 45);
    EXPECT_EQ(render().pixelColor(inInset), land);
    view.setViewport(35, 32, 45.01);
    EXPECT_EQ(render().pixelColor(inInset), sea);
}

// The inset's sea and land are kept between repaints: they follow new data and the appearance.
TEST_F(AtlasMapImageTest, TheOverviewInsetFollowsTheDataAndTheAppearance) {
    AtlasData data = AtlasData::empty();
    data.features.append({"land", {{20, 25}, {50, 25}, {50, 40}, {20, 40}}});
    view.setData(data);
    view.setViewport(35, 32, 90);
    const QPoint inLand(800 - 160 + 74, 12 + 41);  // the inset's middle: 30.25° E, 33.5° N
    const QPoint inSea(800 - 160 + 4, 12 + 41);    // 9.1° E
    QImage image = render();
    EXPECT_EQ(image.pixelColor(inLand), land);
    EXPECT_EQ(image.pixelColor(inSea), sea);
    data.features = {{"land", {{8, 23.5}, {48.5, 23.5}, {48.5, 43.5}, {8, 43.5}}}};
    view.setData(data);
    EXPECT_EQ(render().pixelColor(inSea), land);
    QPalette dark = view.palette();
    dark.setColor(QPalette::Window, QColor("#202020"));
    view.setPalette(dark);
    EXPECT_EQ(render().pixelColor(inSea), Tokens::mapLand().resolve(Appearance::dark));
}

TEST_F(AtlasMapImageTest, TheIsolationNoteShowsOnlyWhenNothingIsIsolated) {
    const struct {
        bool only;
        QSet<std::int64_t> highlighted;
        std::optional<std::int64_t> selected;
        bool journey;
        bool era;
        bool shown;
    } cases[] = {
        {true, {}, std::nullopt, false, false, true},
        {true, {}, std::nullopt, false, true, true},
        {false, {}, std::nullopt, false, false, false},
        {true, {1}, std::nullopt, false, false, false},
        {true, {}, 3, false, false, false},
        {true, {}, std::nullopt, true, false, false},
    };
    for (const auto& c : cases) {
        view.setShowsOnlyHighlighted(c.only);
        view.setHighlighted(c.highlighted);
        view.setSelectedPlaceID(c.selected);
        view.setJourney(c.journey
                            ? std::optional(AtlasJourney{"", {{1, "A", 30, 30, 0}, {2, "B", 30.1, 30, 0}}})
                            : std::nullopt);
        view.setEra(c.era ? std::optional(AtlasEra{"united", {}}) : std::nullopt);
        view.setEmptyIsolationNote(std::nullopt);
        const QImage without = render();
        view.setEmptyIsolationNote(QString("No places of this chapter are on the map"));
        EXPECT_EQ(differing(render(), without, QRect(300, 270, 200, 60)) > 100, c.shown)
            << c.only << c.highlighted.size() << c.selected.has_value() << c.journey;
    }
}

TEST_F(AtlasMapImageTest, RepaintsAfterAWholePixelDragMatchAFreshPaint) {
    QImage relief(8, 8, QImage::Format_ARGB32);
    relief.fill(QColor(120, 90, 60, 128));
    AtlasData data = fixtureData();
    data.terrainPNG = pngOf(relief);
    data.terrainBounds = AtlasData::TerrainBounds{34, 31, 36, 33};
    const auto dress = [&](AtlasMapView& v) {
        QPalette light = v.palette();
        light.setColor(QPalette::Window, QColor("#f0f0f0"));
        v.setPalette(light);
        v.resize(800, 600);
        v.setData(data);
        v.setEra(
            AtlasEra{"united", {{"Israel", 1, {{34.5, 31.2}, {35.8, 31.2}, {35.8, 32.6}, {34.5, 32.6}}}}});
        v.setJourney(AtlasJourney{"", {{1, "Joppa", 34.75, 32.05, 0}, {2, "Jerusalem", 35.235, 31.778, 0}}});
        v.setActiveWaypointOrd(2);
    };
    dress(view);
    view.setViewport(35.2, 32, 90);
    render();  // drawn directly
    render();  // the second repaint at this zoom fills the cache
    for (QPointF drag : {QPointF(5, 3), QPointF(-40, 17), QPointF(200, -120)}) {
        view.setViewport(view.centerLon() - drag.x() / view.zoom(),
                         view.centerLat() + drag.y() / (view.zoom() * AtlasViewport::latScale), view.zoom());
        const QImage cached = render();
        AtlasMapView fresh;
        dress(fresh);
        fresh.setViewport(view.centerLon(), view.centerLat(), view.zoom());
        const QImage direct = paint(fresh);
        // The smooth scaling of the relief rounds a level or two differently at another offset;
        // everything else is the same pixels.
        EXPECT_LE(largestDifference(cached, direct), 2) << drag.x();
    }
}

TEST_F(AtlasMapImageTest, WheelStepsStretchTheKeptUnderlayAndTheRestingRepaintIsExact) {
    render();
    EXPECT_FALSE(view.lastRepaintReusedUnderlay());
    // 1.0326 is a touchpad's small step. Every step of a zoom stretches what is kept (the kept picture, or
    // the whole extent's where a fast zoom out leaves it) and never draws the underlay itself.
    for (const double factor : {1.0326, 1.0326, 1.3, 1 / 1.0326, 0.4, 0.5}) {
        view.zoomAt(factor, QPointF(400, 300));
        const QImage stepped = render();
        EXPECT_TRUE(view.lastRepaintReusedUnderlay()) << factor;
        // Stretched or not, the sea and the land are where a fresh paint puts them.
        const QImage fresh = freshPaint();
        EXPECT_EQ(at(stepped, 35.5, 32.5), at(fresh, 35.5, 32.5)) << factor;
        EXPECT_EQ(at(stepped, 33.5, 33.0), at(fresh, 33.5, 33.0)) << factor;
    }
    // Once the zoom has rested and the worker's picture is in, the repaint is exact.
    QElapsedTimer clock;
    clock.start();
    while (view.isSettling() && clock.elapsed() < 10000) QTest::qWait(20);
    EXPECT_FALSE(view.isSettling());
    const QImage rested = render();
    EXPECT_FALSE(view.lastRepaintReusedUnderlay());
    EXPECT_LE(largestDifference(rested, freshPaint()), 2);
}

// The era and the lines are drawn into the kept picture with the sea and the land, so every
// change they show must draw a new one: after each change, once the map rests, the repaint is a
// fresh view's paint of the same state.
TEST_F(AtlasMapImageTest, TheKeptPictureFollowsTheEraTheLabelScaleAndTheAppearance) {
    const AtlasEra israel{"united",
                          {{"Israel", 1, {{34.5, 31.2}, {35.8, 31.2}, {35.8, 32.6}, {34.5, 32.6}}}}};
    const AtlasEra judah{"divided", {{"Judah", 2, {{34.2, 30.8}, {35.6, 30.8}, {35.6, 31.9}, {34.2, 31.9}}}}};
    QPalette dark = view.palette();
    dark.setColor(QPalette::Window, QColor("#202020"));
    struct Case {
        const char* name;
        std::function<void(AtlasMapView&)> change;
        bool jump = false;
    };
    const QList<Case> cases{
        {"an era", [&](AtlasMapView& v) { v.setEra(israel); }},
        {"another era", [&](AtlasMapView& v) { v.setEra(judah); }},
        {"a larger label scale", [&](AtlasMapView& v) { v.setLabelScale(1.6); }},
        {"the dark appearance", [&](AtlasMapView& v) { v.setPalette(dark); }},
        {"no era", [&](AtlasMapView& v) { v.setEra(std::nullopt); }},
        {"a jump", [&](AtlasMapView& v) { v.fit({v.data().places.at(2)}); }, true},
        {"an era after the jump", [&](AtlasMapView& v) { v.setEra(israel); }},
    };
    render();
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        c.change(view);
        // A jump stretches what is kept; any other change is drawn exactly at once (the era and
        // the lines over the kept picture of what lies under them, until the worker's is in).
        const QImage first = render();
        QElapsedTimer clock;
        clock.start();
        while (view.isSettling() && clock.elapsed() < 10000) QTest::qWait(20);
        const QImage rested = render();
        // A new view, given the changes so far, draws everything at once.
        const QImage direct = freshPaint([&](AtlasMapView& fresh) {
            for (qsizetype j = 0; j <= i; ++j) cases[j].change(fresh);
        });
        EXPECT_LE(largestDifference(rested, direct), 2) << c.name;
        if (!c.jump) {
            EXPECT_LE(largestDifference(first, direct), 2) << c.name << " (at once)";
        }
    }
}

// Labels drawn ahead for a coming jump are the ones the jump draws: the same pixels as a view that
// prepared nothing.
TEST_F(AtlasMapImageTest, LabelsPreparedAheadDrawTheSameAsFreshOnes) {
    const QList<AtlasPlace> framed{view.data().places.at(0), view.data().places.at(1)};
    render();
    view.prepareFit(framed, {1, 2});
    EXPECT_TRUE(view.isPreparing());
    QElapsedTimer clock;
    clock.start();
    while ((view.isPreparing() || view.isSettling()) && clock.elapsed() < 10000) QTest::qWait(20);
    EXPECT_FALSE(view.isPreparing());
    view.setHighlighted({1, 2});
    view.fit(framed);
    render();  // the jump, over the kept underlay stretched
    clock.restart();
    while (view.isSettling() && clock.elapsed() < 10000) QTest::qWait(20);
    const QImage rested = render();

    const QImage direct = freshPaint([](AtlasMapView& fresh) { fresh.setHighlighted({1, 2}); });
    EXPECT_LE(largestDifference(rested, direct), 2);
    // Preparing nothing, or after the data changed, leaves nothing to do.
    view.prepareFit({}, {});
    EXPECT_FALSE(view.isPreparing());
    view.prepareFit(framed, {1});
    view.setData(fixtureData());
    EXPECT_FALSE(view.isPreparing());
}

TEST_F(AtlasMapImageTest, EraRegionsByRoleAndSize) {
    const QImage none = render();
    const QList<QList<double>> square = {{34.5, 31.2}, {35.8, 31.2}, {35.8, 32.6}, {34.5, 32.6}};
    // Two points: nothing, not even the label; a malformed pair is passed over.
    view.setEra(
        AtlasEra{"e", {{"Line", 1, {{34.5, 31.2}, {35.8, 31.2}}}, {"Short", 1, {{34}, {35, 31}, {36, 32}}}}});
    EXPECT_EQ(differing(render(), none, none.rect()), 0);
    view.setEra(AtlasEra{"e", {{"Israel", 1, square}}});
    const QImage first = render();
    EXPECT_GT(differing(first, none, none.rect()), 1000);
    view.setEra(AtlasEra{"e", {{"Israel", 7, square}}});
    EXPECT_EQ(differing(render(), first, none.rect()), 0);
    view.setEra(AtlasEra{"e", {{"Israel", 2, square}}});
    EXPECT_GT(differing(render(), first, none.rect()), 1000);
    // Roles of 0 or below take one of the six colours as well (0 as 6, −5 as 1).
    view.setEra(AtlasEra{"e", {{"Israel", 0, square}}});
    const QImage zero = render();
    view.setEra(AtlasEra{"e", {{"Israel", 6, square}}});
    EXPECT_EQ(differing(render(), zero, none.rect()), 0);
    view.setEra(AtlasEra{"e", {{"Israel", -5, square}}});
    EXPECT_EQ(differing(render(), first, none.rect()), 0);
}
