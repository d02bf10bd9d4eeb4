/*
 * Tests start-up at two levels. The StartupTest cases build the application inside the test
 * process through ShellFixture and look straight at its models, stores and settings. The
 * StartupProcess cases run the built program in a temporary home and judge it from outside, by its
 * exit status, its output and the files it writes. Where such a case needs the program to be up,
 * it polls the settings file for the entry written when the window is first sized.
 */
#include "DodozadAre/Tokens.h"
#include "VaultKit/VaultModel.h"
#include "VaultKitEditor/MarkdownEditor.h"
#include "app/shell/ContentView.h"
#include "app/shell/TovramereStudyApp.h"
#include "app_shell/ShellFixture.h"
#include "desk/AppRouter.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/SessionModel.h"
#include "desk/StoreRegistry.h"
#include "layout_model/SeedLayouts.h"
#include "platform/Settings.h"
#include "platform/Updater.h"

#include <sys/types.h>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThreadPool>
#include <atomic>
#include <csignal>
#include <cstdio>

using app::ContentView;
using app::TovramereStudyApp;

namespace {

QString appBinary() {
    // The environment variable wins, and the build folder compiled into the test is the fallback.
    return qEnvironmentVariable("TOVRAMERE_BINARY_DIR", TOVRAMERE_BUILD_DIR) + "/tovramere-study";
}

// The built application in a temporary home, offscreen, on the given resource folder.
QProcessEnvironment appEnvironment(const QString& home, const QString& resources) {
    QProcessEnvironment env = testsupport::appEnvironment(home, resources);
    // Set last so that it replaces any platform named in the base environment; no display is
    // needed.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

}  // namespace

using StartupTest = ShellFixture;

TEST_F(StartupTest, RunsItsStepsInOrder) {
    // Atomic because the migration may run on a pool thread. The probe's flag is a plain bool, as
    // it is read right after start() without waiting for the pool.
    std::atomic<bool> migrated = false;
    bool probed = false;
    TovramereStudyApp::Hooks hooks;
    hooks.commentaryMigration = [&] { migrated = true; };
    hooks.researchProbe = [&](desk::LayoutController*) { probed = true; };
    // The hooks carry no log, so start() adds the one that fills startupLog.
    start({}, hooks);
    const QStringList expected{"updater",       "settings",          "fonts",
                               "editorColors",  "readerModel",       "vaultModel",
                               "storeRegistry", "layoutController",  "sessionModel",
                               "callbacks",     "router.controller", "commentaryMigration",
                               "researchProbe", "router.sessions"};
    // The whole list is compared: a step that is missing, added or swapped fails here.
    EXPECT_EQ(startupLog, expected);
    EXPECT_TRUE(probed);
    // Without this wait the migration might still be queued when its flag is read.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(migrated);
    EXPECT_TRUE(study->updater().isStarted());
    EXPECT_EQ(study->model().referenceTitle(), "Genesis 1");
    // The note editor draws in the reading style's accent and paper, in both appearances.
    EXPECT_EQ(VaultKit::MarkdownEditor::accentColor(false),
              DodozadAre::Tokens::accent().resolve(DodozadAre::Appearance::light));
    EXPECT_EQ(VaultKit::MarkdownEditor::accentColor(true),
              DodozadAre::Tokens::accent().resolve(DodozadAre::Appearance::dark));
    EXPECT_EQ(VaultKit::MarkdownEditor::backgroundColor(true),
              DodozadAre::Tokens::paper().resolve(DodozadAre::Appearance::dark));
}

TEST_F(StartupTest, WiresTheModelsThroughWeakLinks) {
    start();
    desk::LayoutController* controller = study->controller();
    desk::SessionModel* sessions = study->sessions();
    ASSERT_TRUE(controller && sessions);
    EXPECT_EQ(desk::AppRouter::shared().controller, controller);
    EXPECT_EQ(desk::AppRouter::shared().sessions, sessions);
    EXPECT_EQ(sessions->currentLayoutJSON(), controller->layoutJSON());
    // A note link opens a note of the vault.
    QTemporaryDir vaultFolder;
    QDir().mkpath(vaultFolder.path() + "/Studies");
    QFile note(vaultFolder.path() + "/Studies/Romans 1 Study.md");
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("# Romans 1\n");
    // Closed before the vault opens, so that the buffered text is on disk when the folder is read.
    note.close();
    study->vault()->openVault(vaultFolder.path());
    // The link's path is percent-encoded: Romans%201%20Study.md must arrive as "Romans 1
    // Study.md", relative to the vault.
    desk::AppRouter::shared().handleURL("tovramere://note?p=Studies/Romans%201%20Study.md");
    EXPECT_EQ(controller->lastNoteRelPath(), "Studies/Romans 1 Study.md");
    EXPECT_TRUE(controller->opener().isNoteOpen("Studies/Romans 1 Study.md"));
    // The session starts while the reader is still at Genesis 1, which is why that chapter comes
    // first in the visited list although nothing navigates to it.
    ASSERT_EQ(sessions->start(), desk::SessionModel::StartOutcome::started);
    controller->navigator().navigate(45, 1, 17, true);
    // The chapter the session started on counts as visited.
    EXPECT_EQ(sessions->visited(), (QStringList{"Genesis 1", "Romans 1"}));
    // A stored layout comes back through the controller.
    sessions->applyLayout(layout_model::SeedLayouts::researchDesk("43003016"));
    // The fixture starts with Genesis 1, so both checks depend on the layout having been applied:
    // it has several panes, and its verse 43003016 is book 43, chapter 3, verse 16.
    EXPECT_GT(controller->layout().panes().size(), 1);
    EXPECT_EQ(controller->reader().referenceTitle(), "John 3");
    // Ending the session writes its entry into the vault's study log.
    sessions->end("Read slowly");
    const QString logFolder = vaultFolder.path() + "/Tovramere Study/Study Log";
    // The entry may be written after end() returns, so the folder is polled. A folder that does
    // not exist yet lists as empty and the wait goes on.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !QDir(logFolder).entryList({"*.md"}).isEmpty(); }));
    QFile log(QDir(logFolder).filePath(QDir(logFolder).entryList({"*.md"}).first()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Read slowly"));

    // The router holds nothing once the models are gone.
    study.reset();
    // The local controller and sessions pointers dangle from here on; only the router's own links
    // may be looked at.
    EXPECT_EQ(desk::AppRouter::shared().controller, nullptr);
    EXPECT_EQ(desk::AppRouter::shared().sessions, nullptr);
}

TEST_F(StartupTest, DeclaresTheInterfaceSettingsWithoutWritingThem) {
    start();
    auto& settings = platform::Settings::standard();
    // Each fallback is the opposite of the expected value, so the answer can only come from the
    // declared default: asked with true, showNotes must still say false.
    EXPECT_FALSE(settings.boolValue("showNotes", true));
    EXPECT_TRUE(settings.boolValue("showRedLetter", false));
    EXPECT_EQ(settings.stringValue("readingFont"), "Georgia");
    EXPECT_EQ(settings.stringValue("uiTextScale"), "standard");
    // A declared default answers reads but does not count as a stored key.
    for (const char* key : {"showNotes", "showRedLetter", "readingFont", "uiTextScale"})
        EXPECT_FALSE(settings.contains(key)) << key;
}

TEST_F(StartupTest, UITestSkipsTheUserDatabasesAndTheLayoutRestore) {
    // A saved research desk (several panes) beside the single reading pane of the seed desk.
    const auto saved =
        desk::DeskPersistence::encodeLayout(layout_model::SeedLayouts::researchDesk("1001001"));
    ASSERT_TRUE(saved.has_value());
    // The layout has to be on disk before start(), which is when it would be restored.
    QDir().mkpath(home.supportDir());
    QFile file(home.supportDir() + "/layout.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*saved);
    file.close();
    const qsizetype savedPanes = layout_model::SeedLayouts::researchDesk("1001001").panes().size();
    // With a single saved pane, a restored desk could not be told from the seed desk below.
    ASSERT_GT(savedPanes, 1);

    start({"-uitest"});
    ASSERT_NE(study->controller(), nullptr);
    EXPECT_EQ(study->sessions()->store(), nullptr);
    EXPECT_EQ(study->controller()->layout().panes().size(), 1);
    EXPECT_EQ(study->stores().sessions(), nullptr);
    EXPECT_EQ(study->stores().vocab(), nullptr);
    // The commentary comes from the resource folder, not from the reader's own data, so it is open
    // in this mode too.
    EXPECT_NE(study->stores().commentary(), nullptr);
    EXPECT_FALSE(QFile::exists(home.supportDir() + "/sessions.sqlite"));
    EXPECT_FALSE(QFile::exists(home.supportDir() + "/vocab.sqlite"));
    // Settings changed in the run stay with it: the settings file is not written.
    const auto settingsFileText = [&] {
        QFile settingsFile(home.settingsFile());
        // A file that cannot be opened reads as empty text, so a settings file that is absent both
        // before and after also counts as unchanged.
        return settingsFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(settingsFile.readAll()) : QString();
    };
    const QString before = settingsFileText();
    study->controller()->adjustBodySize(2);
    // Shows that the change did reach the settings in memory; otherwise an unchanged file would
    // prove nothing.
    EXPECT_TRUE(platform::Settings::standard().contains("bodySize"));
    // Any write still held back would happen now, before the file is compared.
    platform::Settings::standard().flush();
    EXPECT_EQ(settingsFileText(), before);
    study.reset();

    // The same home without the flag: the saved panes return and the session database is created.
    // This shows that the layout file was readable all along and that the flag alone held it back.
    start();
    EXPECT_EQ(study->controller()->layout().panes().size(), savedPanes);
    EXPECT_NE(study->stores().sessions(), nullptr);
    EXPECT_TRUE(QFile::exists(home.supportDir() + "/sessions.sqlite"));
}

TEST(StartupProcess, MissingScriptureDatabaseEndsTheProcessWithTheMessage) {
    QTemporaryDir home, emptyResources;
    // The book table is supplied so that the scripture database is the only thing to fail on; a
    // missing table ends the launch with a different message.
    QFile::copy(testsupport::resourcesDir() + "/books.json", emptyResources.path() + "/books.json");
    QProcess process;
    process.setProcessEnvironment(appEnvironment(home.path(), emptyResources.path()));
    process.start(appBinary(), {"-uitest"});
    ASSERT_TRUE(process.waitForStarted(30000)) << qPrintable(appBinary());
    ASSERT_TRUE(process.waitForFinished(60000));
    // NormalExit rules out a crash, and the nonzero code below rules out success: the program has
    // to notice the problem and exit by itself.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(
        QString::fromUtf8(process.readAllStandardError()).contains(desk::ScriptureUnavailable::message()));
}

TEST(StartupProcess, OpensItsWindowAndStaysUp) {
    QTemporaryDir home, resources;
    // Only the scripture database and the book table are supplied: the window must come up without
    // the other corpus stores.
    testsupport::buildDatabase(resources.path() + "/kjv_core.sqlite", "kjv_core.sql");
    QFile::copy(testsupport::resourcesDir() + "/books.json", resources.path() + "/books.json");
    QProcess process;
    process.setProcessEnvironment(appEnvironment(home.path(), resources.path()));
    process.start(appBinary(), {});
    ASSERT_TRUE(process.waitForStarted(30000));
    // The window's first-launch sizing is the last start-up write: once it is there the window is up.
    const QString settingsFile = home.path() + "/config/TovramereStudy/settings.json";
    const bool sized = testsupport::waitUntil(
        [&] {
            // Opened afresh on each poll. While the file does not exist, open() fails and the wait
            // simply continues.
            QFile file(settingsFile);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("window.sizedOnFirstLaunch");
        },
        30000);
    EXPECT_TRUE(sized) << process.readAllStandardError().constData();
    EXPECT_EQ(process.state(), QProcess::Running);
    // This test ends at the running window, so the process is killed outright and its exit status
    // is not examined.
    process.kill();
    process.waitForFinished(10000);
}

TEST(StartupProcess, HelpAndVersionPrintAndExitWithoutAWindow) {
    // The resource folder stays empty: both options must answer without the scripture database or
    // the book table, whose absence ends an ordinary launch.
    QTemporaryDir home, emptyResources;
    struct Case {
        QString argument;
        QString starts;
    };
    for (const Case& c : {Case{"--help", "usage: tovramere-study"}, Case{"--version", "Tovramere Study "}}) {
        QProcess process;
        process.setProcessEnvironment(appEnvironment(home.path(), emptyResources.path()));
        process.start(appBinary(), {c.argument});
        ASSERT_TRUE(process.waitForFinished(30000)) << qPrintable(c.argument);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << qPrintable(c.argument);
        // Only the beginning is compared, so the version number and the rest of the usage text can
        // change freely.
        EXPECT_TRUE(QString::fromUtf8(process.readAllStandardOutput()).startsWith(c.starts))
            << qPrintable(c.argument);
    }
}

// The book table ships with the application: without it, or broken, the launch ends at once with
// the right word and status 1 (not an abort at the first reference).
TEST(StartupProcess, AMissingOrMalformedBookTableEndsTheLaunchWithItsMessage) {
    // The second case is valid JSON whose num is a string instead of a number, and the third is
    // cut off in the middle of the array. Both must give the same message.
    const struct {
        const char* name;
        const char* contents;  // nullptr: no file
        const char* message;
    } cases[] = {
        {"missing", nullptr, "books.json missing"},
        {"malformed", "{\"books\": [{\"num\": \"one\"}]}", "books.json malformed"},
        {"not JSON", "{\"books\": [", "books.json malformed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home, resources;
        testsupport::buildDatabase(resources.path() + "/kjv_core.sqlite", "kjv_core.sql");
        // The file object closes at the end of this block, so the text is on disk before the
        // process starts.
        if (c.contents) {
            QFile file(resources.path() + "/books.json");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.contents);
        }
        QProcess process;
        process.setProcessEnvironment(appEnvironment(home.path(), resources.path()));
        process.start(appBinary(), {"-uitest"});
        ASSERT_TRUE(process.waitForStarted(30000));
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);  // no abort, no core
        EXPECT_EQ(process.exitCode(), 1);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_TRUE(err.contains(c.message)) << qPrintable(err);
    }
}

// Desktop sessions end applications with SIGTERM at logout: the app quits through its normal path,
// so the desk change still waiting for its debounce is written, and the status is 0.
TEST(StartupProcess, SigtermFlushesThePendingDeskAndExitsCleanly) {
    QTemporaryDir home, resources;
    testsupport::buildDatabase(resources.path() + "/kjv_core.sqlite", "kjv_core.sql");
    QFile::copy(testsupport::resourcesDir() + "/books.json", resources.path() + "/books.json");
    // Both launches get this environment and so share one home, where the second can reach the
    // first.
    const QProcessEnvironment env = appEnvironment(home.path(), resources.path());
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(appBinary(), {});
    ASSERT_TRUE(process.waitForStarted(30000));
    const QString settingsFile = home.path() + "/config/TovramereStudy/settings.json";
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            QFile file(settingsFile);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("window.sizedOnFirstLaunch");
        },
        30000))
        << process.readAllStandardError().constData();

    // A second launch moves the desk to John 3:16: the change waits 1 s for its save.
    QProcess link;
    link.setProcessEnvironment(env);
    link.start(appBinary(), {"tovramere://verse/43003016"});
    ASSERT_TRUE(testsupport::waitUntil([&] { return link.state() == QProcess::NotRunning; }, 30000));
    // The second launch must end by itself with status 0, leaving the first as the process whose
    // desk is saved.
    ASSERT_EQ(link.exitCode(), 0);
    const QString layoutFile = home.path() + "/data/TovramereStudy/layout.json";
    // Noted before the signal goes out. If the file exists already, finding the verse in it does
    // not show that quitting wrote it; since this depends on timing, the test prints a note at the
    // end instead of failing.
    const bool savedAlready = QFile::exists(layoutFile);
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(30000));
    // A process that SIGTERM kills by default is reported as CrashExit, so NormalExit shows that
    // the signal was handled.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    QFile file(layoutFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The id of the linked verse, John 3:16, proves that the moved desk was saved and not the one
    // from start-up.
    EXPECT_TRUE(file.readAll().contains("43003016"));
    if (savedAlready) std::fprintf(stderr, "note: the debounced save ran before SIGTERM arrived\n");
}
