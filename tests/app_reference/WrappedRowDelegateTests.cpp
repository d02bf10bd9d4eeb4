// The library's contents rows wrap to their line limit at the list's width, and are measured again
// when the list is resized.
#include "app/reference/WrappedRowDelegate.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QTest>
#include <QTreeWidget>

using app::WrappedRowDelegate;

TEST(WrappedRowDelegate, RowsWrapToTheirLimitAtTheColumnsWidth) {
    QTreeWidget tree;
    tree.setHeaderHidden(true);
    tree.setRootIsDecorated(false);
    tree.setIndentation(0);
    tree.setItemDelegate(new WrappedRowDelegate(&tree));
    const QString title = "Psalm 1 — Explanatory Notes and Quaint Sayings, verses 1–3";
    const QString longer = title + ", and of the title more";  // three lines at 200 px, one at 900
    auto* heading = new QTreeWidgetItem(&tree, {title});
    auto* row = new QTreeWidgetItem(heading, {title});
    row->setData(0, WrappedRowDelegate::maxLinesRole, 2);
    auto* capped = new QTreeWidgetItem(heading, {longer});
    capped->setData(0, WrappedRowDelegate::maxLinesRole, 2);
    auto* hit = new QTreeWidgetItem(heading, {"Psalm 1\n" + longer});
    hit->setData(0, WrappedRowDelegate::maxLinesRole, 3);
    heading->setExpanded(true);
    const int line = QFontMetrics(tree.font()).lineSpacing();
    const auto height = [&](QTreeWidgetItem* item) { return tree.visualItemRect(item).height(); };

    tree.resize(200, 400);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    ASSERT_TRUE(testsupport::runTimersDueWithin(20));
    const int one = height(heading);                    // no limit: one line, elided
    const int gap = WrappedRowDelegate::wrappedRowGap;  // a wrapped row stands apart from the next
    EXPECT_EQ(height(row), one + line + gap);
    EXPECT_EQ(height(capped), one + line + gap);  // two lines at most
    EXPECT_EQ(height(hit), one + 2 * line + gap);

    // Wide enough for one line: the rows are measured again.
    tree.resize(900, 400);
    ASSERT_TRUE(testsupport::runTimersDueWithin(20));
    EXPECT_EQ(height(row), one);
    EXPECT_EQ(height(capped), one);
    EXPECT_EQ(height(hit), one + line + gap);

    EXPECT_EQ(WrappedRowDelegate::lineCount("a\nb\nc", tree.font(), 500, 2), 2);
    EXPECT_EQ(WrappedRowDelegate::lineCount("", tree.font(), 500, 3), 1);
}
