/*
 * Runs the built application as real processes and checks how a second launch passes its request
 * to the one already running. Each test first starts the long-lived instance and waits for its
 * "books ready" output, then launches short-lived processes with the same environment, which is
 * how they reach the same socket and data. Results are read in three places: the second process's
 * exit code, its printed answer, and the instance's own output, which the helpers gather in one
 * shared string so that text seen during one wait can still be matched later.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// The application binary run as a user would: a first launch becomes the instance, later launches hand it
// their request over the local socket and exit. Home, XDG folders and the socket's temporary folder all point
// into a fresh directory, so parallel runs never meet.
struct ApplicationRequestsTest : ::testing::Test {
    // Declared before the process, so it is destroyed after it and the folder outlives whatever
    // the instance still has open.
    QTemporaryDir home;
    QProcess instance;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        const QString resources = home.path() + "/resources";
        QDir().mkpath(resources);
        // The fixture scripture with the verse the test opens.
        testsupport::buildDatabase(resources + "/kjv_core.sqlite", "kjv_core.sql");
        testsupport::runSQL(resources + "/kjv_core.sqlite",
                            "INSERT INTO books VALUES (45, 'Romans', 'romans', 16, 'Rom');"
                            "INSERT INTO verses VALUES (45001017, 45, 1, 17, 'For therein is the "
                            "righteousness of God revealed from faith to faith: as it is written, The "
                            "just shall live by faith.');");
        QFile::copy(testsupport::resourcesDir() + "/books.json", resources + "/books.json");
        for (const char* folder : {"config", "data", "cache", "runtime", "tmp"})
            QDir(home.path()).mkpath(folder);
        // The XDG specification wants the runtime folder accessible to its owner alone, and Qt
        // complains about wider permissions.
        QFile::setPermissions(home.path() + "/runtime",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert("HOME", home.path());
        environment.insert("XDG_CONFIG_HOME", home.path() + "/config");
        environment.insert("XDG_DATA_HOME", home.path() + "/data");
        environment.insert("XDG_CACHE_HOME", home.path() + "/cache");
        environment.insert("XDG_RUNTIME_DIR", home.path() + "/runtime");
        environment.insert("TMPDIR", home.path() + "/tmp");
        environment.insert("TOVRAMERE_RESOURCES", resources);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    }

    void TearDown() override {
        // The tests leave the instance running on purpose, so it is ended here, before its home
        // folder is removed.
        if (instance.state() != QProcess::NotRunning) {
            instance.kill();
            instance.waitForFinished(10000);
        }
    }

    static QString binary() {
        // The build folder compiled in is only the fallback. A variable that is set but empty
        // still wins over it.
        return qEnvironmentVariable("TOVRAMERE_BINARY_DIR", TOVRAMERE_BUILD_DIR) + "/tovramere-study";
    }

    // Everything the instance printed so far.
    QString instanceOutput() {
        // Reading drains the process's buffer, so each piece is appended; a search in the latest
        // read alone would miss earlier lines.
        output += QString::fromUtf8(instance.readAllStandardOutput());
        return output;
    }

    void startInstance() {
        instance.setProcessEnvironment(environment);
        instance.start(binary(), {"-uitest"});
        ASSERT_TRUE(instance.waitForStarted(10000)) << qPrintable(instance.errorString());
        ASSERT_TRUE(testsupport::waitUntil([&] { return instanceOutput().contains("books ready"); }, 30000))
            << qPrintable(output) << qPrintable(QString::fromUtf8(instance.readAllStandardError()));
    }

    struct Launch {
        // Stays at -1, with empty output, when the launch had to be killed after the timeout, so
        // it cannot pass for an exit code of 0 or 2.
        int exitCode = -1;
        QString output;
    };
    Launch launch(const QStringList& arguments) {
        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(binary(), arguments);
        // The instance answers from its event loop, so keep it moving while the second one waits.
        const bool finished = testsupport::waitUntil(
            [&] {
                instanceOutput();
                return second.state() == QProcess::NotRunning;
            },
            30000);
        if (!finished) {
            second.kill();
            second.waitForFinished(5000);
            return {};
        }
        // Trimming takes off the closing line break, so tests compare the bare sentence.
        return {second.exitCode(), QString::fromUtf8(second.readAllStandardOutput()).trimmed()};
    }

    QString output;
};

}  // namespace

TEST_F(ApplicationRequestsTest, ASecondLaunchHandsItsLinkToTheRunningInstance) {
    startInstance();
    // The number is book 45, chapter 001, verse 017, the row that SetUp inserted.
    const Launch second = launch({"tovramere://verse/45001017"});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.output, "Opened Romans 1:17.");  // links answer like the verbs
    // The line break in the searched text ends the chapter number, so "Romans 1" cannot match
    // "Romans 10".
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return instanceOutput().contains("position 45001017 Romans 1\n"); }, 30000))
        << qPrintable(output);
    EXPECT_EQ(instance.state(), QProcess::Running);
}

TEST_F(ApplicationRequestsTest, IntentVerbsPrintTheirAnswer) {
    startInstance();
    EXPECT_EQ(launch({"open-passage", "Rom", "1:17"}).output, "Opened Romans 1:17.");
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return instanceOutput().contains("position 45001017"); }, 30000));
    EXPECT_EQ(launch({"open-passage", "xyz"}).output, "Couldn't read “xyz” as a passage.");
    // Under "-uitest" there is no session store.
    EXPECT_EQ(launch({"start-study-session"}).output,
              "Study sessions aren't available, so none was started; the desk is at Romans 1.");

    // An unknown verb fails in the second process with exit code 2 and must not take the instance
    // down.
    const Launch bad = launch({"frobnicate"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(instance.state(), QProcess::Running);
}
