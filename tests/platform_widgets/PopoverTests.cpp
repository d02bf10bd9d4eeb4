// The popover follows its anchor as the text under it scrolls and closes once the anchor is
// scrolled out of view: it never names a verse the reader no longer sees.
#include "platform/Popover.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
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

// Beside its anchor, never over it: a popover taller than the room above or below a tag near a
// screen edge goes to the side that has room across, and slides along the edge to stay on screen.
TEST(Popover, StaysBesideItsAnchorNearTheScreensEdges) {
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect room = window.screen()->availableGeometry();
    window.setGeometry(room);
    QCoreApplication::processEvents();
    using Edge = platform::Popover::Edge;
    struct Case {
        const char* where;
        QPoint at;  // the anchor's top-left, from the screen's top-left (negative: from its bottom-right)
        QSize popover;
        Edge preferred;
        Edge expected;
    } cases[] = {
        {"tag near the top-right, tall popover",
         {-60, 20},
         {300, room.height() - 40},
         Edge::maxX,
         Edge::minX},
        {"tag near the bottom-right", {-60, -40}, {300, 400}, Edge::maxX, Edge::minX},
        {"tag with room on its right", {40, 200}, {300, 400}, Edge::maxX, Edge::maxX},
        {"word near the bottom", {200, -40}, {300, 200}, Edge::maxY, Edge::minY},
        {"no room either side: below",
         {room.width() / 2 - 10, 20},
         {room.width() / 2 + 40, 200},
         Edge::maxX,
         Edge::maxY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        auto* anchor = new QWidget(&window);
        const QPoint at((c.at.x() < 0 ? room.width() : 0) + c.at.x(),
                        (c.at.y() < 0 ? room.height() : 0) + c.at.y());
        anchor->setGeometry(QRect(window.mapFromGlobal(room.topLeft() + at), QSize(20, 20)));
        anchor->show();
        platform::Popover popover;
        auto* content = new QWidget;
        content->setFixedSize(c.popover);
        popover.setContentWidget(content);
        popover.showRelativeTo(anchor->rect(), anchor, c.preferred);
        ASSERT_TRUE(popover.isShown());
        const QRect tag(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        const QRect frame = popover.frameGeometry();
        EXPECT_FALSE(frame.intersects(tag)) << "covers its anchor";
        EXPECT_TRUE(room.contains(frame)) << "off the screen";
        switch (c.expected) {
            case Edge::minX:
                EXPECT_LT(frame.right(), tag.left());
                EXPECT_TRUE(frame.top() <= tag.bottom() && frame.bottom() >= tag.top()) << "not beside it";
                break;
            case Edge::maxX:
                EXPECT_GT(frame.left(), tag.right());
                break;
            case Edge::minY:
                EXPECT_LT(frame.bottom(), tag.top());
                break;
            case Edge::maxY:
                EXPECT_GT(frame.top(), tag.bottom());
                break;
        }
        popover.close();
        delete anchor;
    }
}

// A scroll area that asks for room for all of its content, as a popover's outline does up to its cap.
struct WholeScrollArea : QScrollArea {
    QSize sizeHint() const override {
        return widget()->size() + QSize(verticalScrollBar()->sizeHint().width() + 2, 2);
    }
};

// Inside the window's content area: a popover beside a tag near the top of the text slides down below
// the toolbar instead of covering it, one taller than the content area is shortened (its scroll area
// takes the difference), and a preview opened from a popover keeps to the same room.
TEST(Popover, StaysInsideTheWindowsContentAreaBelowItsToolbar) {
    QMainWindow window;
    auto* toolbar = window.addToolBar("Toolbar");
    toolbar->setMovable(false);
    auto* button = new QWidget;
    button->setFixedSize(40, 40);
    toolbar->addWidget(button);
    auto* content = new QWidget;
    window.setCentralWidget(content);
    const QRect screen = window.screen()->availableGeometry();
    window.setGeometry(
        QRect(screen.topLeft(), QSize(std::min(900, screen.width()), std::min(560, screen.height()))));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    const QRect room = QRect(content->mapToGlobal(QPoint(0, 0)), content->size()) & screen;
    ASSERT_GT(room.top(), window.mapToGlobal(toolbar->geometry().topLeft()).y()) << "no toolbar above";
    using Edge = platform::Popover::Edge;
    struct Case {
        const char* where;
        QPoint at;   // the tag's top-left in the content area (negative x: from its right)
        int height;  // the popover's content height; 0 is taller than the content area
        Edge preferred;
    } cases[] = {
        {"tag at the top-left of the text", {40, 6}, 380, Edge::maxX},
        {"tag at the top-right of the text", {-60, 6}, 380, Edge::maxX},
        {"tag at the bottom-left", {40, -1}, 380, Edge::maxX},
        {"word at the top, popover below it", {200, 4}, 200, Edge::maxY},
        {"popover taller than the content area", {40, 100}, 0, Edge::maxX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        auto* anchor = new QWidget(content);
        anchor->setGeometry(QRect(QPoint(c.at.x() < 0 ? content->width() + c.at.x() : c.at.x(),
                                         c.at.y() < 0 ? content->height() - 26 : c.at.y()),
                                  QSize(20, 20)));
        anchor->show();
        platform::Popover popover;
        auto* scroll = new WholeScrollArea;
        auto* body = new QWidget;
        body->setFixedSize(300, c.height ? c.height : room.height() + 300);
        scroll->setWidget(body);
        popover.setContentWidget(scroll);
        popover.showRelativeTo(anchor->rect(), anchor, c.preferred);
        ASSERT_TRUE(popover.isShown());
        QCoreApplication::processEvents();
        const QRect tag(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        const QRect frame = popover.frameGeometry();
        EXPECT_TRUE(room.contains(frame))
            << "outside the content area: " << frame.top() << " above " << room.top();
        EXPECT_FALSE(frame.intersects(tag)) << "covers its anchor";
        if (!c.height) {
            EXPECT_TRUE(scroll->verticalScrollBar()->isVisible()) << "shortened without a scroll";
        }

        // A preview opened from the popover, beside it: in the same room.
        platform::Popover preview;
        auto* text = new QWidget;
        text->setFixedSize(320, 260);
        preview.setContentWidget(text);
        preview.showRelativeTo(QRect(0, 0, popover.width(), 4), &popover, Edge::maxX);
        EXPECT_TRUE(room.contains(preview.frameGeometry())) << "the preview left the content area";
        preview.close();
        popover.close();
        delete anchor;
    }
}

}  // namespace
