// The Topics tab on the real apparatus database in a real window (run under Xvfb): a Nave topic with
// its outline and its thread, kept under the build's artifacts folder to be looked at.
#include "DodozadAre/Fonts.h"
#include "app/panes/LayoutTreeView.h"
#include "app/panes/PaneView.h"
#include "app/panes/TopicDetailView.h"
#include "app/panes/TopicsTabView.h"
#include "app/popovers/RefChip.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "layout_model/Layout.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <iostream>

namespace {

TEST(TopicsScreens, NaveTopicWithOutlineAndThread) {
    DodozadAre::Fonts::registerBundledFonts(testsupport::resourcesDir());
    const QString kjv = testsupport::resourcesDir() + "/kjv_core.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(kjv);
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/apparatus.sqlite");
    testsupport::TempHome home;
    platform::Resources::setFolderOverride(testsupport::resourcesDir());
    platform::Settings::resetStandard(home.settingsFile());
    platform::Settings& settings = platform::Settings::standard();
    {
        desk::ReaderModel reader(kjv, testsupport::resourcesDir() + "/Chapters", settings, false);
        desk::StoreRegistry stores(false);
        desk::LayoutController controller(reader, nullptr, stores, false);
        const layout_model::Pane pane(QUuid::createUuid(),
                                      {layout_model::TabDescriptor::make(layout_model::TabKind::topics, {},
                                                                         QStringLiteral("grace-of-god"), {})},
                                      0);
        controller.replaceLayout(layout_model::Layout(layout_model::LayoutNode(pane)));
        app::PaneEnvironment env{&controller, &settings, app::PaneEnvironment::standardBodies(), {}};
        app::LayoutTreeView tree(std::move(env));
        tree.setWindowTitle("Tovramere Study");
        tree.resize(1200, 800);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        QTest::qWait(300);

        auto* topics = qobject_cast<app::TopicsTabView*>(tree.paneView(pane.id)->body());
        ASSERT_TRUE(topics);
        EXPECT_GT(topics->shownTopics().size(), 4000);
        ASSERT_TRUE(topics->detail());
        EXPECT_EQ(topics->detail()->headings(),
                  (QStringList{"NAVE'S TOPICAL", "THE THREAD — CANONICAL ORDER"}));
        EXPECT_GT(topics->detail()->findChildren<app::RefChip*>().size(), 10);
        const QImage image = tree.grab().toImage();
        const QString path = testsupport::artifactsDir() + "/topics-tab.png";
        ASSERT_TRUE(image.save(path)) << path.toStdString();
        std::cout << "screenshot " << path.toStdString() << '\n';
    }
    platform::Resources::setFolderOverride({});
}

}  // namespace
