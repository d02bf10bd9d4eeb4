#include "app/popovers/FlowLayout.h"
#include "app/popovers/RefChip.h"

#include <gtest/gtest.h>
#include <QWidget>

namespace {

using app::FlowLayout;
using app::RefChip;

QList<corpus::Book> storeBooks() {
    return {{1, "Genesis", "genesis", 50}, {2, "Exodus", "exodus", 40},
            {19, "Psalms", "psalms", 150}, {52, "1 Thessalonians", "1thessalonians", 5},
            {62, "1 John", "1john", 5},    {66, "Revelation", "revelation", 22}};
}

TEST(RefChipShortLabel, AbbreviatesEveryBookTheStoreKnows) {
    const struct {
        std::int64_t id;
        const char* label;
    } cases[] = {
        {1'001'001, "Gen 1:1"},       {2'020'003, "Exod 20:3"},
        {19'023'001, "Ps 23:1"},      {66'022'021, "Rev 22:21"},
        {52'004'016, "1 Thess 4:16"}, {62'001'009, "1 John 1:9"},
        {45'001'016, "? 1:16"},       {0, "? 0:0"},
    };
    for (const auto& c : cases) EXPECT_EQ(RefChip::shortLabel(c.id, storeBooks()), c.label) << c.id;
}

TEST(RefChipShortLabel, KeepsNamesOutsideTheTable) {
    // A long name of a book beyond the 66 keeps its name.
    EXPECT_EQ(RefChip::shortLabel(67'002'003, {{67, "Apocrypha", "x", 1}}), "Apocrypha 2:3");
    EXPECT_EQ(RefChip::bookAbbreviations().size(), 66);
    EXPECT_EQ(RefChip::bookAbbreviations().value(53), "2 Thess");
}

TEST(FlowLayoutSizing, WrapsOnlyWhenTheNextItemWouldCross) {
    const QList<QSize> items{{60, 20}, {30, 20}, {50, 24}};
    EXPECT_EQ(FlowLayout::sizeThatFits(100, items, 4), QSize(100, 48));
    EXPECT_EQ(FlowLayout::sizeThatFits(100, {}, 4), QSize(100, 0));
    EXPECT_EQ(FlowLayout::sizeThatFits(std::nullopt, items, 4), QSize(320, 24));
    // A too-wide item sits alone on its row.
    EXPECT_EQ(FlowLayout::sizeThatFits(100, {{30, 10}, {150, 20}, {30, 10}}, 4), QSize(100, 48));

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
    EXPECT_EQ(flow->heightForWidth(200), 24);
    flow->setGeometry(QRect(0, 0, 100, 48));
    EXPECT_EQ(items[2]->geometry(), QRect(0, 24, 50, 24));
}

}  // namespace
