#include "app/shell/ContentView.h"
#include "app/shell/WindowPlacement.h"
#include "app_shell/ShellFixture.h"
#include "desk/ReaderModel.h"
#include "platform/Settings.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>

using app::ContentView;

namespace {

// These tests need a real X display (the test command runs CTest under xvfb-run); without one the
// suite runs offscreen and skips them.
#define REQUIRE_X11() \
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X display"

struct PlacementTest : ShellFixture {
    QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // X applies geometry asynchronously: wait for it to settle on the expected frame.
    static bool settlesAt(QWidget* window, const QRect& frame) {
        return testsupport::waitUntil([&] { return window->frameGeometry() == frame; }, 10000);
    }
};

}  // namespace

TEST_F(PlacementTest, FirstLaunchSizesTheWindowToTheAvailableAreaInsetBy24) {
    REQUIRE_X11();
    auto& settings = platform::Settings::standard();
    start({"-uitest"});
    ContentView* window = study->openWindow();
    const QRect expected = available().adjusted(24, 24, -24, -24);
    // Shown at that size already, so the desk is laid out once; the sizing follows the first paint.
    EXPECT_EQ(window->geometry(), expected);
    ASSERT_TRUE(testsupport::waitUntil([&] { return settings.boolValue("window.sizedOnFirstLaunch"); }));
    EXPECT_TRUE(settlesAt(window, expected))
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();
}

TEST_F(PlacementTest, SecondLaunchKeepsAUserSizedWindow) {
    REQUIRE_X11();
    platform::Settings::standard().setValue("window.sizedOnFirstLaunch", true);
    start({"-uitest"});
    ContentView* window = study->openWindow();
    const QRect userFrame(100, 80, 800, 600);
    app::WindowPlacement::setFrame(window, userFrame);
    ASSERT_TRUE(settlesAt(window, userFrame));
    // Another window's content being shown runs the placement again; the first keeps its size.
    ContentView* second = study->openWindow();
    ASSERT_TRUE(testsupport::waitUntil([&] { return second->isVisible(); }));
    QTest::qWait(200);
    EXPECT_EQ(window->frameGeometry(), userFrame);
}

TEST_F(PlacementTest, WindowHalfOffScreenIsPulledBack) {
    REQUIRE_X11();
    platform::Settings::standard().setValue("window.sizedOnFirstLaunch", true);
    start({"-uitest"});
    ContentView* window = study->openWindow();
    const QRect area = available();
    const QRect halfOff(area.right() - 400, area.bottom() - 300, 800, 600);
    app::WindowPlacement::setFrame(window, halfOff);
    ASSERT_TRUE(settlesAt(window, halfOff));
    study->openWindow();  // showing a root content keeps every window on screen
    const QRect pulledBack(area.x() + area.width() - 800, area.y() + area.height() - 600, 800, 600);
    EXPECT_TRUE(settlesAt(window, pulledBack))
        << window->frameGeometry().x() << "," << window->frameGeometry().y();
}

// The study window on the built databases, kept as an artifact for review.
TEST(ShellScreenshot, WindowOnTheRealData) {
    REQUIRE_X11();
    const QString resources = testsupport::resourcesDir();
    TOVRAMERE_REQUIRE_RESOURCE(resources + "/kjv_core.sqlite");
    testsupport::TempHome home;
    platform::Resources::setFolderOverride(resources);
    app::TovramereStudyApp study(platform::LaunchFlags({"tovramere-study"}));
    // The paged chapter: the window's title follows the reader moved here, not a column's chapter.
    platform::Settings::standard().setValue("readingFlow", "paged");
    study.model().setBookNum(45);
    study.model().setChapterNum(1);
    ContentView* window = study.openWindow();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return platform::Settings::standard().boolValue("window.sizedOnFirstLaunch"); }));
    QTest::qWait(500);
    // The window's own rendering: windows of tests running beside this one cannot overlap it.
    const QImage shot = window->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(window->windowTitle(), "Romans 1");
    EXPECT_EQ(shot.size(),
              QGuiApplication::primaryScreen()->availableGeometry().adjusted(24, 24, -24, -24).size() *
                  window->devicePixelRatio());
    const QString path = testsupport::artifactsDir() + "/study-window-1440x900.png";
    ASSERT_TRUE(shot.save(path));
    RecordProperty("screenshot", path.toStdString());
    platform::Resources::setFolderOverride({});
}
