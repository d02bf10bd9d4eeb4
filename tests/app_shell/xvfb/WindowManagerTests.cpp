// The built application under a real window manager: each test starts its own X server (Xvfb,
// 1440×900) with openbox on it and runs tovramere-study there as a reader would, reading the
// window's frame, state and activation from the X server itself (xwininfo, xprop, xdotool).
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace {

// Checks where the window lands, whether its place survives a relaunch and whether a second
// process can raise it. The fixture brings up the X server, then the window manager, and each test
// launches the application as a child process. What the tests know comes from the text the X tools
// print, the settings file and the child's own output, so most states are polled until they
// appear. One environment gives the child processes the same display and scratch home, through
// which a relaunch finds the settings left by the run before it.
QString appBinary() {
    return qEnvironmentVariable("TOVRAMERE_BINARY_DIR", TOVRAMERE_BUILD_DIR) + "/tovramere-study";
}

class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here leaves SetUp at once and the test body does not run, but TearDown still
        // does.
        for (const char* tool : {"Xvfb", "openbox", "xprop", "xwininfo", "xdotool"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh)";
        resources = testsupport::resourcesDir();
        TOVRAMERE_REQUIRE_RESOURCE(resources + "/kjv_core.sqlite");
        ASSERT_TRUE(home.isValid());
        startDisplay();
    }

    void TearDown() override {
        // Clients end before the display they are drawn on. A pointer is null when SetUp stopped
        // before creating that process or the test never launched the application.
        for (QProcess* process : {app.get(), windowManager.get(), server.get()}) {
            if (!process || process->state() == QProcess::NotRunning) continue;
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    // A display number no other server uses, then the server and the window manager on it.
    void startDisplay() {
        server = std::make_unique<QProcess>();
        display = testsupport::startXvfb(*server, "1440x900x24");
        ASSERT_FALSE(display.isEmpty());
        windowManager = std::make_unique<QProcess>();
        // The environment carries the display name, so the server must have answered with one
        // before this line.
        windowManager->setProcessEnvironment(environment());
        windowManager->start("openbox", {"--sm-disable"});
        ASSERT_TRUE(windowManager->waitForStarted(10000));
        // A started process is not yet a working window manager. The root window gets this
        // property when one takes over, and only then does xprop print a window id for it.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                return x("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
            },
            15000))
            << "openbox did not start";
    }

    // The display is set on top of the base environment, so child processes use this test's server
    // even if the test itself runs on another.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = testsupport::appEnvironment(home.path(), resources);
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        return env;
    }

    // Runs an X tool on the test's display and answers its output.
    QString x(const QString& tool, const QStringList& arguments) const {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(tool, arguments);
        // A tool that hangs is killed and yields an empty string. The callers' patterns do not
        // match that, so a poll simply tries again.
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QString settingsPath() const { return home.path() + "/config/TovramereStudy/settings.json"; }
    // A file that is absent or not yet valid JSON gives an empty object, so a test may poll for a
    // key before the application has written it.
    QJsonObject settings() const {
        QFile file(settingsPath());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    // Replaces the whole file, so keys missing from the object are gone. The tests call it only
    // while no application is running.
    void writeSettings(const QJsonObject& object) const {
        QDir().mkpath(QFileInfo(settingsPath()).path());
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(object).toJson());
    }

    // Starts the application and answers its visible study window.
    QString launch() {
        // Assigning a new process destroys the previous one, so a test that launches twice calls
        // quit() in between.
        app = std::make_unique<QProcess>();
        app->setProcessEnvironment(environment());
        app->start(appBinary(), {});
        EXPECT_TRUE(app->waitForStarted(30000));
        QString window;
        testsupport::waitUntil(
            [&] {
                // The tool prints one decimal window id per line and the first is taken. With no
                // line, value(0) is an empty string, which keeps the poll going and, after a
                // minute, is what the caller receives.
                window = x("xdotool", {"search", "--onlyvisible", "--pid", QString::number(app->processId())})
                             .split('\n', Qt::SkipEmptyParts)
                             .value(0);
                return !window.isEmpty();
            },
            60000);
        return window;
    }
    void quit() {
        app->terminate();
        // The application gets ten seconds to end by itself before it is killed; the last wait
        // makes sure it is gone before the next launch.
        if (!app->waitForFinished(10000)) app->kill();
        app->waitForFinished();
    }

    // The window's outer frame: its client area in root coordinates grown by the frame extents the
    // window manager set.
    std::optional<QRect> frameOf(const QString& window) const {
        const QString info = x("xwininfo", {"-id", window});
        // The sign is allowed because a window may start left of or above the screen. Matching is
        // case-sensitive, so "Width" does not pick up the "Border width" line.
        auto number = [&](const QString& label) {
            const auto m = QRegularExpression(label + R"(:\s+(-?\d+))").match(info);
            return m.hasMatch() ? std::optional<int>(m.captured(1).toInt()) : std::nullopt;
        };
        const auto left = number("Absolute upper-left X"), top = number("Absolute upper-left Y");
        const auto width = number("Width"), height = number("Height");
        const auto extents = QRegularExpression(R"(= (\d+), (\d+), (\d+), (\d+))")
                                 .match(x("xprop", {"-id", window, "_NET_FRAME_EXTENTS"}));
        // Until the window manager has set the extents there is no frame to report, and the
        // callers poll on.
        if (!left || !top || !width || !height || !extents.hasMatch()) return std::nullopt;
        // The property lists left, right, top, bottom. With extents 1, 1, 24, 1, a client area of
        // 1098×675 at 151,124 gives a frame of 1100×700 at 150,100.
        const int l = extents.captured(1).toInt(), r = extents.captured(2).toInt();
        const int t = extents.captured(3).toInt(), b = extents.captured(4).toInt();
        return QRect(*left - l, *top - t, *width + l + r, *height + t + b);
    }
    // Waits until the frame stops changing (the window manager and the placement are done).
    std::optional<QRect> settledFrame(const QString& window) const {
        std::optional<QRect> last;
        int same = 0;
        testsupport::waitUntil(
            [&] {
                const auto now = frameOf(window);
                // Four repeats in a row, that is five equal readings, count as settled; a change
                // or a missing frame starts again from zero. After 20 seconds the last reading is
                // returned as it is, possibly empty.
                same = (now && now == last) ? same + 1 : 0;
                last = now;
                return same >= 4;
            },
            20000);
        return last;
    }
    bool isHidden(const QString& window) const {
        return x("xprop", {"-id", window, "_NET_WM_STATE"}).contains("_NET_WM_STATE_HIDDEN");
    }
    QString activeWindow() const {
        // xprop prints the id in hexadecimal and xdotool in decimal, so it is converted to compare
        // with what launch() returned: 0x1400007 becomes 20971527.
        const auto m = QRegularExpression(R"(window id # (0x[0-9a-f]+))")
                           .match(x("xprop", {"-root", "_NET_ACTIVE_WINDOW"}));
        return m.hasMatch() ? QString::number(m.captured(1).toULongLong(nullptr, 16)) : QString();
    }

    QTemporaryDir home;
    QString resources;
    QString display;
    // Members are destroyed in reverse order: the application, the window manager, the server, and
    // the scratch home only after them.
    std::unique_ptr<QProcess> server, windowManager, app;
};

