// The Research tab on the real databases in a real window (run under Xvfb): "shepherd" asked of the
// whole desk, kept under the build's artifacts folder to be looked at.
#include "app/research/ResearchRow.h"
#include "app/research/ResearchTabView.h"
#include "platform/Settings.h"
#include "support/LoopbackHttpServer.h"
#include "support/RealDesk.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Opens the desk on one research tab asking "shepherd", in a window, and waits for the answer; none
// when the tab or its answer does not come.
app::ResearchTabView* askShepherd(testsupport::RealDesk& desk) {
    desk.open(true);
    const layout_model::Pane pane(QUuid::createUuid(),
                                  {layout_model::TabDescriptor::make(layout_model::TabKind::search, {},
                                                                     std::nullopt, {{"q", "shepherd"}})},
                                  0);
    desk.controller().replaceLayout(layout_model::Layout(layout_model::LayoutNode(pane)));
    if (!desk.show({1000, 900})) return nullptr;
    auto* research = qobject_cast<app::ResearchTabView*>(desk.tree()->paneView(pane.id)->body());
    // The search runs off the window's thread: its answer may come after the first frames.
    if (!research || !testsupport::waitUntil([&] { return !research->searching(); }, 10000)) return nullptr;
    return research;
}

TEST(ResearchScreens, ShepherdOnTheRealDatabases) {
    const QString kjv = testsupport::resourcesDir() + "/kjv_core.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(kjv);
    testsupport::RealDesk desk;
    {
        app::ResearchTabView* research = askShepherd(desk);
        ASSERT_TRUE(research);
        app::LayoutTreeView& tree = *desk.tree();
        QTest::qWait(300);
        EXPECT_FALSE(research->results().verses.isEmpty());
        const auto sections = research->sections();
        ASSERT_FALSE(sections.isEmpty());
        EXPECT_TRUE(sections.first().title.startsWith(QStringLiteral("Scripture · ")));
        EXPECT_GE(research->list()->findChildren<app::ResearchRow*>().size(), 6);
        ASSERT_TRUE(testsupport::saveArtifact(tree.grab().toImage(), "research-shepherd.png"));
    }
}

// The summary panel over the same results, its draft a canned reply of a loopback chat server.
TEST(ResearchScreens, SummaryPanelOnShepherd) {
    const QString kjv = testsupport::resourcesDir() + "/kjv_core.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(kjv);
    testsupport::RealDesk desk;
    platform::Settings& settings = desk.settings();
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
        app::ResearchTabView* research = askShepherd(desk);
        ASSERT_TRUE(research);
        app::LayoutTreeView& tree = *desk.tree();
        // The tab's own search of "q" runs after its debounce; a summary started before it would be
        // dropped as belonging to an earlier search.
        QTest::qWait(600);
        research->startSummary();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !research->drafting(); }, 10000));
        ASSERT_TRUE(research->draft()) << research->draftError().value_or("").toStdString();
        EXPECT_GE(research->draft()->sentences.size(), 3);
        QTest::qWait(300);
        ASSERT_TRUE(testsupport::saveArtifact(tree.grab().toImage(), "research-summary.png"));
    }
}

}  // namespace
