// The commentary tab and its comparison on the real commentary database in a real window (run
// under Xvfb), kept under the build's artifacts folder to be looked at.
#include "DodozadAre/Fonts.h"
#include "app/panes/CommentaryTabView.h"
#include "app/panes/CompareCommentaryView.h"
#include "app/panes/LayoutTreeView.h"
#include "app/panes/PaneView.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "layout_model/Layout.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QTest>
#include <iostream>

namespace {

using layout_model::TabDescriptor;
using layout_model::TabKind;

struct CommentaryScreens : ::testing::Test {
    testsupport::TempHome home;
    void SetUp() override {
        DodozadAre::Fonts::registerBundledFonts(testsupport::resourcesDir());
        platform::Resources::setFolderOverride(testsupport::resourcesDir());
        platform::Settings::resetStandard(home.settingsFile());
    }
    void TearDown() override { platform::Resources::setFolderOverride({}); }

    static void save(QWidget& window, const QString& name) {
        const QImage image = window.grab().toImage();
        const QString path = testsupport::artifactsDir() + "/" + name;
        ASSERT_TRUE(image.save(path)) << path.toStdString();
        std::cout << "screenshot " << path.toStdString() << '\n';
    }
};

TEST_F(CommentaryScreens, FollowingJohnThreeWithMatthewHenry) {
    const QString kjv = testsupport::resourcesDir() + "/kjv_core.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(kjv);
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/commentary.sqlite");
    platform::Settings& settings = platform::Settings::standard();
    desk::ReaderModel reader(kjv, testsupport::resourcesDir() + "/Chapters", settings, false);
    desk::StoreRegistry stores(false);
    desk::LayoutController controller(reader, nullptr, stores, false);
    const layout_model::Pane commentary(
        QUuid::createUuid(), {TabDescriptor::make(TabKind::commentary, {}, QStringLiteral("43003000"),
                                                  {{"follow", "1"}, {"source", "mhcc"}})});
    controller.replaceLayout(layout_model::Layout(layout_model::LayoutNode(commentary)));
    app::PaneEnvironment env{&controller, &settings, app::PaneEnvironment::standardBodies(), {}};
    app::LayoutTreeView tree(std::move(env));
    tree.setWindowTitle("Tovramere Study");
    tree.resize(900, 760);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    controller.setVisibleVerseID(43003016);
    QTest::qWait(300);
    auto* tab = qobject_cast<app::CommentaryTabView*>(tree.paneView(commentary.id)->body());
    ASSERT_TRUE(tab);
    ASSERT_TRUE(tab->lastSyncedEntryID());
    EXPECT_EQ(tab->topEntryID(), tab->lastSyncedEntryID());
    const auto top =
        std::find_if(tab->entries().cbegin(), tab->entries().cend(),
                     [&](const corpus::CommentaryEntry& e) { return e.id == *tab->topEntryID(); });
    ASSERT_NE(top, tab->entries().cend());
    EXPECT_LE(top->verseStart, 16);
    EXPECT_GE(top->verseEnd, 16);
    save(tree, "commentary-tab-john3.png");
}

TEST_F(CommentaryScreens, JohnThreeSixteenComparedWithFindLove) {
    const QString kjv = testsupport::resourcesDir() + "/kjv_core.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(kjv);
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/commentary.sqlite");
    platform::Settings& settings = platform::Settings::standard();
    desk::ReaderModel reader(kjv, testsupport::resourcesDir() + "/Chapters", settings, false);
    desk::StoreRegistry stores(false);
    desk::LayoutController controller(reader, nullptr, stores, false);
    const layout_model::Pane pane(QUuid::createUuid(),
                                  {TabDescriptor::make(TabKind::commentary, {}, QStringLiteral("43003016"),
                                                       {{"compare", "1"},
                                                        {"compareVerse", "43003016"},
                                                        {"compareSources", "mhcc,scofield"},
                                                        {"compareFind", "love"}})});
    controller.replaceLayout(layout_model::Layout(layout_model::LayoutNode(pane)));
    app::PaneEnvironment env{&controller, &settings, app::PaneEnvironment::standardBodies(), {}};
    app::LayoutTreeView tree(std::move(env));
    tree.setWindowTitle("Tovramere Study");
    tree.resize(1100, 760);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    QTest::qWait(300);
    auto* tab = qobject_cast<app::CommentaryTabView*>(tree.paneView(pane.id)->body());
    ASSERT_TRUE(tab && tab->comparison());
    EXPECT_EQ(tab->comparison()->shownSourceIDs(), (QStringList{"mhcc", "scofield"}));
    EXPECT_FALSE(tab->comparison()->columnCountLabel(0).isEmpty());
    save(tree, "commentary-compare.png");
}

}  // namespace
