/*
 * Runs ModuleManager against real SQLite files in temporary folders. Each test places built-in
 * copies in an overridden resources folder, downloads and packs in a work folder, and external
 * copies under the temporary home's Modules folder, where an external copy is preferred over a
 * built-in one. Installs, merges and removals then run on those files, and the results are read
 * back through fresh connections or compared byte for byte. The resources override is shared by
 * the whole process, so it is set before each test and cleared after it. Failure cases check what
 * stays behind as closely as the error itself.
 */
#include "corpus/SQLiteDB.h"
#include "desk/ModuleManager.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using desk::ModuleManager;

namespace {

// A file that cannot be opened reads as empty, so a comparison with bytes taken earlier from a
// filled file also catches a copy that has vanished.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncation keeps no tail of a longer earlier file, and the file is flushed and closed when the
// helper returns, so callers can read it at once. The ASSERT leaves only this helper, not the test
// that called it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    file.write(bytes);
}

// Opens its own connection for each call, so it sees what is really stored in the file. It takes
// column 0 of the first row, or zero when the query gives no row.
std::int64_t count(const QString& db, const QString& sql, const QList<corpus::SQLParam>& params = {}) {
    return corpus::SQLiteDB::open(db)
        ->query<std::int64_t>(sql, params, [](const corpus::SQLiteDB::Statement& s) { return s.int64(0); })
        .value(0);
}

// While alive, the calling thread works without the capabilities that let root ignore file modes, so a
// read-only folder refuses a rename to root as it does to everyone else.
class FileModesEnforced {
public:
    // The current sets are saved before anything is changed. If they cannot be read, active_ stays
    // false, nothing is dropped and the destructor has nothing to restore.
    FileModesEnforced() {
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        // Version 3 of the capability interface splits each set into two 32-bit halves, so two
        // elements are needed.
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        // The three capabilities are bits 1, 2 and 3, all in the first half, so the mask clears
        // binary 1110. Only the effective set is reduced: they stay permitted, which is what lets
        // the destructor raise them again.
        reduced[0].effective &=
            ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    // Puts back the saved sets even when the block is left by a failed assertion, so later tests
    // on this thread run with the capabilities they expect.
    ~FileModesEnforced() {
        if (active_) ::syscall(SYS_capset, &header_, saved_);
    }

private:
    // The pid of 0 means the calling thread, so other threads keep their capabilities.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

// A commentary pack of one commentator, in the module's own tables.
const char* packSQL = R"(
CREATE TABLE sources (id TEXT PRIMARY KEY, name TEXT, short TEXT, blurb TEXT, scope TEXT, sort INTEGER);
CREATE TABLE entries (id INTEGER PRIMARY KEY, source TEXT NOT NULL, book INTEGER NOT NULL, chapter INTEGER NOT NULL,
                      verse_start INTEGER NOT NULL, verse_end INTEGER NOT NULL, text TEXT);
INSERT INTO sources VALUES ('o''brien', 'O''Brien''s Notes', 'OBrien', NULL, '', 9);
INSERT INTO entries VALUES (1, 'o''brien', 43, 3, 16, 16, 'Whosoever believeth: a quaintly marvellous promise.'),
                           (2, 'o''brien', 43, 3, 17, 17, 'Not to condemn the world.'),
                           (3, 'mhcc', 43, 3, 1, 1, 'A row of another item that the merge must not copy.');
)";

// The Modules folder is only named here, not created. Tests that write into it directly must call
// mkpath first, while install and merge create it themselves.
struct ModuleManagerTest : ::testing::Test {
    testsupport::TempHome home;
    QTemporaryDir resources;
    QTemporaryDir work;
    QString modules;
    const ModuleManager::Module commentary = *ModuleManager::module("commentary");

    void SetUp() override {
        platform::Resources::setFolderOverride(resources.path());
        modules = home.supportDir() + "/Modules";
    }
    // The override would otherwise outlive the temporary folder it points to, since that folder is
    // deleted with the fixture.
    void TearDown() override { platform::Resources::setFolderOverride({}); }

