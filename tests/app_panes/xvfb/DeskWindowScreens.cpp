// The application's start-up on the real databases in a fresh home, under Xvfb: the window opens on
// the seed desk at Genesis 1 in its central place. The window's picture is kept under the artifacts.
#include "app/panes/LayoutTreeView.h"
#include "app/panes/PaneView.h"
#include "app/popovers/TopicPopoverPresenter.h"
#include "app/scripture/ContinuousReadingView.h"
#include "app/scripture/ScriptureTabView.h"
#include "app/shell/ContentView.h"
#include "app/shell/TovramereStudyApp.h"
#include "desk/LayoutController.h"
#include "platform/LaunchFlags.h"
#include "platform/Popover.h"
#include "platform/Resources.h"
#include "support/Artifacts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QToolBar>

namespace {

TEST(DeskWindow, FreshHomeOpensTheSeedDeskOnTheRealScripture) {
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/kjv_core.sqlite");
    testsupport::TempHome home;
    // Set before the application is made, so that its start-up already reads the real databases,
    // and cleared after the inner block has destroyed it.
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
        // Stops the test unless there is exactly one pane, because the lines below index the
        // first.
        ASSERT_EQ(panes.size(), 1);
        EXPECT_EQ(panes[0]->accessibleName(), "Pane: Genesis 1");
        auto* body = qobject_cast<app::ScriptureTabView*>(panes[0]->body());
        ASSERT_TRUE(body);
        // A fresh home reads in the continuous flow: Genesis 1 is the column's first chapter.
        ASSERT_TRUE(body->continuousView());
        const auto rows = body->continuousView()->rows();
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows[0]->fields().chapter.book, "Genesis");
        // Genesis 1 has 31 verses, so more than 30 blocks means that the chapter's text was really
        // loaded.
        EXPECT_GT(rows[0]->fields().chapter.blocks.size(), 30);

        ASSERT_TRUE(testsupport::saveArtifact(window->grab().toImage(), "panes-app-window.png"));
    }
    platform::Resources::setFolderOverride({});
}

// The topic tag of Acts 27:20, brought to the top of the text by a jump to the verse, opens its popover
// beside it inside the window's content area: slid down below the toolbar, never over it.
TEST(DeskWindow, ATopicPopoverFromATagAtTheTopOfTheTextStaysBelowTheToolbar) {
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/kjv_core.sqlite");
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/apparatus.sqlite");
    testsupport::TempHome home;
    platform::Resources::setFolderOverride(testsupport::resourcesDir());
    {
        app::TovramereStudyApp study(platform::LaunchFlags({"tovramere-study"}));
        app::ContentView* window = study.openWindow();
        window->resize(1200, 800);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        study.controller()->navigator().navigate(44, 27, 20, true);
        // Filled in by the wait below, which searches the window's buttons again at each attempt
        // because the tags appear only once the jump has been carried out.
        QAbstractButton* tag = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            for (auto* button : window->findChildren<QAbstractButton*>("topicTag"))
                if (button->isVisible() && button->text().contains("despondency", Qt::CaseInsensitive))
                    tag = button;
            return tag != nullptr;
        })) << "no DESPONDENCY tag shown at Acts 27:20";
        QTest::qWait(300);
        // The tag, the content area, the toolbar and the popover are all measured in screen
        // coordinates, so that their rectangles can be compared directly.
        const QRect tagFrame(tag->mapToGlobal(QPoint(0, 0)), tag->size());
        const QWidget* content = window->centralWidget();
        const QRect contentArea(content->mapToGlobal(QPoint(0, 0)), content->size());
        // A condition for the test to mean anything: a tag far down the text would leave the
        // popover room above, and the toolbar would never be at risk.
        ASSERT_LT(tagFrame.top() - contentArea.top(), 200) << "the tag is not near the top of the text";
        tag->click();
        platform::Popover* popover = app::TopicPopoverPresenter::shared().popover();
        ASSERT_TRUE(popover && popover->isShown());
        QTest::qWait(200);
        const QRect frame = popover->frameGeometry();
        // The toolbar's height is mapped as a point within it, which gives the first screen row
        // beneath it. A popover starting on that row passes.
        const int toolbarBottom = window->toolbar()->mapToGlobal(QPoint(0, window->toolbar()->height())).y();
        EXPECT_GE(frame.top(), toolbarBottom) << "over the toolbar";
        EXPECT_TRUE(contentArea.contains(frame)) << "outside the window's content area";
        EXPECT_FALSE(frame.intersects(tagFrame)) << "over its tag";
        // The two share some screen rows. As they do not intersect, the popover must lie to the
        // left or right: for a tag on rows 150 to 169, a popover on 140 to 400 passes and one
        // starting at 180 does not.
        EXPECT_TRUE(frame.top() <= tagFrame.bottom() && frame.bottom() >= tagFrame.top())
            << "not beside its tag";
        // Taken from the whole screen, because a widget's own grab() leaves out other top-level
        // windows. The cut is limited to the screen's rectangle, so the copy stays within the
        // picture.
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        EXPECT_TRUE(testsupport::saveArtifact(screen.copy(window->frameGeometry() & screen.rect()),
                                              "panes-topic-popover-at-the-top.png"));
        // Closed while the window still exists, since the presenter is shared and outlives this
        // application object.
        popover->close();
    }
    platform::Resources::setFolderOverride({});
}

}  // namespace
