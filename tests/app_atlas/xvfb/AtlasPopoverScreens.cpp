// Jerusalem's place popover over the real map at 1440 × 900 under Xvfb, the desk's real stores
// behind it (verse labels, dictionary articles).
#include "DodozadAre/AtlasMapView.h"
#include "app/atlas/AtlasMap.h"
#include "app/shell/TovramereStudyApp.h"
#include "desk/LayoutController.h"
#include "desk/StoreRegistry.h"
#include "platform/LaunchFlags.h"
#include "platform/Popover.h"
#include "platform/Resources.h"
#include "support/Artifacts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

TEST(AtlasPopoverScreens, JerusalemOnTheRealMap) {
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/geo.sqlite");
    testsupport::TempHome home;
    platform::Resources::setFolderOverride(testsupport::resourcesDir());
    {
        // The inner block destroys the map and the app before the resource folder is reset at the
        // end of the test. The map is declared after the app because it borrows the app's
        // controller and geo store.
        app::TovramereStudyApp study(platform::LaunchFlags({"tovramere-study"}));
        desk::LayoutController* controller = study.controller();
        ASSERT_TRUE(controller && controller->stores().geo());
        app::AtlasMap::Fields fields;
        fields.store = controller->stores().geo();
        fields.controller = controller;
        fields.savedViewport = "35.3,31.9,160";
        app::AtlasMap map(fields);
        map.resize(1440, 900);
        map.show();
        // The place is projected through the map's viewport next, so the window must be on screen
        // at its size first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
        std::optional<corpus::GeoPlace> jerusalem;
        for (const corpus::GeoPlace& place : fields.store->places())
            if (place.name == "Jerusalem") {
                jerusalem = place;
                break;
            }
        ASSERT_TRUE(jerusalem);
        // The popover is anchored to a 14 × 14 square centred on the projected point: a point at
        // (700, 450) gives a square from (693, 443) to (707, 457).
        const QPointF at = map.view()->viewport().project(jerusalem->lon, jerusalem->lat);
        map.showPlacePopover({jerusalem->id, jerusalem->name, jerusalem->lat, jerusalem->lon, jerusalem->kind,
                              jerusalem->verseCount},
                             QRectF(at - QPointF(7, 7), QSizeF(14, 14)));
        // Runs the event loop for a while, so that showing and painting can finish before the
        // grab.
        QTest::qWait(400);
        platform::Popover* popover = map.coordinator().popover;
        ASSERT_TRUE(popover && popover->isVisible());
        QWidget* content = popover->contentWidget();
        ASSERT_TRUE(content);
        EXPECT_EQ(content->findChild<QLabel*>("title")->text(), "Jerusalem");
        // The real store has more than 60 verses for Jerusalem, so the list is at its cap and the
        // "more" label must be there.
        EXPECT_EQ(content->findChildren<QPushButton*>("verse").size(), 60);
        EXPECT_TRUE(content->findChild<QLabel*>("more"));

        QImage shot = map.grab().toImage();
        {
            // The popover is a window of its own and is missing from the map's grab, so its
            // picture is painted in at its screen position translated to the map. The block ends
            // the painter before the image is saved.
            QPainter painter(&shot);
            painter.drawImage(map.mapFromGlobal(popover->pos()), popover->grab().toImage());
        }
        ASSERT_TRUE(testsupport::saveArtifact(shot, "atlas-jerusalem-popover.png"));
        popover->close();
    }
    platform::Resources::setFolderOverride({});
}
