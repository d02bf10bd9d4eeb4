// The map tab on the real databases in a real window (run under Xvfb): following Acts 13 with the
// New Testament era, and the voyage to Rome stepped to its third stop. Kept under the build's
// artifacts folder to be looked at.
#include "DodozadAre/AtlasMapView.h"
#include "app/atlas/MapTabView.h"
#include "platform/AppearanceFollower.h"
#include "platform/DarkPalette.h"
#include "support/RealDesk.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <tuple>

namespace {

void save(QWidget& window, const QString& name) {
    QTest::qWait(400);
    EXPECT_TRUE(testsupport::saveArtifact(window.grab().toImage(), name));
}

TEST(MapScreens, FollowingActsAndSteppingTheVoyageToRome) {
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::RealDesk::resource("kjv_core.sqlite"));
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::RealDesk::resource("geo.sqlite"));
    testsupport::RealDesk desk;
    desk.open();
    desk::LayoutController& controller = desk.controller();
    const layout_model::Pane pane(
        QUuid::createUuid(), {layout_model::TabDescriptor::make(layout_model::TabKind::map, {}, {}, {})}, 0);
    controller.replaceLayout(layout_model::Layout(layout_model::LayoutNode(pane)));
    controller.navigator().navigate(44, 13, 1, false);
    ASSERT_TRUE(desk.show({1440, 900}));
    QTest::qWait(300);

    auto* map = desk.body<app::MapTabView>(pane.id);
    ASSERT_TRUE(map);
    ASSERT_TRUE(map->focus());
    EXPECT_EQ(map->focus()->id, "44.13");
    EXPECT_FALSE(map->focus()->places.isEmpty());
    EXPECT_EQ(desk::MapTabState::resolvedEraID(map->state(), map->sources()), "nt");
    save(*desk.tree(), "map-tab-acts13.png");

    const QList<corpus::GeoJourney> journeys = desk.stores().geo()->journeys();
    const auto rome =
        std::find_if(journeys.begin(), journeys.end(), [](const auto& j) { return j.id == "rome"; });
    ASSERT_NE(rome, journeys.end());
    map->selectJourney(*rome);
    for (int i = 0; i < 3; ++i) map->stepForward();
    EXPECT_EQ(map->focus()->id, "leg.rome.2");
    EXPECT_EQ(map->stepBarSubtitle(), "stop 3 of " + QString::number(rome->points.size()));
    save(*desk.tree(), "map-tab-rome-stop3.png");
}

// Every stop of a traced journey lies inside the drawn map.
void expectRouteInside(const app::MapTabView& map, const QList<corpus::GeoJourneyPoint>& points) {
    const DodozadAre::AtlasMapView& view = *map.atlas()->view();
    for (const corpus::GeoJourneyPoint& p : points) {
        const QPointF at = view.viewport().project(p.lon, p.lat);
        EXPECT_TRUE(QRectF(view.rect()).contains(at)) << p.name.toStdString();
    }
}

// Bethlehem found and chosen; Paul's and Abraham's traces fitted; the step bar after a tab switch;
// the map light and dark.
TEST(MapScreens, SearchTracesStepBarAndBothAppearances) {
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::RealDesk::resource("kjv_core.sqlite"));
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::RealDesk::resource("apparatus.sqlite"));
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::RealDesk::resource("geo.sqlite"));
    testsupport::RealDesk desk;
    desk.open();
    desk::LayoutController& controller = desk.controller();
    const layout_model::Pane pane(
        QUuid::createUuid(),
        {layout_model::TabDescriptor::make(layout_model::TabKind::scripture, {}, {}, {}),
         layout_model::TabDescriptor::make(layout_model::TabKind::map, {}, {}, {})},
        1);
    controller.replaceLayout(layout_model::Layout(layout_model::LayoutNode(pane)));
    controller.navigator().navigate(40, 2, 1, false);
    // Going to a verse brings the scripture tab forward: the map is chosen again after it.
    controller.selectTab(1, pane.id);
    ASSERT_TRUE(desk.show({1440, 900}));
    QTest::qWait(300);
    auto* map = desk.body<app::MapTabView>(pane.id);
    ASSERT_TRUE(map);

    map->searchField()->setFocus();
    QTest::keyClicks(map->searchField(), "Bethlehem");
    ASSERT_TRUE(map->resultsList()->isVisible());
    EXPECT_GE(map->resultsList()->count(), 2);  // Bethlehem of Judah and of Zebulun, told apart
    save(*desk.tree(), "map-search-bethlehem-list.png");
    QTest::keyClick(map->searchField(), Qt::Key_Return);
    EXPECT_FALSE(map->resultsList()->isVisible());
    save(*desk.tree(), "map-search-bethlehem-chosen.png");

    for (const auto& [person, name, file] : {std::tuple{2479, "Paul", "map-trace-paul.png"},
                                             std::tuple{58, "Abraham", "map-trace-abraham.png"}}) {
        controller.threads().traceMovements(person, name);
        ASSERT_TRUE(controller.threads().tracedJourney());
        QTest::qWait(200);
        map = desk.body<app::MapTabView>(pane.id);
        ASSERT_TRUE(map);
        expectRouteInside(*map, controller.threads().tracedJourney()->points);
        save(*desk.tree(), file);
    }

    // The reading tab in front, then the map again: the bar is where the map's geometry puts it.
    controller.selectTab(0, pane.id);
    QTest::qWait(200);
    controller.selectTab(1, pane.id);
    QTest::qWait(300);
    map = desk.body<app::MapTabView>(pane.id);
    ASSERT_TRUE(map);
    QWidget* bar = map->stepBar();
    ASSERT_TRUE(bar->isVisible());
    const QWidget* host = bar->parentWidget();
    EXPECT_NEAR(bar->geometry().center().x(), host->width() / 2.0, 1.0);
    EXPECT_EQ(bar->geometry().bottom() + 11, host->height());
    save(*desk.tree(), "map-stepbar-after-tab-switch.png");

    controller.navigator().navigate(44, 27, 1, false);  // Acts 27: Crete's coast, Fair Havens and Lasea
    map->clearJourney();
    QTest::qWait(300);
    save(*desk.tree(), "map-light.png");
    const QPalette light = QApplication::palette();
    QApplication::setPalette(platform::darkPalette());
    platform::AppearanceFollower::flush();
    save(*desk.tree(), "map-dark.png");
    QApplication::setPalette(light);
    platform::AppearanceFollower::flush();
}

}  // namespace
