// The people tab on the real databases: "Trace on Atlas" for Paul draws his movements on a map tab.
#include "../RealPeople.h"
#include "app/people/PeopleTabBody.h"
#include "app/people/PeopleTabView.h"
#include "support/RealDesk.h"

#include <gtest/gtest.h>
#include <QPushButton>
#include <memory>

namespace {

using layout_model::TabDescriptor;
using layout_model::TabKind;

// Opens Paul through the controller's opener, presses the trace button in his detail, and checks
// the outcome in the controller's threads and layout, not in the map's drawing. The pane must be
// on show before the opener is called, because the people tab's body is fetched from the desk's
// tree.
TEST(PeopleTabData, TraceOnAtlasForPaulShowsHisMovementsOnAMapTab) {
    const QString kjv = testsupport::resourcesDir() + "/kjv_core.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(kjv);
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/apparatus.sqlite");
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/geo.sqlite");
    testsupport::RealDesk desk;
    {
        desk.open();
        ASSERT_TRUE(desk.stores().apparatus());
        desk::LayoutController& controller = desk.controller();
        const std::optional<corpus::Person> person = realpeople::paul(*desk.stores().apparatus());
        ASSERT_TRUE(person);

        const layout_model::Pane pane(QUuid::createUuid(), {TabDescriptor::make(TabKind::scripture, {}, {})},
                                      0);
        ASSERT_TRUE(desk.show(pane, {1200, 800}));
        app::LayoutTreeView& tree = *desk.tree();
        controller.opener().openPersonOrPlace(person->id, std::nullopt, pane.id);
        app::PeopleTabBody* body = nullptr;
        // Body, view and selection may come one after another, so each poll renders the tree and
        // tests them in that order; the captured pointer is good once the wait succeeds.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            tree.renderNow();
            body = qobject_cast<app::PeopleTabBody*>(tree.paneView(pane.id)->body());
            return body && body->view() && body->view()->model().selectedPerson();
        }));
        EXPECT_EQ(body->view()->model().selectedPerson()->id, person->id);
        auto* trace = body->view()->findChild<QPushButton*>("traceOnAtlas");
        ASSERT_TRUE(trace);
        ASSERT_TRUE(trace->isEnabled());
        trace->click();

        ASSERT_TRUE(testsupport::waitUntil([&] { return controller.threads().tracedJourney().has_value(); }));
        EXPECT_EQ(controller.threads().tracedJourney()->name, "The Movements of Paul");
        // Two points are the least that can show a movement; 24 is the most this test accepts.
        EXPECT_GE(controller.threads().tracedJourney()->points.size(), 2);
        EXPECT_LE(controller.threads().tracedJourney()->points.size(), 24);
        // No map was on the desk: one was added to the pane, shown and set to the traced journey.
        const layout_model::Pane shown = *controller.layout().pane(pane.id);
        // The pane was copied out of the layout after the trace had arrived, so its activeTab is
        // the tab brought to the front by the click, no longer the people tab.
        const TabDescriptor& active = shown.tabs[shown.activeTab];
        EXPECT_EQ(active.kind, TabKind::map);
        EXPECT_EQ(active.state.value("journey"), "trace");
        EXPECT_EQ(active.state.value("follow"), "0");
    }
}

}  // namespace
