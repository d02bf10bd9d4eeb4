#include "platform/AppearanceFollower.h"
#include "platform/DarkPalette.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QWidget>

namespace {

// Restores the application's palette after each test.
struct AppearanceFollowerTest : ::testing::Test {
    QPalette original = QApplication::palette();
    void TearDown() override {
        QApplication::setPalette(original);
        QCoreApplication::processEvents();
    }
};

// A window that re-tints its own palette from the application's, as the main window does, in an
// application event filter of its own.
struct TintingWindow : QWidget {
    TintingWindow() {
        retint();
        qApp->installEventFilter(this);
    }
    void retint() {
        QPalette tinted = QApplication::palette();
        tinted.setColor(QPalette::Highlight,
                        tinted.color(QPalette::Window).lightness() < 128 ? Qt::yellow : Qt::blue);
        setPalette(tinted);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) retint();
        return QWidget::eventFilter(watched, event);
    }
};

}  // namespace

TEST_F(AppearanceFollowerTest, CallsOnceAfterABurstOfChangesWithThePaletteSettled) {
    TintingWindow window;
    auto* view = new QWidget(&window);
    QList<QColor> seenHighlights;
    platform::AppearanceFollower::follow(
        view, [&] { seenHighlights.append(view->palette().color(QPalette::Highlight)); });

    // Set the same palette again: no change, no call.
    QApplication::setPalette(QApplication::palette());
    QCoreApplication::processEvents();
    EXPECT_TRUE(seenHighlights.isEmpty());

    // Not inside the change: the window, whose handler runs after ours, has re-tinted by the call.
    QApplication::setPalette(platform::darkPalette());
    EXPECT_TRUE(platform::AppearanceFollower::isPending());
    EXPECT_TRUE(seenHighlights.isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(seenHighlights.size(), 1);
    EXPECT_EQ(seenHighlights[0], QColor(Qt::yellow));

    // Dark, light and dark again before the loop runs: one call, in the last appearance.
    QApplication::setPalette(QApplication::style()->standardPalette());
    QApplication::setPalette(platform::darkPalette());
    QApplication::setPalette(QApplication::style()->standardPalette());
    QCoreApplication::processEvents();
    ASSERT_EQ(seenHighlights.size(), 2);
    EXPECT_EQ(seenHighlights[1], QColor(Qt::blue));

    // flush() runs a pending round at once, and only once.
    QApplication::setPalette(platform::darkPalette());
    platform::AppearanceFollower::flush();
    QCoreApplication::processEvents();
    EXPECT_EQ(seenHighlights.size(), 3);
}

TEST_F(AppearanceFollowerTest, PalettesSetByTheFunctionStartNoFurtherCall) {
    QWidget view;
    int calls = 0;
    platform::AppearanceFollower::follow(&view, [&] {
        ++calls;
        // The view's own palette (which sends it a palette change) and the application's.
        QPalette own = view.palette();
        own.setColor(QPalette::Base, QApplication::palette().color(QPalette::Window));
        view.setPalette(own);
        QPalette app = QApplication::palette();
        app.setColor(QPalette::ToolTipBase, calls % 2 ? Qt::red : Qt::green);
        QApplication::setPalette(app);
    });
    QApplication::setPalette(platform::darkPalette());
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(view.palette().color(QPalette::Base), platform::darkPalette().color(QPalette::Window));
}

// Qt freezes the palette of a widget with a style sheet, and of what it holds, when it is polished.
TEST_F(AppearanceFollowerTest, WidgetsUnderAStyleSheetTakeTheNewPalette) {
    QWidget window;
    auto* sheeted = new QWidget(&window);
    sheeted->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* inside = new QWidget(sheeted);
    // Styled widgets follow once any follower exists.
    platform::AppearanceFollower::follow(&window, [] {});
    window.show();
    QApplication::setPalette(platform::darkPalette());
    QCoreApplication::processEvents();
    EXPECT_EQ(inside->palette().color(QPalette::WindowText),
              platform::darkPalette().color(QPalette::WindowText));
    QApplication::setPalette(original);
    QCoreApplication::processEvents();
    EXPECT_EQ(inside->palette().color(QPalette::WindowText), original.color(QPalette::WindowText));
    EXPECT_EQ(sheeted->styleSheet(), QStringLiteral("QScrollArea { background: transparent; }"));
}

// Made in order: an outer view's follower runs before those of the views it made after it.
TEST_F(AppearanceFollowerTest, FollowersRunInTheOrderTheyWereMade) {
    QWidget outer;
    QStringList order;
    platform::AppearanceFollower::follow(&outer, [&] { order << "outer"; });
    auto* inner = new QWidget(&outer);
    platform::AppearanceFollower::follow(inner, [&] { order << "inner"; });
    QApplication::setPalette(platform::darkPalette());
    QCoreApplication::processEvents();
    EXPECT_EQ(order, QStringList({"outer", "inner"}));
}

TEST_F(AppearanceFollowerTest, OwnerGoneBeforeThePendingCallMeansNoCall) {
    int calls = 0;
    auto* view = new QWidget;
    QPointer<platform::AppearanceFollower> follower =
        platform::AppearanceFollower::follow(view, [&] { ++calls; });
    QApplication::setPalette(platform::darkPalette());
    delete view;
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(follower.isNull());
    // And later changes reach no stale filter.
    QApplication::setPalette(QApplication::style()->standardPalette());
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}
