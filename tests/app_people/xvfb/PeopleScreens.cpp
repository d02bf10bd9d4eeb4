// The people tab on the real databases in a real window (run under Xvfb): Paul selected beside the
// map after "Trace on Atlas", and the Genesis timeline. Kept under the build's artifacts folder to be
// looked at.
#include "../RealPeople.h"
#include "app/panes/StandardTabBodies.h"
#include "app/people/PeopleTabBody.h"
#include "app/people/PeopleTabView.h"
#include "platform/Settings.h"
#include "support/RealDesk.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using layout_model::TabDescriptor;
using layout_model::TabKind;

// Puts a people tab and a map side by side in one window, works the people tab through its own
// widgets, and saves a picture of each of two states. The same tree and view serve both, the trace
// first and the timeline after it. save() waits 400 ms for the window to settle before grabbing
// it; its ASSERT leaves only save() itself, so a picture that can't be written fails the test
// without stopping it.
void save(QWidget& window, const QString& name) {
    QTest::qWait(400);
    ASSERT_TRUE(testsupport::saveArtifact(window.grab().toImage(), name));
}

TEST(PeopleScreens, PaulTracedBesideTheMapAndTheGenesisTimeline) {
    const QString kjv = testsupport::resourcesDir() + "/kjv_core.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(kjv);
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/apparatus.sqlite");
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/geo.sqlite");
    testsupport::RealDesk desk;
    platform::Settings& settings = desk.settings();
    {
        desk.open();
        auto& stores = desk.stores();
        auto& controller = desk.controller();
        const std::optional<corpus::Person> paul = realpeople::paul(*stores.apparatus());
        ASSERT_TRUE(paul);

        // The stored position alone selects Paul when the tab is built, so the opener isn't
        // needed.
        const layout_model::Pane people(
            QUuid::createUuid(),
            {TabDescriptor::make(TabKind::people, {}, "person:" + QString::number(paul->id))}, 0);
        const layout_model::Pane map(QUuid::createUuid(), {TabDescriptor::make(TabKind::map, {}, {}, {})}, 0);
        controller.replaceLayout(layout_model::Layout(layout_model::LayoutNode(
            layout_model::Split{layout_model::Axis::horizontal, 0.42, layout_model::LayoutNode(people),
                                layout_model::LayoutNode(map)})));
        // Book 44 is Acts, so the later move to Genesis is a real change of book.
        controller.navigator().navigate(44, 13, 1, false);
        // Declared after the desk and inside the block, so the tree is gone before the controller
        // and settings it points to.
        app::LayoutTreeView tree(app::PaneEnvironment{&controller, &settings, app::standardTabBodies(), {}});
        tree.setWindowTitle("Tovramere Study");
        tree.resize(1440, 900);
        tree.show();
        // show() returns before the X server has exposed the window; without an exposure the test
        // ends here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        QTest::qWait(300);

        auto* body = qobject_cast<app::PeopleTabBody*>(tree.paneView(people.id)->body());
        ASSERT_TRUE(body && body->view());
        app::PeopleTabView& view = *body->view();
        ASSERT_TRUE(view.model().selectedPerson());
        // The list narrowed to his name shows his row in bold.
        view.findChild<QLineEdit*>("peopleSearch")->setText("Paul");
        // Matches a whole title, so a longer name that merely begins with Paul would not do.
        EXPECT_TRUE(view.listTitles().contains("Paul"));
        auto* trace = view.findChild<QPushButton*>("traceOnAtlas");
        ASSERT_TRUE(trace);
        trace->click();
        ASSERT_TRUE(testsupport::waitUntil([&] { return controller.threads().tracedJourney().has_value(); }));
        EXPECT_EQ(controller.threads().tracedJourney()->name, "The Movements of Paul");
        QTest::qWait(300);
        save(tree, "people-paul-traced.png");

        // The timeline takes its book from the reader, so with Acts still open its heading would
        // not be Genesis.
        controller.navigator().navigate(1, 1, 1, false);
        view.findChild<QPushButton*>("peopleMode.Timeline")->click();
        ASSERT_TRUE(view.showsTimeline());
        // value(0) gives an empty string for an empty list, so a blank timeline fails the check
        // instead of reading out of range.
        EXPECT_TRUE(view.timelineTexts().value(0).startsWith("Genesis"));
        save(tree, "people-genesis-timeline.png");
    }
}

}  // namespace