// Has to match the size startDisplay() asks of Xvfb.
const QRect screen(0, 0, 1440, 900);

}  // namespace

TEST_F(WindowManagerTest, TheSecondLaunchFramesTheWindowInsideTheScreenWhereTheFirstLeftIt) {
    const QString first = launch();
    ASSERT_FALSE(first.isEmpty());
    const auto firstFrame = settledFrame(first);
    ASSERT_TRUE(firstFrame);
    EXPECT_TRUE(screen.contains(*firstFrame)) << firstFrame->x() << "," << firstFrame->y() << " "
                                              << firstFrame->width() << "x" << firstFrame->height();
    // The second launch can only restore what is on disk, so the application is not ended before
    // the key is there.
    ASSERT_TRUE(testsupport::waitUntil([&] { return settings().contains("window.geometry"); }, 10000));
    quit();

    const QString second = launch();
    ASSERT_FALSE(second.isEmpty());
    const auto secondFrame = settledFrame(second);
    ASSERT_TRUE(secondFrame);
    EXPECT_TRUE(screen.contains(*secondFrame)) << secondFrame->x() << "," << secondFrame->y() << " "
                                               << secondFrame->width() << "x" << secondFrame->height();
    EXPECT_EQ(*secondFrame, *firstFrame);
}

TEST_F(WindowManagerTest, ASavedFrameComesBackAndAnOffScreenOneIsPulledInside) {
    // The flag marks the first-launch sizing as done, leaving the saved frame to decide. It ends
    // at 1250 across and 800 down, inside 1440×900, so it must come back unchanged.
    writeSettings(
        {{"window.sizedOnFirstLaunch", true},
         {"window.geometry", QJsonObject{{"x", 150}, {"y", 100}, {"width", 1100}, {"height", 700}}}});
    QString window = launch();
    ASSERT_FALSE(window.isEmpty());
    EXPECT_EQ(settledFrame(window), QRect(150, 100, 1100, 700));
    quit();

    // A frame saved on a larger screen comes back inside this one, frame included.
    writeSettings(
        {{"window.sizedOnFirstLaunch", true},
         {"window.geometry", QJsonObject{{"x", 900}, {"y", 500}, {"width", 1440}, {"height", 900}}}});
    window = launch();
    ASSERT_FALSE(window.isEmpty());
    // A loaded machine's window manager may frame the window late, and the window is pulled inside
    // only then: wait for the frame rather than for a pause in its changes.
    testsupport::waitUntil([&] { return frameOf(window) == screen; }, 15000);
    const auto frame = settledFrame(window);
    ASSERT_TRUE(frame);
    // The saved frame would reach from 900 to 2340 across and from 500 to 1400 down. It is as
    // large as the screen, so the only place that holds it whole is 0,0.
    EXPECT_EQ(*frame, screen);
}

TEST_F(WindowManagerTest, AForwardedRequestRaisesAMinimisedWindow) {
    writeSettings(
        {{"window.sizedOnFirstLaunch", true},
         {"window.geometry", QJsonObject{{"x", 150}, {"y", 100}, {"width", 1100}, {"height", 700}}}});
    const QString window = launch();
    ASSERT_FALSE(window.isEmpty());
    settledFrame(window);
    x("xdotool", {"windowminimize", window});
    ASSERT_TRUE(testsupport::waitUntil([&] { return isHidden(window); }, 10000));

    // Shares the first process's home and display. It is expected to hand the passage over, print
    // the answer and exit, while the first keeps its window.
    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(appBinary(), {"open-passage", "Rom", "1:17"});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(second.readAllStandardOutput()).trimmed(), "Opened Romans 1:17.");

    // Being shown again and being active are separate states that may arrive at different moments,
    // so each has its own wait.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !isHidden(window); }, 10000));
    EXPECT_TRUE(testsupport::waitUntil([&] { return activeWindow() == window; }, 10000))
        << "active: " << activeWindow().toStdString() << " ours: " << window.toStdString();
}
