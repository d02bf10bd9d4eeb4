// The Topics tab on the real apparatus database in a real window (run under Xvfb): a Nave topic with
// its outline and its thread, kept under the build's artifacts folder to be looked at.
#include "app/popovers/RefChip.h"
#include "app/topics/TopicDetailView.h"
#include "app/topics/TopicsTabView.h"
#include "support/RealDesk.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QTest>

namespace {

TEST(TopicsScreens, NaveTopicWithOutlineAndThread) {
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::RealDesk::resource("kjv_core.sqlite"));
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::RealDesk::resource("apparatus.sqlite"));
    testsupport::RealDesk desk;
    desk.open();
    const layout_model::Pane pane(QUuid::createUuid(),
                                  {layout_model::TabDescriptor::make(layout_model::TabKind::topics, {},
                                                                     QStringLiteral("grace-of-god"), {})},
                                  0);
    ASSERT_TRUE(desk.show(pane, {1200, 800}));
    QTest::qWait(300);

    auto* topics = desk.body<app::TopicsTabView>(pane.id);
    ASSERT_TRUE(topics);
    EXPECT_GT(topics->shownTopics().size(), 4000);
    ASSERT_TRUE(topics->detail());
    EXPECT_EQ(topics->detail()->headings(), (QStringList{"NAVE'S TOPICAL", "THE THREAD — CANONICAL ORDER"}));
    EXPECT_GT(topics->detail()->findChildren<app::RefChip*>().size(), 10);
    EXPECT_TRUE(testsupport::saveArtifact(desk.tree()->grab().toImage(), "topics-tab.png"));
}

}  // namespace
