// The Research tab on the real databases in a real window (run under Xvfb): "shepherd" asked of the
// whole desk, kept under the build's artifacts folder to be looked at.
#include "DodozadAre/Fonts.h"
#include "app/panes/LayoutTreeView.h"
#include "app/panes/PaneView.h"
#include "app/panes/ResearchTabView.h"
#include "app/research/ResearchRow.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "layout_model/Layout.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <iostream>

namespace {

TEST(ResearchScreens, ShepherdOnTheRealDatabases) {
    DodozadAre::Fonts::registerBundledFonts(testsupport::resourcesDir());
    const QString kjv = testsupport::resourcesDir() + "/kjv_core.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(kjv);
    testsupport::TempHome home;
    platform::Resources::setFolderOverride(testsupport::resourcesDir());
    platform::Settings::resetStandard(home.settingsFile());
    platform::Settings& settings = platform::Settings::standard();
    {
        desk::ReaderModel reader(kjv, testsupport::resourcesDir() + "/Chapters", settings, false);
        desk::StoreRegistry stores(true);  // no semantic search: the status row shows its install hint
        desk::LayoutController controller(reader, nullptr, stores, false);
        const layout_model::Pane pane(QUuid::createUuid(),
                                      {layout_model::TabDescriptor::make(layout_model::TabKind::search, {},
                                                                         std::nullopt, {{"q", "shepherd"}})},
                                      0);
        controller.replaceLayout(layout_model::Layout(layout_model::LayoutNode(pane)));
        app::PaneEnvironment env{&controller, &settings, app::PaneEnvironment::standardBodies(), {}};
        app::LayoutTreeView tree(std::move(env));
        tree.setWindowTitle("Tovramere Study");
        tree.resize(1000, 900);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        QTest::qWait(300);

        auto* research = qobject_cast<app::ResearchTabView*>(tree.paneView(pane.id)->body());
        ASSERT_TRUE(research);
        EXPECT_FALSE(research->results().verses.isEmpty());
        const auto sections = research->sections();
        ASSERT_FALSE(sections.isEmpty());
        EXPECT_TRUE(sections.first().title.startsWith(QStringLiteral("Scripture · ")));
        EXPECT_GE(research->list()->findChildren<app::ResearchRow*>().size(), 6);
        const QImage image = tree.grab().toImage();
        const QString path = testsupport::artifactsDir() + "/research-shepherd.png";
        ASSERT_TRUE(image.save(path)) << path.toStdString();
        std::cout << "screenshot " << path.toStdString() << '\n';
    }
    platform::Resources::setFolderOverride({});
}

// The summary panel over the same results, its draft a canned reply of a loopback chat server.
TEST(ResearchScreens, SummaryPanelOnShepherd) {
    DodozadAre::Fonts::registerBundledFonts(testsupport::resourcesDir());
    const QString kjv = testsupport::resourcesDir() + "/kjv_core.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(kjv);
    testsupport::TempHome home;
    platform::Resources::setFolderOverride(testsupport::resourcesDir());
    platform::Settings::resetStandard(home.settingsFile());
    platform::Settings& settings = platform::Settings::standard();
    testsupport::LoopbackHttpServer server;
    testsupport::LoopbackHttpServer::Reply reply;
    reply.body =
        QJsonDocument(
            QJsonObject{
                {"message", QJsonObject{{"content",
                                         "The Lord is pictured as a shepherd who leads and provides for his "
                                         "people [1]. Christ names himself the good shepherd who gives his "
                                         "life for the sheep [2]. A commentator sees in this the care that "
                                         "never leaves the flock alone [3]. Shepherds watched by night. "
                                         "The Lord is my shepherd; I shall not want [1]."}}}})
            .toJson(QJsonDocument::Compact);
    server.setReply("/api/chat", reply);
    settings.setValue("summarizeProbe", true);
    settings.setValue("summarizeServer", server.url("/").toString());
    {
        desk::ReaderModel reader(kjv, testsupport::resourcesDir() + "/Chapters", settings, false);
        desk::StoreRegistry stores(true);
        desk::LayoutController controller(reader, nullptr, stores, false);
        const layout_model::Pane pane(QUuid::createUuid(),
                                      {layout_model::TabDescriptor::make(layout_model::TabKind::search, {},
                                                                         std::nullopt, {{"q", "shepherd"}})},
                                      0);
        controller.replaceLayout(layout_model::Layout(layout_model::LayoutNode(pane)));
        app::PaneEnvironment env{&controller, &settings, app::PaneEnvironment::standardBodies(), {}};
        app::LayoutTreeView tree(std::move(env));
        tree.setWindowTitle("Tovramere Study");
        tree.resize(1000, 900);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        auto* research = qobject_cast<app::ResearchTabView*>(tree.paneView(pane.id)->body());
        ASSERT_TRUE(research);
        research->startSummary();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !research->drafting(); }, 10000));
        ASSERT_TRUE(research->draft()) << research->draftError().value_or("").toStdString();
        EXPECT_GE(research->draft()->sentences.size(), 3);
        QTest::qWait(300);
        const QImage image = tree.grab().toImage();
        const QString path = testsupport::artifactsDir() + "/research-summary.png";
        ASSERT_TRUE(image.save(path)) << path.toStdString();
        std::cout << "screenshot " << path.toStdString() << '\n';
    }
    platform::Resources::setFolderOverride({});
}

}  // namespace
