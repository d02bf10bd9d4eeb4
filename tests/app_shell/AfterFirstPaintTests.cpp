/*
 * Checks that work deferred to a window's first paint runs once, still runs after a timeout if no
 * paint comes, and is dropped when the window is destroyed first.
 */
#include "platform/AfterFirstPaint.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <memory>

using platform::AfterFirstPaint;

TEST(AfterFirstPaint, RunsOnceAfterTheWindowHasPaintedAndNeverForAWindowGone) {
    QWidget window;
    window.resize(200, 120);
    int runs = 0;
    bool shownWhenRun = false;
    AfterFirstPaint::run(&window, [&] {
        ++runs;
        shownWhenRun = window.isVisible();
    });
    QApplication::processEvents();
    EXPECT_EQ(runs, 0);  // nothing painted yet
    window.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return runs == 1; }));
    EXPECT_TRUE(shownWhenRun);
    window.update();
    // Gives the repaint time to happen; a second paint must not repeat the work.
    ASSERT_TRUE(testsupport::runTimersDueWithin(50));
    EXPECT_EQ(runs, 1);

    // A window that never paints still gets the work after the fallback; one that goes first never.
    QWidget hidden;
    int late = 0;
    AfterFirstPaint::run(
        &hidden, [&] { ++late; }, 20);
    ASSERT_TRUE(testsupport::waitUntil([&] { return late == 1; }));
    int dropped = 0;
    auto gone = std::make_unique<QWidget>();
    AfterFirstPaint::run(
        gone.get(), [&] { ++dropped; }, 10);
    // Destroyed while the 10 ms fallback is still pending; waiting five times as long shows that
    // it does not fire.
    gone.reset();
    ASSERT_TRUE(testsupport::runTimersDueWithin(5 * 10));
    EXPECT_EQ(dropped, 0);
}
