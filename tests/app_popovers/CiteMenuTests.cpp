// The cite button: its label, its menu rebuilt at each opening and the block read only on a choice.
#include "app/popovers/CiteMenu.h"
#include "desk/DeskFixture.h"
#include "platform/Popover.h"

#include <QApplication>
#include <QMouseEvent>

#include <QMenu>

using namespace desktest;

namespace {

TEST_F(VaultDeskTest, CiteMenuLabelsAndItemsRebuiltAtEachOpening) {
    openVault();
    int blocks = 0;
    app::CiteMenu compact(*desk, "Strong’s G26 ἀγάπη", std::nullopt, true, [&] {
        ++blocks;
        return QString("> [!cite] Strong’s G26");
    });
    EXPECT_EQ(compact.objectName(), "citeMenu");
    EXPECT_EQ(compact.toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_FALSE(compact.icon().isNull());
    EXPECT_EQ(compact.toolTip(), "Cite this passage in a note");
    EXPECT_EQ(compact.accessibleName(), "Cite");
    EXPECT_EQ(compact.popupMode(), QToolButton::InstantPopup);
    app::CiteMenu full(*desk, "Heading", QString("Why?"), false, {});
    EXPECT_EQ(full.toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(full.text(), "Cite");
    EXPECT_EQ(full.itemTitles(),
              QStringList({"Cite to Today’s Study Log", "Cite in a New Note for This Question"}));

    auto menuTitles = [&] {
        emit compact.menu()->aboutToShow();
        QStringList titles;
        for (QAction* action : compact.menu()->actions()) titles << action->text();
        return titles;
    };
    EXPECT_EQ(menuTitles(), QStringList({"Cite to Today’s Study Log", "Cite in a New Note"}));
    desk->opener().openNote("Studies/Romans 8 Study.md");
    EXPECT_EQ(menuTitles(), QStringList({"Cite to “Romans 8 Study”", "Cite to Today’s Study Log"}));
    EXPECT_EQ(blocks, 0);  // building menus never asks for the text

    EXPECT_TRUE(compact.choose("Cite to Today’s Study Log"));
    EXPECT_EQ(blocks, 1);
    EXPECT_FALSE(compact.choose("Cite in a New Note"));
    EXPECT_EQ(blocks, 1);
}

}  // namespace

namespace {

TEST_F(VaultDeskTest, WithoutAVaultTheMenuSaysSoAndOffersChooseVault) {
    app::CiteMenu cite(*desk, "Heading", QString("Why?"), false, {});
    const QStringList expected{"No notes vault is chosen", "Choose Vault…"};
    EXPECT_EQ(cite.itemTitles(), expected);
    emit cite.menu()->aboutToShow();
    const QList<QAction*> actions = cite.menu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_FALSE(actions[0]->isEnabled());  // the reason, not a command
    EXPECT_TRUE(actions[1]->isEnabled());
    EXPECT_EQ(actions[1]->objectName(), "citeChooseVault");
    // Once a vault is open the cite items come back.
    openVault();
    EXPECT_EQ(cite.itemTitles(),
              QStringList({"Cite to Today’s Study Log", "Cite in a New Note for This Question"}));
    // A desk without any vault model: nothing to choose with, so the item is greyed.
    auto bare = make(true);
    app::CiteMenu orphan(*bare, "Heading", std::nullopt, false, {});
    emit orphan.menu()->aboutToShow();
    ASSERT_EQ(orphan.menu()->actions().size(), 2);
    EXPECT_FALSE(orphan.menu()->actions()[1]->isEnabled());
}

TEST_F(VaultDeskTest, ChoosingFromTheMenuKeepsTheEnclosingPopoverOpen) {
    openVault();
    QWidget window;
    window.resize(300, 200);
    window.show();
    platform::Popover popover;
    auto* cite = new app::CiteMenu(*desk, "Heading", std::nullopt, false, {});
    popover.setContentWidget(cite);
    popover.showRelativeTo(QRect(10, 10, 4, 4), &window, platform::Popover::Edge::maxY);
    ASSERT_TRUE(popover.isShown());

    auto press = [](QWidget* target) {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)),
                          Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(target, &event);
    };
    press(cite->menu());  // the menu is a window of its own, opened by the popover's content
    EXPECT_TRUE(popover.isShown());
    press(&window);
    EXPECT_FALSE(popover.isShown());
}

}  // namespace
