// The desk on the real databases in a real window (run under Xvfb): the seed desk at Genesis 1, John 4
// in dialogue style and a preset desk of several panes, kept under the build's artifacts folder to be
// looked at, with the checks that need no eyes.
#include "DodozadAre/Fonts.h"
#include "app/panes/DropHighlight.h"
#include "app/panes/LayoutTreeView.h"
#include "app/panes/PaneToolbar.h"
#include "app/panes/PaneView.h"
#include "app/panes/StandardTabBodies.h"
#include "app/panes/TabChip.h"
#include "app/scripture/ScriptureTabView.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "support/Artifacts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <iostream>

namespace {

// The desk over the real databases in a shown window of the given size.
struct RealDesk {
    desk::ReaderModel reader;
    desk::StoreRegistry stores{false};
    desk::LayoutController controller{reader, nullptr, stores, false};
    app::LayoutTreeView tree;

    RealDesk(platform::Settings& settings, QSize size)
        : reader(testsupport::resourcesDir() + "/kjv_core.sqlite", testsupport::resourcesDir() + "/Chapters",
                 settings, false),
          tree(app::PaneEnvironment{&controller, &settings, app::standardTabBodies(), {}}) {
        tree.setWindowTitle("Tovramere Study");
        tree.resize(size);
        tree.move(0, 0);
        tree.show();
    }
};

class PaneScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite() { DodozadAre::Fonts::registerBundledFonts(testsupport::resourcesDir()); }
    testsupport::TempHome home;

    void TearDown() override { platform::Resources::setFolderOverride({}); }
    // The real resources, and the standard settings in this home with the chapters laid out in pages.
    platform::Settings& pagedSettings() {
        platform::Resources::setFolderOverride(testsupport::resourcesDir());
        platform::Settings::resetStandard(home.settingsFile());
        platform::Settings& settings = platform::Settings::standard();
        settings.setValue("readingFlow", "paged");
        return settings;
    }
    void save(QWidget& window, const QString& name) {
        ASSERT_TRUE(testsupport::saveArtifact(window.grab().toImage(), name));
    }
};

TEST_F(PaneScreens, SeedDeskAtGenesis1AndJohn4InDialogueStyle) {
    const QString kjv = testsupport::resourcesDir() + "/kjv_core.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(kjv);
    platform::Settings& settings = pagedSettings();
    {
        RealDesk real(settings, {1200, 800});
        desk::ReaderModel& reader = real.reader;
        desk::LayoutController& controller = real.controller;
        app::LayoutTreeView& tree = real.tree;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        QTest::qWait(300);

        // A fresh home: one reading pane at Genesis 1, active.
        const QList<app::PaneView*> panes = tree.paneViews();
        ASSERT_EQ(panes.size(), 1);
        EXPECT_TRUE(panes[0]->showsActiveMarker());
        EXPECT_EQ(panes[0]->accessibleName(), "Pane: Genesis 1");
        auto* body = qobject_cast<app::ScriptureTabView*>(panes[0]->body());
        ASSERT_TRUE(body);
        EXPECT_EQ(body->chapterView()->fields().chapter.book, "Genesis");
        EXPECT_EQ(body->chapterView()->fields().nextLabel, "Genesis 2");
        save(tree, "panes-seed-genesis-1.png");

        controller.navigator().navigate(43, 4, 1, true);
        QTest::qWait(300);
        EXPECT_EQ(body, panes[0]->body());
        EXPECT_TRUE(reader.hasDialogue("john", 4));
        EXPECT_EQ(body->chapterView()->fields().chapter,
                  reader.chapter(43, 4, desk::ReaderModel::TextStyle::dialogue));
        save(tree, "panes-john-4-dialogue.png");

        controller.applyDesk(2);
        QTest::qWait(300);
        EXPECT_GT(tree.paneViews().size(), 1);
        save(tree, "panes-desk-2.png");
    }
}

// The Research Desk at John 3 with the reading pane's text-settings menu open (a window of its own, so
// the screen is taken), then a module dragged over the trailing half of the reading pane.
TEST_F(PaneScreens, ResearchDeskTopRowWithTextSettingsAndATrailingDropHighlight) {
    const QString kjv = testsupport::resourcesDir() + "/kjv_core.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(kjv);
    platform::Settings& settings = pagedSettings();
    {
        RealDesk real(settings, {1300, 800});
        desk::LayoutController& controller = real.controller;
        app::LayoutTreeView& tree = real.tree;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        controller.applyDesk(2);
        controller.navigator().navigate(43, 3, 1, true);
        QTest::qWait(400);

        app::PaneView* reading = nullptr;
        for (app::PaneView* pane : tree.paneViews())
            if (pane->pane().activeTabDescriptor() &&
                pane->pane().activeTabDescriptor()->kind == layout_model::TabKind::scripture)
                reading = pane;
        ASSERT_TRUE(reading);
        ASSERT_FALSE(reading->tabChips().isEmpty());
        EXPECT_EQ(reading->tabChips()[0]->look().title, "John 3");
        EXPECT_TRUE(reading->toolbar()->backButton()->isVisible());
        EXPECT_TRUE(reading->toolbar()->backButton()->isEnabled());

        // Hover the second chip of the pane that has several, so its fill and close button show.
        for (app::PaneView* pane : tree.paneViews())
            if (pane->tabChips().size() > 1) pane->onTabHover(true, pane->pane().tabs[1].id);

        QMenu* menu = reading->toolbar()->textSettingsMenu();
        QToolButton* button = reading->toolbar()->textSettingsButton();
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::qWait(300);
        const QRect area = tree.frameGeometry().united(menu->geometry());
        const QImage screen = QGuiApplication::primaryScreen()
                                  ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                  .toImage();
        const QString path = testsupport::artifactsDir() + "/pane-top-row.png";
        ASSERT_TRUE(screen.save(path));
        std::cout << "screenshot " << path.toStdString() << '\n';
        menu->close();
        // The pointer rests outside the window: a hover over the pane would clear the highlight.
        QCursor::setPos(1420, 880);
        QTest::qWait(100);

        reading->dropDelegate().dropEntered(QPointF(reading->width() * 0.9, reading->height() / 2.0));
        QTest::qWait(300);
        EXPECT_TRUE(reading->dropHighlight()->isVisible());
        save(tree, "pane-drop-trailing.png");
        reading->dropDelegate().dropExited();
    }
}

}  // namespace
