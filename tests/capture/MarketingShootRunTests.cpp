// Whole screenshot runs of the built application on the real databases: each test starts an X
// server of its own (1680×1050, room for the tallest social window) and a scratch home, runs
// tovramere-study with a capture flag and reads what the run left. The images are kept under the
// build's artifacts folder.
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

namespace {

// Runs the application once per test with a capture flag and judges it by its exit code, the "SHOT
// " lines on its standard error and the files it leaves. The fixture supplies the X server and the
// scratch home, and runApp() points the application's settings, data and temporary files into that
// home. The tests then look for the images under temporaryFolder(), copy them to the artifacts and
// compare them with the expected list.
QString appBinary() { return qEnvironmentVariable("TOVRAMERE_BINARY_DIR") + "/tovramere-study"; }

// A file that cannot be opened reads as empty text, so a missing file shows up as a failed
// expectation.
QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

class MarketingShootRun : public ::testing::Test {
protected:
    QTemporaryDir home;
    QString display;
    std::unique_ptr<QProcess> server;

    void SetUp() override {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
        for (const char* name : {"kjv_core", "apparatus", "commentary", "dictionaries", "strongs", "geo"})
            TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/" + name + ".sqlite");
        ASSERT_TRUE(home.isValid());
        server = std::make_unique<QProcess>();
        display = testsupport::startXvfb(*server, "1680x1050x24");
        ASSERT_FALSE(display.isEmpty());
    }

    void TearDown() override {
        if (server && server->state() != QProcess::NotRunning) {
            server->terminate();
            if (!server->waitForFinished(5000)) server->kill();
            server->waitForFinished(5000);
        }
    }

    // The scratch home's private temporary folder, where the run writes.
    QString temporaryFolder() const {
        // Depends on the TMPDIR that runApp() sets; the last part is the effective user id of the
        // test, which the child process shares.
        return home.path() + "/tmp/TovramereStudy-" + QString::number(geteuid());
    }

    // The status stays -1 when the application does not start, runs out of time or crashes, so a
    // check for 0 covers these cases too. The shots keep the order in which they were printed.
    struct Outcome {
        int status = -1;
        QStringList shots;
    };

    Outcome runApp(const QString& flag, const QString& timeScale) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("TOVRAMERE_RESOURCES", testsupport::resourcesDir());
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        env.insert("XDG_DATA_HOME", home.path() + "/data");
        for (const char* folder : {"runtime", "tmp"}) QDir(home.path()).mkpath(folder);
        // The runtime folder is meant to be accessible to its owner alone, so the permissions are
        // narrowed before the application sees it.
        QFile::setPermissions(home.path() + "/runtime",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("XDG_RUNTIME_DIR", home.path() + "/runtime");
        env.insert("TMPDIR", home.path() + "/tmp");
        if (!timeScale.isEmpty()) env.insert("TOVRAMERE_SHOOT_TIME_SCALE", timeScale);
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(appBinary(), {flag});
        Outcome outcome;
        if (!app.waitForStarted(30000)) return outcome;
        // A run has four minutes. One that takes longer is killed, and its outcome carries no
        // shots even if some were taken.
        if (!app.waitForFinished(240000)) {
            app.kill();
            app.waitForFinished();
            return outcome;
        }
        // An exit code means something only after a normal exit; a crash leaves -1 in place.
        if (app.exitStatus() == QProcess::NormalExit) outcome.status = app.exitCode();
        // The prefix is five characters long, so mid(5) leaves the bare path. Other output on this
        // stream is ignored.
        for (const QString& line : QString::fromUtf8(app.readAllStandardError()).split('\n'))
            if (line.startsWith("SHOT ")) outcome.shots.append(line.mid(5));
        return outcome;
    }

