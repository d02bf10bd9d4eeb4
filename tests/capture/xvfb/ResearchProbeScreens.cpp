// The probe modes of the built application, on the real databases, in a temporary home.
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

namespace {

// The environment variable takes precedence over the build folder compiled into the test.
QString appBinary() {
    return qEnvironmentVariable("TOVRAMERE_BINARY_DIR", TOVRAMERE_BUILD_DIR) + "/tovramere-study";
}

// A file that can't be opened gives an empty array, so this can be polled before the file exists.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The application in `home` with the built resources; the system temporary folder is inside it.
struct ProbeProcess {
    // Declared before the process, so it is destroyed after it: the folder is removed only once
    // the process object is gone.
    QTemporaryDir home;
    QProcess process;
    // The folder name ends in the effective user id, so the path has to be put together at run
    // time.
    QString temporaryFolder() const {
        return home.path() + "/runtime/TovramereStudy-" + QString::number(geteuid());
    }
    // With offscreen the application needs no display. Otherwise the variable is removed, because
    // an inherited value would decide the platform instead of the X display.
    explicit ProbeProcess(bool offscreen) {
        QProcessEnvironment env = testsupport::appEnvironment(home.path(), testsupport::resourcesDir());
        if (offscreen)
            env.insert("QT_QPA_PLATFORM", "offscreen");
        else
            env.remove("QT_QPA_PLATFORM");
        process.setProcessEnvironment(env);
    }
    // Runs to the end; false when it did not end in time.
    bool run(const QStringList& arguments) {
        // Up to 30 s to start and 120 s to finish. A crash also counts as finished, so a true
        // result says nothing about success and the tests look at the exit code themselves.
        process.start(appBinary(), arguments);
        return process.waitForStarted(30000) && process.waitForFinished(120000);
    }
};

}  // namespace

TEST(ResearchProbeProcess, ShepherdReportOnStandardOutputAndInBothFiles) {
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/kjv_core.sqlite");
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/commentary.sqlite");
    ProbeProcess app(true);
    const QString report = app.home.path() + "/out/report.txt";
    ASSERT_TRUE(app.run({"-researchProbe", "shepherd", "-researchProbeOut", report}));
    EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.process.exitCode(), 0) << app.process.readAllStandardError().constData();
    const QString out = QString::fromUtf8(app.process.readAllStandardOutput());
    // Standard output ends with a newline that the report files don't have. It is cut off before
    // splitting, which would otherwise give an empty last line, and before comparing with the
    // files.
    ASSERT_TRUE(out.endsWith('\n'));
    const QStringList lines = out.chopped(1).split('\n');
    ASSERT_GE(lines.size(), 10) << out.toStdString();
    EXPECT_TRUE(QRegularExpression("^PROBE \"shepherd\" in \\d+ ms$").match(lines.first()).hasMatch());
    // The word is in the text: verses are found.
    const auto scripture =
        QRegularExpression("^  scripture   (\\d+)  semantic=(absent|loading|on)  (.*)$").match(lines.at(1));
    // The run doesn't wait for the indexes, so the semantic state may be any of the three. Only
    // the verse count is required to be above zero.
    ASSERT_TRUE(scripture.hasMatch()) << lines.at(1).toStdString();
    EXPECT_GT(scripture.captured(1).toInt(), 0);
    EXPECT_TRUE(
        QRegularExpression("\\n  commentary  \\d+  indexed=(true|false)  .*\\n").match(out).hasMatch());
    EXPECT_TRUE(lines.last().startsWith("  notes       "));
    EXPECT_EQ(readFile(report), out.chopped(1).toUtf8());
    EXPECT_EQ(readFile(app.temporaryFolder() + "/report.txt"), out.chopped(1).toUtf8());
}

TEST(ResearchProbeProcess, ResearchShotBesideAVerseWritesTheImage) {
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/kjv_core.sqlite");
    // This run takes a picture of real windows and does not use the offscreen platform.
    if (qEnvironmentVariable("DISPLAY").isEmpty()) GTEST_SKIP() << "needs an X display (xvfb-run)";
    ProbeProcess app(false);
    QDir().mkpath(testsupport::artifactsDir());
    const QString image = testsupport::artifactsDir() + "/research-shot-verse.png";
    // An image left by an earlier run would let the checks below pass without a new one being
    // written.
    QFile::remove(image);
    // An image path together with a query selects the screenshot run.
    ASSERT_TRUE(
        app.run({"-researchProbe", "shepherd", "-researchShot", image, "-researchShotOpen", "verse"}));
    EXPECT_EQ(app.process.exitCode(), 0);
    const QString err = QString::fromUtf8(app.process.readAllStandardError());
    // Two panes now: the research tab's and the one split off beside it for the verse.
    EXPECT_TRUE(
        QRegularExpression("(^|\\n)shot: open verse beside=[0-9A-F]{4} panes=2\\n").match(err).hasMatch())
        << err.toStdString();
    // Verse ids have seven digits for books 1 to 9 and eight from book 10 on.
    EXPECT_TRUE(QRegularExpression("\\nshot: opened verse \\d{7,8}\\n").match(err).hasMatch());
    EXPECT_TRUE(err.contains("capture: windows=1 visible=1\n"));
    EXPECT_TRUE(err.contains("capture: wrote " + image + "\n"));
    const QString copy = app.temporaryFolder() + "/research-shot-verse.png";
    EXPECT_TRUE(err.contains("capture: wrote " + copy + "\n"));
    const QImage picture(image);
    // Checked before the comparison with the copy, since two unreadable files would compare as
    // equal.
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 800);
    EXPECT_GT(picture.height(), 500);
    EXPECT_EQ(readFile(copy), readFile(image));
    // The same lines went to the probe log.
    const QString log = QString::fromUtf8(readFile(app.temporaryFolder() + "/probe-log.txt"));
    EXPECT_TRUE(log.contains("capture: wrote " + image + "\n"));
    // The home is new, so the log starts with the first line of this run.
    EXPECT_TRUE(log.startsWith("shot: open verse beside="));
}

TEST(ResearchProbeProcess, ASecondLaunchSaysTheProbeDidNotRun) {
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/kjv_core.sqlite");
    ProbeProcess first(true);
    // Started without flags it stays open as an ordinary instance. The run helper is not used
    // because it would wait for the end.
    first.process.start(appBinary(), {});
    ASSERT_TRUE(first.process.waitForStarted(30000));
    // The window's first-launch sizing is the last start-up write: once it is there the instance listens.
    const QString settings = first.home.path() + "/config/TovramereStudy/settings.json";
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return readFile(settings).contains("window.sizedOnFirstLaunch"); }, 30000));
    QProcess second;
    // The same environment means the same home, which is how the second launch meets the first
    // instance.
    second.setProcessEnvironment(first.process.processEnvironment());
    second.start(appBinary(), {"-researchProbe", "shepherd"});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("the probe did not run: another instance is running"));
    // The refusal goes to standard error only, so a reader of the report gets no output rather
    // than a partial one.
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    // The first instance would not end by itself. It is stopped and waited for before its home
    // folder is removed.
    first.process.kill();
    first.process.waitForFinished(10000);
}
