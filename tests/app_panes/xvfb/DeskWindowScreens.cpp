// The application's start-up on the real databases in a fresh home, under Xvfb: the window opens on
// the seed desk at Genesis 1 in its central place. The window's picture is kept under the artifacts.
#include "app/panes/LayoutTreeView.h"
#include "app/panes/PaneView.h"
#include "app/scripture/ContinuousReadingView.h"
#include "app/scripture/ScriptureTabView.h"
#include "app/shell/ContentView.h"
#include "app/shell/TovramereStudyApp.h"
#include "platform/LaunchFlags.h"
#include "platform/Resources.h"
#include "support/Artifacts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QTest>

namespace {

TEST(DeskWindow, FreshHomeOpensTheSeedDeskOnTheRealScripture) {
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/kjv_core.sqlite");
    testsupport::TempHome home;
    platform::Resources::setFolderOverride(testsupport::resourcesDir());
    {
        app::TovramereStudyApp study(platform::LaunchFlags({"tovramere-study"}));
        app::ContentView* window = study.openWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QTest::qWait(500);

        auto* tree = qobject_cast<app::LayoutTreeView*>(window->paneTreeView());
        ASSERT_TRUE(tree);
        EXPECT_TRUE(tree->isVisible());
        const QList<app::PaneView*> panes = tree->paneViews();
        ASSERT_EQ(panes.size(), 1);
        EXPECT_EQ(panes[0]->accessibleName(), "Pane: Genesis 1");
        auto* body = qobject_cast<app::ScriptureTabView*>(panes[0]->body());
        ASSERT_TRUE(body);
        // A fresh home reads in the continuous flow: Genesis 1 is the column's first chapter.
        ASSERT_TRUE(body->continuousView());
        const auto rows = body->continuousView()->rows();
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows[0]->fields().chapter.book, "Genesis");
        EXPECT_GT(rows[0]->fields().chapter.blocks.size(), 30);

        ASSERT_TRUE(testsupport::saveArtifact(window->grab().toImage(), "panes-app-window.png"));
    }
    platform::Resources::setFolderOverride({});
}

}  // namespace