    // Copies the run's images to the artifacts folder.
    void keep(const QString& folder, const QString& name) const {
        const QString target = testsupport::artifactsDir() + "/" + name;
        QDir().mkpath(target);
        for (const QString& file : QDir(folder).entryList({"*.png", "*.txt"}, QDir::Files)) {
            // QFile::copy does not overwrite, so an image kept from an earlier run has to go
            // first.
            QFile::remove(target + "/" + file);
            QFile::copy(folder + "/" + file, target + "/" + file);
        }
    }
};

TEST_F(MarketingShootRun, MarketingRunAtFullPacingWritesTheTenImages) {
    const Outcome outcome = runApp("-marketing-shots", {});
    const QString folder = temporaryFolder() + "/marketing-shots";
    // Copied before the first expectation, so the pictures are there to look at when the run
    // fails.
    keep(folder, "marketing-shots");
    EXPECT_EQ(outcome.status, 0);
    QStringList expected;
    // The lists are compared in order, so the run must take each scene dark, then light, before
    // the next: five scenes in two looks, ten paths.
    for (const char* scene : {"reader", "workbench", "atlas", "notes", "workspace"})
        for (const char* look : {"dark", "light"})
            expected.append(folder + QString("/mkt-%1-%2.png").arg(scene, look));
    EXPECT_EQ(outcome.shots, expected);
    // An image that is missing or cannot be read has size 0×0, so this checks that the files exist
    // as well as their dimensions.
    for (const QString& path : expected)
        EXPECT_EQ(QImage(path).size(), QSize(1440, 900)) << path.toStdString();
    EXPECT_EQ(readText(folder + "/beacon-run.txt"),
              QString(R"(args=["%1", "-marketing-shots"])").arg(appBinary()));
    EXPECT_TRUE(readText(folder + "/beacon-task.txt").startsWith("windows=[\""))
        << readText(folder + "/beacon-task.txt").toStdString();
    EXPECT_TRUE(readText(folder + "/beacon-task.txt").endsWith(":true\"]"));
    // The sample vault the notes scene opened.
    EXPECT_TRUE(
        QFile::exists(temporaryFolder() + "/marketing-vault/Tovramere Study/The light of the world.md"));
}

TEST_F(MarketingShootRun, SocialRunAtShortenedPacingWritesItsFiles) {
    const Outcome outcome = runApp("-social-shots", "0.3");
    const QString folder = temporaryFolder() + "/social-shots";
    keep(folder, "social-shots");
    EXPECT_EQ(outcome.status, 0);
    QStringList expected;
    for (const char* scene : {"hero", "dialogue", "languages", "commentary", "atlas", "notes", "panes"})
        for (const char* look : {"dark", "light"})
            expected.append(folder + QString("/mkt-%1-%2.png").arg(scene, look));
    // These three scenes are expected in the dark look only, after the fourteen paired images,
    // which makes seventeen shots.
    for (const char* scene : {"peek", "crossrefs", "topics"})
        expected.append(folder + QString("/mkt-%1-dark.png").arg(scene));
    EXPECT_EQ(outcome.shots, expected);
    EXPECT_EQ(QImage(folder + "/mkt-hero-dark.png").size(), QSize(1440, 647));
    EXPECT_EQ(QImage(folder + "/mkt-notes-light.png").size(), QSize(1440, 621));
    // The pop0 files are not among the expected "SHOT " lines, so they are checked on disk: an
    // image that loads and a text with at least one comma.
    for (const char* scene : {"peek", "crossrefs", "topics"}) {
        EXPECT_FALSE(QImage(folder + QString("/mkt-%1-pop0.png").arg(scene)).isNull()) << scene;
        EXPECT_TRUE(readText(folder + QString("/mkt-%1-pop0.txt").arg(scene)).contains(',')) << scene;
    }
    EXPECT_TRUE(QFile::exists(folder + "/beacon-run.txt"));
    EXPECT_TRUE(QFile::exists(folder + "/beacon-task.txt"));
    // The settings outlive the run because its configuration folder lies in the scratch home,
    // which the fixture still holds.
    EXPECT_TRUE(readText(home.path() + "/config/TovramereStudy/settings.json").contains("\"large\""));
}

}  // namespace
