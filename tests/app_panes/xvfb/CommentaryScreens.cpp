// The commentary tab and its comparison on the real commentary database in a real window (run
// under Xvfb), kept under the build's artifacts folder to be looked at.
#include "app/commentary/CommentaryTabView.h"
#include "app/commentary/CompareCommentaryView.h"
#include "support/RealDesk.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QTest>

namespace {

using layout_model::TabDescriptor;
using layout_model::TabKind;

// Each test gets its own desk. It is opened inside the test, after the resource checks, so a
// missing database is noticed before anything tries to read it.
struct CommentaryScreens : ::testing::Test {
    testsupport::RealDesk desk;

    // Returns nothing because ASSERT_TRUE needs a void function. A failure here ends this helper
    // and is recorded, but the calling test runs on.
    static void save(QWidget& window, const QString& name) {
        ASSERT_TRUE(testsupport::saveArtifact(window.grab().toImage(), name));
    }
};

TEST_F(CommentaryScreens, FollowingJohnThreeWithMatthewHenry) {
    const QString kjv = testsupport::resourcesDir() + "/kjv_core.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(kjv);
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/commentary.sqlite");
    desk.open();
    desk::LayoutController& controller = desk.controller();
    const layout_model::Pane commentary(
        QUuid::createUuid(), {TabDescriptor::make(TabKind::commentary, {}, QStringLiteral("43003000"),
                                                  {{"follow", "1"}, {"source", "mhcc"}})});
    ASSERT_TRUE(desk.show(commentary, {900, 760}));
    // The verse moves after the tab is shown at the chapter's start, so the tab has to follow to
    // verse 16 and cannot simply have opened there.
    controller.setVisibleVerseID(43003016);
    QTest::qWait(300);
    auto* tab = desk.body<app::CommentaryTabView>(commentary.id);
    ASSERT_TRUE(tab);
    // Checked before the comparison, because two empty ids would be equal and the test would pass
    // without any syncing.
    ASSERT_TRUE(tab->lastSyncedEntryID());
    EXPECT_EQ(tab->topEntryID(), tab->lastSyncedEntryID());
    const auto top =
        std::find_if(tab->entries().cbegin(), tab->entries().cend(),
                     [&](const corpus::CommentaryEntry& e) { return e.id == *tab->topEntryID(); });
    ASSERT_NE(top, tab->entries().cend());
    // An entry may cover several verses, so verse 16 has to lie within its range: one for verses
    // 14 to 18 would pass, one for 17 to 21 would not.
    EXPECT_LE(top->verseStart, 16);
    EXPECT_GE(top->verseEnd, 16);
    save(*desk.tree(), "commentary-tab-john3.png");
}

TEST_F(CommentaryScreens, JohnThreeSixteenComparedWithFindLove) {
    const QString kjv = testsupport::resourcesDir() + "/kjv_core.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(kjv);
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/commentary.sqlite");
    desk.open();
    // The comparison is set up wholly from the tab's stored state; no button is pressed.
    const layout_model::Pane pane(QUuid::createUuid(),
                                  {TabDescriptor::make(TabKind::commentary, {}, QStringLiteral("43003016"),
                                                       {{"compare", "1"},
                                                        {"compareVerse", "43003016"},
                                                        {"compareSources", "mhcc,scofield"},
                                                        {"compareFind", "love"}})});
    ASSERT_TRUE(desk.show(pane, {1100, 760}));
    QTest::qWait(300);
    auto* tab = desk.body<app::CommentaryTabView>(pane.id);
    ASSERT_TRUE(tab && tab->comparison());
    // The columns stand in the order in which compareSources names them.
    EXPECT_EQ(tab->comparison()->shownSourceIDs(), (QStringList{"mhcc", "scofield"}));
    EXPECT_FALSE(tab->comparison()->columnCountLabel(0).isEmpty());
    save(*desk.tree(), "commentary-compare.png");
}

}  // namespace
