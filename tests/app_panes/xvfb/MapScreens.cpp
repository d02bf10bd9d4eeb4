// The map tab on the real databases in a real window (run under Xvfb): following Acts 13 with the
// New Testament era, and the voyage to Rome stepped to its third stop. Kept under the build's
// artifacts folder to be looked at.
#include "DodozadAre/Fonts.h"
#include "app/panes/LayoutTreeView.h"
#include "app/panes/MapTabView.h"
#include "app/panes/PaneView.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "layout_model/Layout.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QTest>
#include <iostream>

namespace {

void save(QWidget& window, const QString& name) {
    QTest::qWait(400);
    const QImage image = window.grab().toImage();
    const QString path = testsupport::artifactsDir() + "/" + name;
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    std::cout << "screenshot " << path.toStdString() << '\n';
}

TEST(MapScreens, FollowingActsAndSteppingTheVoyageToRome) {
    DodozadAre::Fonts::registerBundledFonts(testsupport::resourcesDir());
    const QString kjv = testsupport::resourcesDir() + "/kjv_core.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(kjv);
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/geo.sqlite");
    testsupport::TempHome home;
    platform::Resources::setFolderOverride(testsupport::resourcesDir());
    platform::Settings::resetStandard(home.settingsFile());
    platform::Settings& settings = platform::Settings::standard();
    {
        desk::ReaderModel reader(kjv, testsupport::resourcesDir() + "/Chapters", settings, false);
        desk::StoreRegistry stores(false);
        desk::LayoutController controller(reader, nullptr, stores, false);
        const layout_model::Pane pane(
            QUuid::createUuid(), {layout_model::TabDescriptor::make(layout_model::TabKind::map, {}, {}, {})},
            0);
        controller.replaceLayout(layout_model::Layout(layout_model::LayoutNode(pane)));
        controller.navigate(44, 13, 1, false);
        app::PaneEnvironment env{&controller, &settings, app::PaneEnvironment::standardBodies(), {}};
        app::LayoutTreeView tree(std::move(env));
        tree.setWindowTitle("Tovramere Study");
        tree.resize(1440, 900);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        QTest::qWait(300);

        auto* map = qobject_cast<app::MapTabView*>(tree.paneView(pane.id)->body());
        ASSERT_TRUE(map);
        ASSERT_TRUE(map->focus());
        EXPECT_EQ(map->focus()->id, "44.13");
        EXPECT_FALSE(map->focus()->places.isEmpty());
        EXPECT_EQ(app::MapTabView::resolvedEraID(map->state(), controller), "nt");
        save(tree, "map-tab-acts13.png");

        const QList<corpus::GeoJourney> journeys = stores.geo()->journeys();
        const auto rome =
            std::find_if(journeys.begin(), journeys.end(), [](const auto& j) { return j.id == "rome"; });
        ASSERT_NE(rome, journeys.end());
        map->selectJourney(*rome);
        for (int i = 0; i < 3; ++i) map->stepForward();
        EXPECT_EQ(map->focus()->id, "leg.rome.2");
        EXPECT_EQ(map->stepBarSubtitle(), "stop 3 of " + QString::number(rome->points.size()));
        save(tree, "map-tab-rome-stop3.png");
    }
    platform::Resources::setFolderOverride({});
}

}  // namespace
