// The popover follows its anchor as the text under it scrolls and closes once the anchor is
// scrolled out of view: it never names a verse the reader no longer sees.
#include "platform/Popover.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

TEST(Popover, FollowsItsAnchorAndClosesWhenItScrollsOutOfView) {
    // A plain widget, and a text view as the reading view is one: its own viewport covers it whole,
    // which must not count as hiding the words the popover points at.
    for (const bool textView : {false, true})
        for (const auto behavior :
             {platform::Popover::Behavior::transient, platform::Popover::Behavior::applicationDefined}) {
            SCOPED_TRACE(textView ? "text view" : "widget");
            QScrollArea area;
            area.resize(300, 200);
            QWidget* text = textView ? new QTextEdit("In the beginning God created the heaven and the earth.")
                                     : new QWidget;
            text->setFixedSize(280, 2000);
            area.setWidget(text);
            area.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));

            platform::Popover popover;
            popover.setBehavior(behavior);
            popover.setContentWidget(new QLabel("Commentary — John 4:1"));
            const QRect word(20, 60, 40, 14);
            popover.showRelativeTo(word, text, platform::Popover::Edge::maxY);
            ASSERT_TRUE(popover.isShown());
            const QPoint placed = popover.pos();

            // A short scroll: the anchor is still in view and the popover moves with it.
            area.verticalScrollBar()->setValue(30);
            ASSERT_TRUE(testsupport::waitUntil([&] { return popover.pos() != placed; }));
            EXPECT_TRUE(popover.isShown());
            EXPECT_EQ(popover.pos(), placed - QPoint(0, 30));

            // Further: the anchor leaves the view and the popover closes.
            area.verticalScrollBar()->setValue(400);
            EXPECT_TRUE(testsupport::waitUntil([&] { return !popover.isShown(); }));
        }
}

TEST(Popover, ClosesWhenItsAnchorGoes) {
    QWidget window;
    window.resize(200, 100);
    auto* anchor = new QWidget(&window);
    anchor->setGeometry(10, 10, 50, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    platform::Popover popover;
    popover.setBehavior(platform::Popover::Behavior::applicationDefined);
    popover.setContentWidget(new QLabel("Gloss"));
    popover.showRelativeTo(QRect(0, 0, 10, 10), anchor, platform::Popover::Edge::maxY);
    ASSERT_TRUE(popover.isShown());
    delete anchor;  // the chapter it pointed into was rebuilt
    EXPECT_FALSE(popover.isShown());
}

}  // namespace