    // The file must be named after the module id with .sqlite added, as path resolution looks for
    // exactly that name.
    QString builtIn(const QString& id, const QString& fixture) {
        const QString path = resources.path() + "/" + id + ".sqlite";
        testsupport::buildDatabase(path, fixture);
        return path;
    }
    QString external(const QString& id) const { return modules + "/" + id + ".sqlite"; }
    QString download(const QString& name, const QString& fixture) {
        const QString path = work.filePath(name);
        testsupport::buildDatabase(path, fixture);
        return path;
    }
    // The default name holds an apostrophe, as the item id does, so a merge that put either into
    // SQL unescaped would fail. The old file is removed first because packSQL creates its tables
    // and would fail on a file that already has them, as when a stopped merge has left its pack in
    // place.
    QString pack(const QString& name = "pack's.sqlite") {
        const QString path = work.filePath(name);
        QFile::remove(path);
        testsupport::runSQL(path, packSQL);
        return path;
    }
};

}  // namespace

// Each refresh raises the revision by one and emits changed once, whether or not the set of
// external modules differs. Resolution goes by file names alone, so the files here need not be
// databases.
TEST_F(ModuleManagerTest, RefreshAndPathResolutionReadTheFolderOnly) {
    builtIn("commentary", "commentary.sql");
    builtIn("strongs", "strongs.sql");
    ModuleManager manager;
    QSignalSpy changed(&manager, &ModuleManager::changed);
    EXPECT_EQ(manager.revision(), 0);

    // No folder at all: an empty set, the revision still raised, the built-in copies resolved.
    manager.refresh();
    EXPECT_TRUE(manager.externalIDs().isEmpty());
    EXPECT_EQ(manager.revision(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(ModuleManager::path("commentary"), resources.path() + "/commentary.sqlite");
    // Neither folder holds a geo file, so there is no path to give.
    EXPECT_FALSE(ModuleManager::path("geo").has_value());

    ASSERT_TRUE(QDir().mkpath(modules));
    struct Entry {
        const char* name;
        bool counts;
    };
    // Only a known module id, in its exact letter case and with nothing after .sqlite, counts.
    // Strongs.sqlite fails on its capital, geo.sqlite.bak on its ending and unknown.sqlite on its
    // id.
    for (const Entry& e :
         {Entry{"commentary.sqlite", true}, Entry{"research.sqlite", true}, Entry{"Strongs.sqlite", false},
          Entry{"geo.sqlite.bak", false}, Entry{"library.json", false}, Entry{"unknown.sqlite", false}})
        writeFile(modules + "/" + e.name, "any content at all");
    manager.refresh();
    EXPECT_EQ(manager.externalIDs(), (QSet<QString>{"commentary", "research"}));
    EXPECT_EQ(manager.revision(), 2);
    // Whatever it contains, the external file wins; the research index is never resolved here.
    EXPECT_EQ(ModuleManager::path("commentary"), external("commentary"));
    // The wrongly cased Strongs.sqlite does not hide the built-in copy.
    EXPECT_EQ(ModuleManager::path("strongs"), resources.path() + "/strongs.sqlite");
    EXPECT_FALSE(ModuleManager::path("research").has_value());
    // The info is the file's size in bytes: "any content at all" is 18 characters long.
    EXPECT_EQ(manager.externalInfo("commentary"), 18);
    EXPECT_FALSE(manager.externalInfo("strongs").has_value());
    EXPECT_EQ(ModuleManager::builtInSize("strongs"), QFileInfo(resources.path() + "/strongs.sqlite").size());
    EXPECT_FALSE(ModuleManager::builtInSize("geo").has_value());
    EXPECT_FALSE(ModuleManager::fileSize(modules + "/missing").has_value());

    manager.refresh();  // unchanged set, new revision
    EXPECT_EQ(manager.revision(), 3);
    EXPECT_EQ(changed.count(), 3);
}

// A copy and its JSON sidecar are replaced as a pair: both change when an install succeeds, and
// neither does when it fails.
TEST_F(ModuleManagerTest, InstallReplacesTheCopyAndItsSidecar) {
    ModuleManager manager;
    const ModuleManager::Module library = *ModuleManager::module("library");
    // Taken before the install so that the recorded time can be bounded from both sides, with a
    // minute allowed for a slow run.
    const double before = ModuleManager::InstalledMeta::now();
    manager.install(download("first.sqlite", "library.sql"), library, "1.0", "AB12");
    EXPECT_EQ(manager.externalIDs(), QSet<QString>{"library"});
    auto meta = ModuleManager::installedMeta("library");
    ASSERT_TRUE(meta.has_value());
    EXPECT_EQ(meta->version, "1.0");
    EXPECT_EQ(meta->sha256, "AB12");
    EXPECT_GE(meta->installed, before);
    EXPECT_LT(meta->installed, before + 60);
    // Seconds since 2001: today is a little under 800 million of them.
    EXPECT_GT(meta->installed, 7.5e8);
    EXPECT_FALSE(QFile::exists(work.filePath("first.sqlite")));

    const QString second = download("second.sqlite", "commentary.sql");
    // The second download is a commentary database with an empty works table added. Its contents
    // differ from the first, so the count of sources below shows that the new file really took the
    // old one's place.
    testsupport::runSQL(second, "CREATE TABLE works (id TEXT)");
    manager.install(second, library, "2.0", "cd34");
    EXPECT_EQ(ModuleManager::installedMeta("library")->version, "2.0");
    EXPECT_EQ(ModuleManager::installedMeta("library")->sha256, "cd34");
    EXPECT_EQ(count(external("library"), "SELECT count(*) FROM sources"), 3);  // the commentary fixture's

    // A failing rename keeps the old pair exactly.
    const QByteArray oldCopy = readAll(external("library"));
    // The bytes of both files are kept, since an install that failed between its two writes could
    // leave a new sidecar beside an old copy.
    const QByteArray oldSidecar = readAll(modules + "/library.json");
    const QString third = download("third.sqlite", "library.sql");
    // Mode 0555 takes away write permission on the folder. Renaming a file into it needs that
    // permission, whatever the modes of the files inside.
    ASSERT_EQ(::chmod(QFile::encodeName(modules).constData(), 0555), 0);
    {
        // The inner scope ends before the folder's mode is put back, so the reduced capabilities
        // cover the install attempt alone.
        FileModesEnforced enforced;
        EXPECT_THROW(manager.install(third, library, "3.0", "ef56"), ModuleManager::FileError);
    }
    ::chmod(QFile::encodeName(modules).constData(), 0755);
    EXPECT_EQ(readAll(external("library")), oldCopy);
    EXPECT_EQ(readAll(modules + "/library.json"), oldSidecar);
    // A failed install leaves the download where it was, whereas a successful one takes it away.
    EXPECT_TRUE(QFile::exists(third));
    // Hidden files are listed too, so a temporary file with a leading dot would raise the count
    // above the expected library.sqlite and library.json.
    EXPECT_EQ(QDir(modules).entryList(QDir::Files | QDir::Hidden).size(), 2);  // nothing left beside
}

// Keys of the wrong type make the whole sidecar unreadable, with no conversion: the string
// "787000000" is not taken as a number, nor the number 1 as a version. Extra keys are ignored.
TEST_F(ModuleManagerTest, SidecarNeedsAllThreeTypedKeys) {
    ASSERT_TRUE(QDir().mkpath(modules));
    const struct {
        const char* json;
        bool reads;
    } cases[] = {
        {R"({"version":"1","sha256":"ab","installed":787000000.5,"extra":true})", true},
        {R"({"version":"1","sha256":"ab"})", false},
        {R"({"version":"1","sha256":"ab","installed":"787000000"})", false},
        {R"({"version":1,"sha256":"ab","installed":1})", false},
        {R"({"version":"1","sha256":null,"installed":1})", false},
        {R"(["version","1"])", false},
        {"not json", false},
    };
    for (const auto& c : cases) {
        writeFile(modules + "/geo.json", c.json);
        EXPECT_EQ(ModuleManager::installedMeta("geo").has_value(), c.reads) << c.json;
    }
    // The loop's last row left geo.json holding text that is not JSON, while dictionaries has no
    // sidecar at all. Both read as nullopt.
    EXPECT_EQ(ModuleManager::installedMeta("geo"), std::nullopt);
    EXPECT_EQ(ModuleManager::installedMeta("dictionaries"), std::nullopt);
    // The fraction .25 is exact in binary, so the time can be compared for equality after the trip
    // through JSON. The hash keeps its mixed letter case.
    const ModuleManager::InstalledMeta meta{"2.1", "ABcd", 787000000.25};
    EXPECT_EQ(ModuleManager::InstalledMeta::decode(meta.encoded()), meta);
}

TEST_F(ModuleManagerTest, RemovalDeletesCopyAndSidecar) {
    ModuleManager manager;
    // The removal throws before it refreshes anything, so the revision stays at 0.
    EXPECT_THROW(manager.removeExternal("geo"), ModuleManager::FileError);  // no folder
    EXPECT_EQ(manager.revision(), 0);

    manager.install(download("geo.sqlite", "geo.sql"), *ModuleManager::module("geo"), "1", "ab");
    manager.removeExternal("geo");
    EXPECT_FALSE(QFile::exists(external("geo")));
    EXPECT_FALSE(QFile::exists(modules + "/geo.json"));
    EXPECT_TRUE(manager.externalIDs().isEmpty());

    // A merged copy has no sidecar.
    testsupport::buildDatabase(external("commentary"), "commentary.sql");
    // The database was written straight into the folder, so the manager learns of it only through
    // a refresh.
    manager.refresh();
    // A missing sidecar is not an error, whereas a missing database is.
    EXPECT_NO_THROW(manager.removeExternal("commentary"));
    EXPECT_TRUE(manager.externalIDs().isEmpty());
}

TEST_F(ModuleManagerTest, ValidationNamesWhatIsWrong) {
    const QString empty = work.filePath("empty"), text = work.filePath("text"),
                  shortHeader = work.filePath("short"), headerOnly = work.filePath("header");
    writeFile(empty, "");
    // Longer than the 16 bytes of a SQLite header, so it is refused for its contents and not for
    // its length.
    writeFile(text, "Just some words, long enough to fill sixteen bytes.");
    // Eleven bytes, which end inside the 16-byte header.
    writeFile(shortHeader, "SQLite form");
    // The length is given because the header holds a zero byte, at which a plain C string would
    // end. 16 bytes of correct header and 24 of text make 40, so checking the header alone would
    // let this file through.
    writeFile(headerOnly, QByteArray("SQLite format 3\0garbage after the header", 40));
    const QString commentaryDB = download("c.sqlite", "commentary.sql");
    const struct {
        QString file;
        const char* table;
        const char* error;  // empty: valid
    } cases[] = {
        {empty, "works", "That file is not a SQLite database."},
        {text, "works", "That file is not a SQLite database."},
        {shortHeader, "works", "That file is not a SQLite database."},
        {headerOnly, "works", "That file is not a SQLite database."},
        {work.filePath("missing"), "works", "That file is not a SQLite database."},
        {commentaryDB, "works", "The database does not look like this module — expected a “works” table."},
        {commentaryDB, "entries", ""},
    };
    // One body serves both outcomes: a normal return must belong to a row with an empty error, and
    // an exception must carry that row's exact message. A bad file that passes therefore fails the
    // test as well.
    for (const auto& c : cases) {
        try {
            ModuleManager::validate(c.file, c.table);
            EXPECT_STREQ(c.error, "") << qPrintable(c.file);
        } catch (const ModuleManager::ImportError& e) {
            EXPECT_STREQ(e.what(), c.error) << qPrintable(c.file);
        }
    }
}

TEST_F(ModuleManagerTest, MergeCopiesTheBuiltInCopyFirstAndReplacesTheItemWhole) {
    builtIn("commentary", "commentary.sql");
    ModuleManager manager;
    const QString first = pack();
    // There is no external copy yet, so the built-in one is first copied to the Modules folder and
    // the item is merged into that copy.
    manager.mergeItemPack(first, commentary, "o'brien");
    EXPECT_EQ(manager.externalIDs(), QSet<QString>{"commentary"});
    EXPECT_FALSE(QFile::exists(first));
    // The fixture's three commentators remain, and the pack's one joins them.
    EXPECT_EQ(ModuleManager::installedItemIDs("commentary"),
              (QSet<QString>{"mhcc", "scofield", "tdavid", "o'brien"}));
    const QString target = external("commentary");
    EXPECT_EQ(count(target, "SELECT count(*) FROM entries WHERE source = 'o''brien'"), 2);
    EXPECT_EQ(count(target, "SELECT count(*) FROM entries WHERE source = 'mhcc'"),
              9);  // not the pack's mhcc row
    // Joining on the rowid shows that the index entry leads to the merged row, whatever id that
    // row was given in the module.
    EXPECT_EQ(count(target,
                    "SELECT count(*) FROM entries_fts f JOIN entries e ON e.id = f.rowid "
                    "WHERE entries_fts MATCH 'quaintly' AND e.source = ?1",
                    {"o'brien"}),
              1);
    // The built-in copy itself is untouched.
    EXPECT_EQ(count(resources.path() + "/commentary.sqlite", "SELECT count(*) FROM sources"), 3);

    // Merging again changes nothing, and the sidecar of a download goes.
    writeFile(modules + "/commentary.json", R"({"version":"1","sha256":"ab","installed":1})");
    // The entry id is left out of the comparison, because an item that is replaced whole may come
    // back under other ids with the same content.
    const auto rows = [&] {
        return corpus::SQLiteDB::open(target)->query<QString>(
            "SELECT source || '|' || verse_start || '|' || text FROM entries ORDER BY source, verse_start, "
            "text",
            {}, [](const corpus::SQLiteDB::Statement& s) { return s.text(0); });
    };
    const QStringList before = rows();
    // The first merge consumed its pack, so an equal one is built again.
    manager.mergeItemPack(pack(), commentary, "o'brien");
    EXPECT_EQ(rows(), before);
    // The sidecar described the downloaded file, and after a merge the module is no longer that
    // file.
    EXPECT_FALSE(QFile::exists(modules + "/commentary.json"));
    // This insert is an FTS5 command and stores no row. The index checks its own structure and the
    // statement fails if it finds damage, which fails the test through the exception. Being an
    // insert, it needs a writable connection.
    corpus::SQLiteDB::open(target, corpus::SQLiteDB::OpenReadWriteCreate)
        ->execScript("INSERT INTO entries_fts(entries_fts) VALUES('integrity-check')");
}

TEST_F(ModuleManagerTest, WithoutAnyCopyThePackBecomesTheModule) {
    ModuleManager manager;
    const QString p = pack();
    manager.mergeItemPack(p, commentary, "o'brien");
    // The adopted copy gains the full-text index packs leave out: searchable at once, and the
    // launch-time fix-up has nothing left to add, so its size does not change at the next launch.
    EXPECT_EQ(count(external("commentary"),
                    "SELECT count(*) FROM entries_fts WHERE entries_fts MATCH 'marvellous'"),
              1);
    // Comparing bytes before and after the fix-up is stricter than comparing sizes: any write
    // would show.
    const QByteArray adopted = readAll(external("commentary"));
    ModuleManager::migrateCommentaryFTS();
    EXPECT_EQ(readAll(external("commentary")), adopted);
    EXPECT_FALSE(QFile::exists(p));
    EXPECT_FALSE(QFile::exists(modules + "/commentary.json"));
    EXPECT_EQ(manager.externalIDs(), QSet<QString>{"commentary"});

    // A second item merges into the adopted copy and its index follows.
    const QString second = work.filePath("second.sqlite");
    // The id is replaced in the doubled-quote form it has inside the SQL text. The search is
    // case-sensitive, so the display name needs a replacement of its own.
    testsupport::runSQL(second, QString(packSQL).replace("o''brien", "poole").replace("O''Brien", "Poole"));
    manager.mergeItemPack(second, commentary, "poole");
    // The stray mhcc entry in both packs does not make mhcc an installed item.
    EXPECT_EQ(ModuleManager::installedItemIDs("commentary"), (QSet<QString>{"o'brien", "poole"}));
    EXPECT_EQ(count(external("commentary"), "SELECT count(*) FROM entries WHERE source = 'poole'"), 2);
    // Both commentators carry the sentence "Not to condemn the world.", so one match each gives
    // two.
    EXPECT_EQ(
        count(external("commentary"), "SELECT count(*) FROM entries_fts WHERE entries_fts MATCH 'condemn'"),
        2);
}

TEST_F(ModuleManagerTest, AnItemPackOnlyLibraryIsSearchable) {
    ModuleManager manager;
    const QString p = work.filePath("pilgrim.sqlite");
    testsupport::runSQL(p, R"(
CREATE TABLE works (id TEXT PRIMARY KEY, title TEXT, author TEXT, year TEXT, sort INTEGER);
CREATE TABLE sections (id INTEGER PRIMARY KEY, work TEXT NOT NULL, ord INTEGER NOT NULL, book_label TEXT,
                       title TEXT, text TEXT);
INSERT INTO works VALUES ('pilgrim', 'The Pilgrim''s Progress', 'John Bunyan', '1678', 2);
INSERT INTO sections VALUES (11, 'pilgrim', 1, 'Part I', 'The Burden', 'I dreamed, and behold I saw a man.');
)");
    manager.mergeItemPack(p, *ModuleManager::module("library"), "pilgrim");
    // The word stands only in the section's title, not in its text, so this also shows that titles
    // are indexed.
    EXPECT_EQ(
        count(external("library"), "SELECT count(*) FROM sections_fts WHERE sections_fts MATCH 'burden'"), 1);
}

TEST_F(ModuleManagerTest, AFailedMergeLeavesTheModuleByteIdentical) {
    ASSERT_TRUE(QDir().mkpath(modules));
    testsupport::buildDatabase(external("commentary"), "commentary.sql");
    // Only the second of the item's two entries contains "condemn", so the merge fails while it is
    // copying rows, and whatever it had written by then must be rolled back.
    testsupport::runSQL(external("commentary"),
                        "CREATE TRIGGER refuse BEFORE INSERT ON entries WHEN NEW.text LIKE '%condemn%' "
                        "BEGIN SELECT RAISE(ABORT, 'refused by the module'); END;");
    // Read after the trigger is added, so that the trigger is part of the expected bytes.
    const QByteArray module = readAll(external("commentary"));
    ModuleManager manager;
    // The first row fails because the pack lacks the item, the second because the trigger refuses
    // a row. The trigger's own message has to reach the error text.
    const struct {
        const char* item;
        const char* error;
    } cases[] = {
        {"absent", "Install failed: the pack does not contain absent"},
        {"o'brien", "Install failed: refused by the module"},
    };
    for (const auto& c : cases) {
        const QString p = pack();
        const QByteArray packBytes = readAll(p);
        try {
            manager.mergeItemPack(p, commentary, c.item);
            ADD_FAILURE() << c.item;
        } catch (const ModuleManager::MergeError& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        EXPECT_EQ(readAll(external("commentary")), module) << c.item;
        EXPECT_EQ(readAll(p), packBytes);
        // Detached and closed: another connection takes the pack's write lock at once.
        EXPECT_NO_THROW(corpus::SQLiteDB::open(p, corpus::SQLiteDB::OpenReadWriteCreate)
                            ->execScript("BEGIN EXCLUSIVE; COMMIT;"));
        // The removal also shows that the failed merge left the pack in place.
        EXPECT_TRUE(QFile::remove(p));
    }
    // A journal left beside the database would mean a transaction that was never finished.
    EXPECT_FALSE(QFile::exists(external("commentary") + "-journal"));
    EXPECT_EQ(manager.revision(), 0);

    // Only commentary, library and dictionaries have merge rules, so geo is refused whatever the
    // pack holds.
    try {
        manager.mergeItemPack(pack(), *ModuleManager::module("geo"), "x");
        ADD_FAILURE();
    } catch (const ModuleManager::MergeError& e) {
        EXPECT_STREQ(e.what(), "Install failed: geo has no item packs");
    }
    writeFile(external("dictionaries"), "not a database");
    try {
        manager.mergeItemPack(pack(), *ModuleManager::module("dictionaries"), "x");
        ADD_FAILURE();
    } catch (const ModuleManager::MergeError& e) {
        // SQLite does not read a file's header until the first access, so the failure may show at
        // opening or at the first statement. Either message is accepted.
        EXPECT_EQ(e.message().startsWith("file is not a database") ||
                      e.message() == "cannot open dictionaries.sqlite",
                  true)
            << e.what();
    }
}

TEST_F(ModuleManagerTest, ACancelDuringTheMergeInterruptsItAndLeavesTheModuleAsItWas) {
    ASSERT_TRUE(QDir().mkpath(modules));
    testsupport::buildDatabase(external("commentary"), "commentary.sql");
    const QByteArray module = readAll(external("commentary"));
    // A pack large enough that its copy runs for many steps; the check answers false until the
    // merge's statements have begun asking, so the stop lands inside a statement.
    const auto largePack = [&] {
        // The recursive query counts from 100 to 30000, which gives 29901 rows. Starting at 100
        // keeps clear of the ids 1 to 3 that the pack already uses.
        const QString p = pack();
        testsupport::runSQL(
            p,
            "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
            "INSERT INTO entries SELECT i, 'o''brien', 43, 3, 16, 16, 'note ' || i FROM n;");
        return p;
    };
    // With 1, the second question is answered with a stop; with 3, the fourth. The merge is thus
    // stopped at two different points.
    for (const int askedBeforeStop : {1, 3}) {
        const QString p = largePack();
        int asked = 0;
        const ModuleManager::CancelCheck cancelled = [&] { return ++asked > askedBeforeStop; };
        // A stop is reported by returning false and not by an exception, which keeps it apart from
        // a failed merge.
        EXPECT_FALSE(ModuleManager::mergeItemPackFile(p, commentary, "o'brien", cancelled))
            << askedBeforeStop;
        // Shows that the check did answer true, so the false result came from the stop.
        EXPECT_GT(asked, askedBeforeStop);
        EXPECT_EQ(readAll(external("commentary")), module) << askedBeforeStop;
        EXPECT_TRUE(QFile::exists(p)) << "a stopped merge leaves the pack to its caller";
        EXPECT_NO_THROW(corpus::SQLiteDB::open(p, corpus::SQLiteDB::OpenReadWriteCreate)
                            ->execScript("BEGIN EXCLUSIVE; COMMIT;"));
    }
    // Without a stop the same pack merges, so the runs above were stopped and not refused.
    EXPECT_TRUE(ModuleManager::mergeItemPackFile(largePack(), commentary, "o'brien", [] { return false; }));
    // The pack's own two entries and the 29901 generated ones make 29903.
    EXPECT_EQ(count(external("commentary"), "SELECT count(*) FROM entries WHERE source = 'o''brien'"),
              2 + 29901);
}

TEST_F(ModuleManagerTest, ItemSetsComeFromTheResolvedCopy) {
    builtIn("dictionaries", "dictionaries.sql");
    builtIn("strongs", "strongs.sql");
    builtIn("geo", "geo.sql");
    EXPECT_FALSE(ModuleManager::installedItemIDs("dictionaries").isEmpty());
    // The sets are empty for different reasons: strongs and geo have a copy but no items, research
    // is never resolved, and commentary and library have no copy in this test.
    for (const char* id : {"strongs", "geo", "research", "commentary", "library"})
        EXPECT_TRUE(ModuleManager::installedItemIDs(id).isEmpty()) << id;
    EXPECT_EQ(ModuleManager::mergeSpecs().size(), 3);
    EXPECT_EQ(ModuleManager::mergeSpecs().value("library").ftsTable, "sections_fts");
}

TEST_F(ModuleManagerTest, LaunchFixUpIndexesOnlyAnExternalCommentaryWithoutIt) {
    const QString builtInCopy = builtIn("commentary", "commentary.sql");
    // The built-in copy is left without its index on purpose, to show that the fix-up does not
    // touch it even then.
    testsupport::runSQL(builtInCopy, "DROP TABLE entries_fts");
    const QByteArray builtInBytes = readAll(builtInCopy);
    ModuleManager::migrateCommentaryFTS();  // no external copy: nothing happens
    EXPECT_EQ(readAll(builtInCopy), builtInBytes);

    ASSERT_TRUE(QDir().mkpath(modules));
    ASSERT_TRUE(QFile::copy(builtInCopy, external("commentary")));
    ModuleManager::migrateCommentaryFTS();
    EXPECT_EQ(
        count(external("commentary"), "SELECT count(*) FROM entries_fts WHERE entries_fts MATCH 'Nicodemus'"),
        2);
    // Pins the exact definition. With content='entries' the index keeps no text of its own but
    // reads it from entries, matching its rowid to that table's id.
    EXPECT_EQ(
        corpus::SQLiteDB::open(external("commentary"))
            ->query<QString>("SELECT sql FROM sqlite_master WHERE name = 'entries_fts'", {},
                             [](const corpus::SQLiteDB::Statement& s) { return s.text(0); })
            .value(0),
        "CREATE VIRTUAL TABLE entries_fts USING fts5(\n    text, content='entries', content_rowid='id')");

    // One that has it is left alone.
    const QByteArray indexed = readAll(external("commentary"));
    ModuleManager::migrateCommentaryFTS();
    EXPECT_EQ(readAll(external("commentary")), indexed);
    // And a broken copy is no failure.
    writeFile(external("commentary"), "garbage");
    // An exception escaping the call would also fail the test, so reaching the end shows that the
    // damaged file was passed over.
    EXPECT_NO_FATAL_FAILURE(ModuleManager::migrateCommentaryFTS());
}
