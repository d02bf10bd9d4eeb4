// The continuous column on the real databases in a real window (run under Xvfb): the end of John 3
// running on into John 4, with the apparatus drawer open beneath the text, kept under the build's
// artifacts folder to be looked at.
#include "app/scripture/ContinuousReadingView.h"
#include "app/scripture/DrawerView.h"
#include "app/scripture/ScriptureTabView.h"
#include "platform/Settings.h"
#include "support/RealDesk.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QScrollBar>
#include <QTest>

namespace {

TEST(ContinuousScreens, JohnThreeIntoFourWithTheDrawer) {
    const QString kjv = testsupport::resourcesDir() + "/kjv_core.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(kjv);
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/apparatus.sqlite");
    testsupport::RealDesk desk;
    platform::Settings& settings = desk.settings();
    settings.setValue("readingFlow", "continuous");
    settings.setValue("showDrawer", true);
    {
        desk.open(true);
        auto& reader = desk.reader();
        auto& controller = desk.controller();
        const layout_model::Pane pane(
            QUuid::createUuid(),
            {layout_model::TabDescriptor::make(layout_model::TabKind::scripture, QStringLiteral("kjv"),
                                               QStringLiteral("43003001"), {})},
            0);
        controller.replaceLayout(layout_model::Layout(layout_model::LayoutNode(pane)));
        ASSERT_TRUE(desk.show({1000, 860}));
        app::LayoutTreeView& tree = *desk.tree();

        app::ScriptureTabView* body = nullptr;
        app::ContinuousReadingView* column = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            body = qobject_cast<app::ScriptureTabView*>(tree.paneView(pane.id)->body());
            column = body ? body->continuousView() : nullptr;
            return column && column->row({43, 4}) && column->row({43, 4})->height() > 0;
        }));
        // The last verses of John 3 above the first of John 4, aimed at again while the rows take
        // their typeset heights.
        const auto aimed = [&] {
            const auto* row = column->row({43, 4});
            const int half = column->viewport()->height() / 2;
            const int target = row->y() - half;
            if (column->verticalScrollBar()->value() != target) column->verticalScrollBar()->setValue(target);
            const int top = row->mapTo(column->viewport(), QPoint(0, 0)).y();
            return top > half / 2 && top < column->viewport()->height();
        };
        ASSERT_TRUE(testsupport::waitUntil(aimed));
        // The reader follows the chapter under the top of the view, and the drawer with it.
        EXPECT_EQ(reader.chapterNum(), 3);
        ASSERT_TRUE(body->drawer());
        EXPECT_FALSE(body->drawer()->content().sections().isEmpty());
        EXPECT_EQ(body->drawer()->height(), app::DrawerView::stripHeight);
        // The drawer and the rows settle; aimed again just before the picture.
        QTest::qWait(300);
        ASSERT_TRUE(testsupport::waitUntil(aimed));
        ASSERT_TRUE(testsupport::saveArtifact(tree.grab().toImage(), "continuous-john-3-4-drawer.png"));
    }
}

}  // namespace
