/*
 * Checks how a row layout wraps items of mixed size, first by its plain size arithmetic and then
 * on real widgets, where both must agree.
 */
#include "app/popovers/FlowLayout.h"

#include <gtest/gtest.h>
#include <QWidget>

namespace {

using app::FlowLayout;

// With a gap of 4, 60 + 4 + 30 = 94 fits in 100, but 4 + 50 more does not. The third item wraps,
// giving a height of 20 + 4 + 24 = 48.
TEST(FlowLayoutSizing, WrapsOnlyWhenTheNextItemWouldCross) {
    const QList<QSize> items{{60, 20}, {30, 20}, {50, 24}};
    EXPECT_EQ(FlowLayout::sizeThatFits(100, items, 4), QSize(100, 48));
    EXPECT_EQ(FlowLayout::sizeThatFits(100, {}, 4), QSize(100, 0));
    // Without a proposed width 320 is used, and all three fit in one row.
    EXPECT_EQ(FlowLayout::sizeThatFits(std::nullopt, items, 4), QSize(320, 24));
    // A too-wide item sits alone on its row.
    EXPECT_EQ(FlowLayout::sizeThatFits(100, {{30, 10}, {150, 20}, {30, 10}}, 4), QSize(100, 48));

    // Frames start at the rectangle's corner: the second row is at 5 + 20 + 4 = 29.
    const QList<QRect> frames = FlowLayout::placements(QRect(10, 5, 100, 200), items, 4);
    EXPECT_EQ(frames, (QList<QRect>{{10, 5, 60, 20}, {74, 5, 30, 20}, {10, 29, 50, 24}}));
    const QList<QRect> wide = FlowLayout::placements(QRect(0, 0, 100, 200), {{150, 20}, {20, 10}}, 4);
    EXPECT_EQ(wide, (QList<QRect>{{0, 0, 150, 20}, {0, 24, 20, 10}}));
}

TEST(FlowLayoutSizing, GivesItsWidgetsHeightForWidth) {
    QWidget host;
    auto* flow = new FlowLayout(4, &host);
    QList<QWidget*> items;
    for (QSize size : {QSize(60, 20), QSize(30, 20), QSize(50, 24)}) {
        auto* item = new QWidget(&host);
        item->setFixedSize(size);
        flow->addWidget(item);
        items.append(item);
    }
    EXPECT_TRUE(flow->hasHeightForWidth());
    EXPECT_EQ(flow->heightForWidth(100), 48);
    // All three need 148, so one row is enough.
    EXPECT_EQ(flow->heightForWidth(200), 24);
    flow->setGeometry(QRect(0, 0, 100, 48));
    EXPECT_EQ(items[2]->geometry(), QRect(0, 24, 50, 24));
}

}  // namespace
