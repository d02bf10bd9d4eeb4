// Screenshots of the atlas in a real window (run under Xvfb) from the real geography database,
// kept under the build's artifacts folder to be looked at, with the checks that need no eyes.
#include "DodozadAre/AtlasConversion.h"
#include "DodozadAre/AtlasMapView.h"
#include "DodozadAre/Fonts.h"
#include "DodozadAre/Tokens.h"
#include "corpus/GeoStore.h"
#include "support/Artifacts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using namespace DodozadAre;

namespace {

// A test calls showAtlas first, as setEra and save work on the store, view and window it creates;
// a second call replaces all three.
class AtlasScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Fonts::registerBundledFonts(testsupport::resourcesDir()); }
    testsupport::TempHome home;
    std::unique_ptr<QWidget> window;
    // Owned by the window through its layout, so it is destroyed with the window and must not be
    // deleted here.
    AtlasMapView* view = nullptr;
    std::unique_ptr<corpus::GeoStore> store;

    // The map alone in a 1440 × 900 window of the given appearance, on the real data.
    void showAtlas(Appearance appearance) {
        store = std::make_unique<corpus::GeoStore>(testsupport::resourcesDir() + "/geo.sqlite");
        window = std::make_unique<QWidget>();
        QPalette palette = window->palette();
        // The appearance argument is used nowhere else here: the view can learn it only from the
        // window's palette.
        palette.setColor(QPalette::Window,
                         appearance == Appearance::dark ? QColor("#1b1917") : QColor("#FBF9F5"));
        window->setPalette(palette);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new AtlasMapView;
        layout->addWidget(view);
        view->setData(atlasData(*store));
        window->resize(1440, 900);
        window->show();
        // A failed assertion in a helper leaves only the helper, which is why the tests ask
        // HasFailure() right after showAtlas.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_EQ(view->size(), QSize(1440, 900));
    }

    void setEra(const QString& id) {
        for (const corpus::GeoEra& era : store->eras())
            if (era.id == id) view->setEra(atlasEra(era));
        // An unknown id sets nothing, so a fresh view still has no era and the test fails here.
        ASSERT_TRUE(view->era().has_value()) << id.toStdString();
    }

    QImage save(const QString& name) {
        // Lets the event loop run for 50 ms so that pending repaints are done before the grab. The
        // check below is an EXPECT because an ASSERT returns no value and cannot stand in a
        // function that returns an image.
        QTest::qWait(50);
        const QImage image = window->grab().toImage();
        EXPECT_TRUE(testsupport::saveArtifact(image, name));
        return image;
    }
};

}  // namespace

TEST_F(AtlasScreens, DefaultViewWithTerrainAndAnEraDarkAndLight) {
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/geo.sqlite");
    for (Appearance appearance : {Appearance::dark, Appearance::light}) {
        showAtlas(appearance);
        if (HasFailure()) return;
        ASSERT_TRUE(view->terrainImage().has_value());
        setEra("united-kingdom");
        view->setViewport(35.2, 32.0, 60.0);
        const bool dark = appearance == Appearance::dark;
        const QImage image = save(dark ? "atlas-default-dark.png" : "atlas-default-light.png");
        // The Mediterranean west of Joppa is sea, in the colour of the appearance.
        const QPointF sea = view->viewport().project(33.5, 33.0);
        // The view fills the window without margins, so a point in the view is the same point in
        // the image. The colour must match exactly, so nothing else may be drawn over this spot.
        EXPECT_EQ(image.pixelColor(sea.toPoint()), Tokens::mapSea().resolve(appearance));
    }
}

TEST_F(AtlasScreens, PaulsJourneyToRomeWithAnActiveWaypointAndAMeasurement) {
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/geo.sqlite");
    showAtlas(Appearance::light);
    if (HasFailure()) return;
    for (const corpus::GeoJourney& journey : store->journeys()) {
        if (journey.id != "rome") continue;
        view->setJourney(atlasJourney(journey.name, journey.points));
        // The stops serve only to give fit an area to frame, so the fields besides name and
        // coordinates are left empty or zero. Latitude comes first here, whereas project takes
        // longitude first.
        QList<AtlasPlace> stops;
        for (const corpus::GeoJourneyPoint& p : journey.points)
            stops.append({0, p.name, p.lat, p.lon, "", 0});
        view->fit(stops);
        // The middle is chosen by index, but the view is given that point's ord; of five points it
        // is the one at index 2. The journey needs at least one point.
        view->setActiveWaypointOrd(journey.points.at(journey.points.size() / 2).ord);
    }
    ASSERT_TRUE(view->journey().has_value());
    // Measure from Jerusalem to Caesarea by clicking both places.
    view->setMeasureMode(true);
    // Projects with the current viewport, so the clicks have to come after fit. The first place of
    // that name is clicked, and reaching the end of the list records a failure.
    const auto clickPlace = [&](const QString& name) {
        for (const AtlasPlace& place : view->data().places)
            if (place.name == name) {
                QTest::mouseClick(view, Qt::LeftButton, {},
                                  view->viewport().project(place.lon, place.lat).toPoint());
                return;
            }
        ADD_FAILURE() << name.toStdString();
    };
    clickPlace("Jerusalem");
    clickPlace("Caesarea");
    ASSERT_EQ(view->measurePoints().size(), 2);
    save("atlas-paul-rome.png");
}

TEST_F(AtlasScreens, TheWholeExtent) {
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/geo.sqlite");
    showAtlas(Appearance::light);
    if (HasFailure()) return;
    view->setViewport(28.25, 33.5, 1);
    // The zoom of 1 asked for has to come out as the viewport's minimum.
    EXPECT_DOUBLE_EQ(view->zoom(), view->viewport().minimumZoom());
    save("atlas-whole-extent.png");
}
