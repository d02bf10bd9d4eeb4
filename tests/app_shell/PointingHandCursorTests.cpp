/*
 * Sends synthetic enter and leave events to widgets and checks that the hand cursor goes on and
 * off Qt's override cursor stack in balance. That stack belongs to the whole application, so each
 * test ends by draining it: the count shows what was leaked, and nothing is carried into the next
 * test.
 */
#include "app/shell/PointingHandCursor.h"

#include <gtest/gtest.h>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <memory>

using app::PointingHandCursor;

namespace {

void send(QWidget* widget, QEvent::Type type) {
    // sendEvent() delivers before it returns, so the event can live on the stack and its effect
    // can be checked on the next line.
    QEvent event(type);
    QCoreApplication::sendEvent(widget, &event);
}

bool handShown() {
    // Null when the stack is empty; otherwise only its top entry is seen.
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::PointingHandCursor;
}

// Pops whatever this test left on the application's cursor stack, counting the entries.
int drainOverrideCursors() {
    int entries = 0;
    while (QGuiApplication::overrideCursor()) {
        QGuiApplication::restoreOverrideCursor();
        ++entries;
    }
    return entries;
}

}  // namespace

TEST(PointingHandCursor, EveryPushIsMatchedByOnePop) {
    QWidget widget;
    PointingHandCursor* hand = PointingHandCursor::install(&widget);
    for (int i = 0; i < 3; ++i) {
        send(&widget, QEvent::Enter);
        send(&widget, QEvent::Enter);  // a second enter pushes nothing more
        EXPECT_TRUE(hand->pushed());
        EXPECT_TRUE(handShown());
        send(&widget, QEvent::Leave);
        send(&widget, QEvent::Leave);  // nor does a second leave pop what it did not push
        EXPECT_FALSE(hand->pushed());
    }
    EXPECT_EQ(drainOverrideCursors(), 0);
}

TEST(PointingHandCursor, LeavesTheCursorsPushedBeforeIt) {
    // A pop too many by either widget would take this I-beam, which is the one entry counted at
    // the end.
    QGuiApplication::setOverrideCursor(QCursor(Qt::IBeamCursor));
    QWidget a, b;
    PointingHandCursor::install(&a);
    PointingHandCursor::install(&b);
    // Straight from one hand view to its neighbour.
    send(&a, QEvent::Enter);
    send(&a, QEvent::Leave);
    send(&b, QEvent::Enter);
    send(&b, QEvent::Leave);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
    EXPECT_EQ(drainOverrideCursors(), 1);
}

TEST(PointingHandCursor, RemovingOrHidingTheViewUnderThePointerPops) {
    auto widget = std::make_unique<QWidget>();
    PointingHandCursor::install(widget.get());
    send(widget.get(), QEvent::Enter);
    ASSERT_TRUE(handShown());
    // No leave is sent: destroying the widget must itself pop the hand.
    widget.reset();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    QWidget shown;
    PointingHandCursor* hand = PointingHandCursor::install(&shown);
    shown.show();
    send(&shown, QEvent::Enter);
    shown.hide();
    EXPECT_FALSE(hand->pushed());
    EXPECT_EQ(drainOverrideCursors(), 0);
}
