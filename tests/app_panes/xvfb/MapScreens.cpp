// The map tab on the real databases in a real window (run under Xvfb): following Acts 13 with the
// New Testament era, and the voyage to Rome stepped to its third stop. Kept under the build's
// artifacts folder to be looked at.
#include "app/panes/MapTabView.h"
#include "support/RealDesk.h"

#include <gtest/gtest.h>
#include <QTest>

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
    controller.navigate(44, 13, 1, false);
    ASSERT_TRUE(desk.show({1440, 900}));
    QTest::qWait(300);

    auto* map = desk.body<app::MapTabView>(pane.id);
    ASSERT_TRUE(map);
    ASSERT_TRUE(map->focus());
    EXPECT_EQ(map->focus()->id, "44.13");
    EXPECT_FALSE(map->focus()->places.isEmpty());
    EXPECT_EQ(app::MapTabView::resolvedEraID(map->state(), controller), "nt");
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

}  // namespace
