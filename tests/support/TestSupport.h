#pragma once
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <functional>

class QProcess;

namespace testsupport {

// The folder of SQL and JSON fixtures (tests/fixtures).
QString fixturesDir();
// The build's resource folder (built databases, Chapters/, books.json).
QString resourcesDir();
// A folder under the build tree for artifacts tests keep (screenshots, rendered images).
QString artifactsDir();

// Builds an SQLite database at `dbPath` by running the fixture script `sqlFile` (relative to
// fixturesDir(), or absolute). Throws std::runtime_error on failure.
void buildDatabase(const QString& dbPath, const QString& sqlFile);
// Runs literal SQL against a database file (creating it).
void runSQL(const QString& dbPath, const QString& sql);
QString readFixture(const QString& name);

// Installs the canon of tests/fixtures/canon.sql (all 66 books) as the shared canon, as the
// application installs the one it reads at start-up. Both test mains call it.
void installFixtureCanon();

// Processes events until `predicate` holds or `timeoutMs` passes; returns the predicate's last value.
bool waitUntil(const std::function<bool()>& predicate, int timeoutMs = 5000);

// Processes events until a timer of `ms` started now has fired, for the checks that something did
// not happen. Timers run in the order they fall due, so every timer (and what it posted) due before
// this one has run by then, however late a loaded machine runs them; a fixed wait gives no such
// order. `ms` is longer than the interval of whatever must not have happened.
bool runTimersDueWithin(int ms);

// Starts an X server of its own in `server`: Xvfb with one screen of `screen` ("1440x900x24") on a
// display number no other server uses. Answers the display (":N"), empty when none started.
QString startXvfb(QProcess& server, const QString& screen);

// The environment of the built application run as a process in the temporary home `home` on the
// resource folder `resources`: its settings, data, one-instance socket and temporary folder all
// inside `home`, so an instance running elsewhere never answers for it. The window system is the
// caller's choice.
QProcessEnvironment appEnvironment(const QString& home, const QString& resources);

// A temporary application home: application support, settings file and resources overrides pointed
// inside it for the life of the object.
class TempHome {
public:
    TempHome();
    ~TempHome();
    QString path() const { return dir_.path(); }
    QString supportDir() const { return dir_.path() + "/support"; }
    QString settingsFile() const { return dir_.path() + "/settings.json"; }

private:
    QTemporaryDir dir_;
};

// True when the built file `path` must exist: the README test command lists in TOVRAMERE_REQUIRE_DATA
// every file its data builders make ("1" requires all). Data tests skip otherwise when a file is missing.
bool dataRequired(const QString& path);

}  // namespace testsupport

// Skips (or fails, when data is required) a data test whose built database is missing.
#define TOVRAMERE_REQUIRE_RESOURCE(path)                                                                  \
    do {                                                                                                  \
        if (!QFileInfo::exists(path)) {                                                                   \
            if (testsupport::dataRequired(path)) FAIL() << "missing built database " << qPrintable(path); \
            GTEST_SKIP() << "not built: " << qPrintable(path);                                            \
        }                                                                                                 \
    } while (0)

#include <ostream>
// Readable QString values in GoogleTest failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[';
    for (const QString& s : l) *os << '"' << s.toStdString() << "\" ";
    *os << ']';
}

#include <gtest/gtest.h>
#include <QList>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

// A store opened once per test suite over a fixture database built from tests/fixtures/<name>.sql.
// Derived suites call openFixture("<name>") from their SetUpTestSuite.
template <typename Store>
struct StoreSuite : ::testing::Test {
    static inline QTemporaryDir* dir = nullptr;
    static inline Store* store = nullptr;
    static void openFixture(const QString& name) {
        dir = new QTemporaryDir;
        const QString path = dir->path() + "/" + name + ".sqlite";
        buildDatabase(path, name + ".sql");
        store = new Store(path);
    }
    static void TearDownTestSuite() {
        delete store;
        store = nullptr;
        delete dir;
        dir = nullptr;
    }
};

// One field of every record, in order: mapped(entries, &Entry::id).
template <typename Record, typename Field>
QList<Field> mapped(const QList<Record>& records, Field Record::*field) {
    QList<Field> out;
    out.reserve(records.size());
    for (const Record& r : records) out.append(r.*field);
    return out;
}

}  // namespace testsupport
