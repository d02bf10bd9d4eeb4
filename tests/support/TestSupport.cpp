/*
 * Common ground for the test programs: it locates fixtures and build folders, makes SQLite
 * databases from SQL text, waits for events and prepares isolated surroundings. The folder
 * functions take an environment variable first and fall back to a path compiled in. The database
 * helpers build on each other, from running SQL up to installing the fixture canon for the
 * process. TempHome redirects the application's paths and settings for its lifetime, while
 * appEnvironment does similar work for a child process through variables.
 */
#include "support/TestSupport.h"

#include "corpus/Canon.h"
#include "corpus/SQLiteDB.h"

#include "platform/AppPaths.h"
#include "platform/FileWriteQueue.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <sqlite3.h>
#include <stdexcept>

namespace testsupport {

QString fixturesDir() {
    return qEnvironmentVariable("TOVRAMERE_FIXTURES", TOVRAMERE_SOURCE_DIR "/tests/fixtures");
}
QString resourcesDir() {
    return qEnvironmentVariable("TOVRAMERE_RESOURCES", TOVRAMERE_BUILD_DIR "/resources");
}
QString artifactsDir() {
    const QString dir = qEnvironmentVariable("TOVRAMERE_ARTIFACTS", TOVRAMERE_BUILD_DIR "/artifacts");
    // The folder is created on request, so callers can write into it at once.
    QDir().mkpath(dir);
    return dir;
}

QString readFixture(const QString& name) {
    QFile file(QFileInfo(name).isAbsolute() ? name : fixturesDir() + "/" + name);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("missing fixture " + name.toStdString());
    return QString::fromUtf8(file.readAll());
}

void runSQL(const QString& dbPath, const QString& sql) {
    QDir().mkpath(QFileInfo(dbPath).absolutePath());
    sqlite3* db = nullptr;
    if (sqlite3_open(dbPath.toUtf8().constData(), &db) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed too.
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + dbPath.toStdString());
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // The message is copied before its buffer is freed, because the exception is thrown only after
    // the database is closed.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("fixture SQL failed: " + message);
}

void buildDatabase(const QString& dbPath, const QString& sqlFile) {
    // An old file is removed first; otherwise the SQL would run on top of the tables already in
    // it.
    QFile::remove(dbPath);
    runSQL(dbPath, readFixture(sqlFile));
}

void installFixtureCanon() {
    QTemporaryDir dir;
    const QString path = dir.filePath("canon.sqlite");
    buildDatabase(path, "canon.sql");
    // The database is declared after the temporary folder and so is released before the folder is
    // deleted.
    const auto db = corpus::SQLiteDB::open(path, corpus::SQLiteDB::OpenReadOnly);
    corpus::Canon::install(corpus::Canon::read(*db));
}

bool waitUntil(const std::function<bool()>& predicate, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!predicate()) {
        // The predicate gets one last look after the deadline, since it may have become true since
        // the loop's check.
        if (deadline.hasExpired()) return predicate();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Starts a timer of its own with the given delay and runs events until it fires, so timers already
// due within that time get their turn. The wait allows a minute more than the delay for a busy
// machine, and false means even that ran out.
bool runTimersDueWithin(int ms) {
    bool fired = false;
    QTimer witness;
    witness.setSingleShot(true);
    witness.setTimerType(Qt::PreciseTimer);
    QObject::connect(&witness, &QTimer::timeout, [&fired] { fired = true; });
    witness.start(ms);
    if (!waitUntil([&] { return fired; }, ms + 60'000)) return false;
    // What the timers due before it posted.
    QCoreApplication::processEvents();
    return true;
}

QString startXvfb(QProcess& server, const QString& screen) {
    // The starting number depends on the process, so parallel test programs tend to try different
    // displays: process 1000 starts at 70 + 200 = 270, then tries 277, 284 and so on below 990.
    for (int n = 70 + int(QCoreApplication::applicationPid() % 400); n < 990; n += 7) {
        if (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)) ||
            QFile::exists(QString("/tmp/.X%1-lock").arg(n)))
            continue;
        const QString display = QString(":%1").arg(n);
        server.start("Xvfb", {display, "-screen", "0", screen, "-nolisten", "tcp"});
        if (!server.waitForStarted(10000)) return {};
        // A started process is not yet a usable display; its socket file shows that clients can
        // connect.
        if (waitUntil([&] { return QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)); }, 10000))
            return display;
        // Another server took the number meanwhile: the next one.
        server.kill();
        // The same QProcess is started again for the next number, so the old server must have
        // ended first.
        server.waitForFinished();
    }
    return {};
}

QProcessEnvironment appEnvironment(const QString& home, const QString& resources) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TOVRAMERE_RESOURCES", resources);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_DATA_HOME", home + "/data");
    QDir(home).mkpath("runtime");
    // The XDG rules require a runtime folder that only its owner can access.
    QFile::setPermissions(home + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", home + "/runtime");
    env.insert("TMPDIR", home + "/runtime");
    return env;
}

TempHome::TempHome() {
    platform::AppPaths::setApplicationSupportOverride(supportDir());
    platform::AppPaths::setSettingsFileOverride(settingsFile());
    // The standard settings are reopened on the temporary file, so values from an earlier test do
    // not carry over.
    platform::Settings::resetStandard(settingsFile());
}

TempHome::~TempHome() {
    // Work a test left running (the research model unpacking on the pool, a queued settings write)
    // would otherwise recreate the folder after it is removed: each left 16 MB in /tmp.
    QThreadPool::globalInstance()->clear();
    QThreadPool::globalInstance()->waitForDone(60'000);
    platform::FileWriteQueue::shared().waitForAll();
    platform::AppPaths::setApplicationSupportOverride({});
    platform::AppPaths::setSettingsFileOverride({});
}

// The variable holds either "1", which requires every file, or file names separated by spaces.
// With "a.db b.db" the path /x/b.db is required and /x/c.db is not; unset, it requires none.
bool dataRequired(const QString& path) {
    const QString required = qEnvironmentVariable("TOVRAMERE_REQUIRE_DATA");
    if (required == "1") return true;
    return required.split(' ', Qt::SkipEmptyParts).contains(QFileInfo(path).fileName());
}

}  // namespace testsupport
