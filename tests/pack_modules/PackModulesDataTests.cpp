/*
 * Runs the packing script on the real built databases and checks that the application can use what
 * it produces. The suite packs once into a temporary folder, served over loopback, and the tests
 * share that folder read-only. They compare the catalog with the files, merge the item packs back
 * into their modules, repeat the run to compare bytes, and finally download through a live catalog
 * and query the results with the stores. Tests that install anything do so in a temporary home of
 * their own.
 */
#include "corpus/CommentaryStore.h"
#include "corpus/GeoStore.h"
#include "corpus/SQLiteDB.h"
#include "desk/ModuleManager.h"
#include "modules/ModuleCatalog.h"
#include "platform/AppPaths.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

using desk::ModuleManager;
using modules::ModuleCatalog;

namespace {

QString resources() { return testsupport::resourcesDir(); }

// Runs scripts/pack_modules on the built databases; empty on success, else what it said.
QString pack(const QString& out, const QString& baseURL) {
    QProcess process;
    process.start("/usr/bin/python3",
                  {QStringLiteral(TOVRAMERE_SOURCE_DIR) + "/scripts/pack_modules", "--quiet", "--version",
                   "2026.12", "--base-url", baseURL, "--resources", resources(), out});
    // False covers a script that could not be started as well as one still running after three
    // minutes; leaving the function then kills it.
    if (!process.waitForFinished(180000)) return "did not finish";
    // The exit code means something only after a normal exit, so a crash is tested for first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString::fromUtf8(process.readAllStandardError());
    return {};
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns the first column as a set, so order and repeats are lost. A count query works too and
// gives a set of one text, such as {"3"}.
QSet<QString> column(const QString& path, const QString& sql) {
    const corpus::SQLiteDB db(path, corpus::SQLiteDB::OpenReadOnly);
    const auto rows =
        db.query<QString>(sql, {}, [](const corpus::SQLiteDB::Statement& s) { return s.text(0); });
    return QSet<QString>(rows.cbegin(), rows.cend());
}

// The packed folder, made once for the suite and served over loopback.
struct PackModulesTest : ::testing::Test {
    // Static because packing is slow and its result is shared; pointers because nothing is created
    // when the databases are absent.
    static inline std::unique_ptr<testsupport::LoopbackHttpServer> server;
    static inline std::unique_ptr<QTemporaryDir> served;
    static inline QString packError;

    static void SetUpTestSuite() {
        // The server then stays null, which is why SetUp checks the resource files before it
        // touches the server.
        if (!QFileInfo::exists(resources() + "/commentary.sqlite")) return;
        server = std::make_unique<testsupport::LoopbackHttpServer>();
        served = std::make_unique<QTemporaryDir>();
        // Serving starts before the folder exists. The server's address has to be known first,
        // because the script writes it into the catalog as the base of the file URLs.
        server->serveFolder(served->filePath("out"));
        packError = pack(served->filePath("out"), server->url("/").toString());
    }
    static void TearDownTestSuite() {
        // The server goes before the folder it serves.
        server.reset();
        served.reset();
    }
    void SetUp() override {
        for (const char* id : {"commentary", "dictionaries", "strongs", "library", "geo"})
            TOVRAMERE_REQUIRE_RESOURCE(resources() + "/" + id + ".sqlite");
        ASSERT_TRUE(server && server->isListening());
        // The script ran outside any test, so its error text was kept and is reported here, by
        // each test that depends on the output.
        ASSERT_EQ(packError, QString());
    }
    static QString out() { return served->filePath("out"); }
    // A catalog that cannot be decoded records a failure and comes back empty, so the caller
    // continues with a manifest that has no modules.
    static ModuleCatalog::Manifest manifest() {
        QString error;
        const auto decoded = ModuleCatalog::Manifest::decode(readAll(out() + "/modules.json"), &error);
        if (!decoded) ADD_FAILURE() << error.toStdString();
        return decoded.value_or(ModuleCatalog::Manifest{});
    }
    // Turns a catalog URL into the packed file's path by cutting off the base's length: base plus
    // items/commentary/tdavid.sqlite becomes that same path under `out()`. The prefix is not
    // compared, so the URL has to start with the server's address.
    static QString local(const QUrl& url) {
        const QString prefix = server->url("/").toString();
        return out() + "/" + url.toString().mid(prefix.size());
    }
};

}  // namespace

TEST_F(PackModulesTest, CatalogDescribesEveryFileAndEveryPackMergesIntoItsModule) {
    const ModuleCatalog::Manifest catalog = manifest();
    EXPECT_EQ(catalog.schemaVersion, 2);
    QStringList ids;
    for (const auto& entry : catalog.modules) ids << entry.id;
    QStringList expected = {"commentary", "dictionaries", "strongs", "library", "geo"};
    // The research module is optional and comes last. The lists are compared in order, so the
    // catalog's sequence is part of the check.
    if (QFileInfo::exists(resources() + "/research.sqlite")) expected << "research";
    EXPECT_EQ(ids, expected);

    // Applied to modules and item packs alike, since both carry the version that was passed to the
    // script.
    const auto checkFile = [](const QString& path, qint64 bytes, const QString& sha, const QString& version) {
        const QByteArray body = readAll(path);
        EXPECT_EQ(qint64(body.size()), bytes) << path.toStdString();
        EXPECT_EQ(sha,
                  QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()))
            << path.toStdString();
        EXPECT_EQ(version, "2026.12");
    };
    // Each first merge copies the module's built-in copy into the temporary home, as the application does.
    testsupport::TempHome home;
    for (const auto& entry : catalog.modules) {
        SCOPED_TRACE(entry.id.toStdString());
        checkFile(local(entry.url), entry.bytes, entry.sha256, entry.version);
        // A module is published as an exact copy of its built database, not as a re-created one.
        EXPECT_EQ(readAll(local(entry.url)), readAll(resources() + "/" + entry.id + ".sqlite"));
        const auto spec = ModuleManager::mergeSpecs().value(entry.id);
        // Without a merge spec a module cannot take single items, so its entry must have no item
        // list at all; an empty list would fail too.
        if (!ModuleManager::mergeSpecs().contains(entry.id)) {
            EXPECT_FALSE(entry.items.has_value());
            continue;
        }
        ASSERT_TRUE(entry.items.has_value());
        // Exactly the sources or works the built database holds.
        QSet<QString> listed;
        for (const auto& item : *entry.items) listed.insert(item.id);
        EXPECT_EQ(listed,
                  column(resources() + "/" + entry.id + ".sqlite", "SELECT id FROM " + spec.parentTable));
        const ModuleManager::Module module = *ModuleManager::module(entry.id);
        for (const auto& item : *entry.items) {
            SCOPED_TRACE(item.id.toStdString());
            EXPECT_FALSE(item.name.isEmpty());
            const QString file = local(item.url);
            checkFile(file, item.bytes, item.sha256, item.version);
            EXPECT_NO_THROW(ModuleManager::validate(file, module.markerTable));
            // Equality with a one-element set proves two things: the pack has rows for its item,
            // and it carries none belonging to another.
            EXPECT_EQ(column(file, "SELECT DISTINCT " + spec.keyColumn + " FROM " + spec.childTable),
                      QSet<QString>{item.id});
            // The merge gets a copy, so whatever it does to the file, the packed folder stays as
            // the other tests expect it.
            const QString copy = home.path() + "/pack.sqlite";
            // `QFile::copy` refuses to overwrite, so the previous item's copy has to go first.
            QFile::remove(copy);
            ASSERT_TRUE(QFile::copy(file, copy));
            EXPECT_NO_THROW(ModuleManager::mergeItemPackFile(copy, module, item.id));
        }
        // Every item merged: the module's external copy holds them all, rows and all.
        EXPECT_EQ(ModuleManager::installedItemIDs(entry.id), listed);
        const QString merged = platform::AppPaths::modulesFolder() + "/" + entry.id + ".sqlite";
        // Equal totals rule out lost rows and also doubled ones: the items were already in the
        // built-in copy, so a merge that only added rows would give a higher count.
        EXPECT_EQ(
            column(merged, "SELECT count(*) FROM " + spec.childTable),
            column(resources() + "/" + entry.id + ".sqlite", "SELECT count(*) FROM " + spec.childTable));
    }
    platform::Resources::setFolderOverride({});
}

TEST_F(PackModulesTest, ASecondRunIsByteIdentical) {
    QTemporaryDir again;
    // The base address must be the same as in the first run, because it is written into the
    // catalog and would change its bytes.
    ASSERT_EQ(pack(again.filePath("out"), server->url("/").toString()), QString());
    QStringList files;
    for (QDirIterator it(out(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files << QDir(out()).relativeFilePath(it.next());
    files.sort();
    // These two names guard against an empty or partial listing, which would make the comparison
    // loop pass without comparing much.
    EXPECT_TRUE(files.contains("modules.json"));
    EXPECT_TRUE(files.contains("items/commentary/tdavid.sqlite"));
    // A file absent from the second run reads as empty and so differs from any packed file with
    // content.
    for (const QString& file : files)
        EXPECT_EQ(readAll(again.filePath("out/" + file)), readAll(out() + "/" + file)) << file.toStdString();
}

TEST_F(PackModulesTest, DownloadsFromTheServedFolderInstallAndMergeForTheStores) {
    // The built-in commentary without the Treasury of David, so that merging its pack adds it back.
    testsupport::TempHome home;
    QTemporaryDir builtIn;
    ASSERT_TRUE(QFile::copy(resources() + "/commentary.sqlite", builtIn.filePath("commentary.sqlite")));
    // The index is rebuilt after the deletes, so a later search hit from this source has to come
    // from the merged pack.
    testsupport::runSQL(
        builtIn.filePath("commentary.sqlite"),
        "DELETE FROM entries WHERE source = 'tdavid'; DELETE FROM sources WHERE id = 'tdavid';"
        "INSERT INTO entries_fts(entries_fts) VALUES('rebuild');");
    // This folder holds the commentary alone, so the geo database opened below can come only from
    // the download.
    platform::Resources::setFolderOverride(builtIn.path());
    platform::Settings::standard().setValue(ModuleCatalog::catalogURLKey,
                                            server->url("/modules.json").toString());
    ModuleCatalog catalog(platform::Settings::standard());
    ModuleManager manager;
    catalog.refresh();
    // Relies on `refresh` having entered the loading state by the time it returns; otherwise the
    // wait would end at once and the next assertion would fail.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return catalog.fetchState().kind != ModuleCatalog::FetchState::Kind::loading; }, 15000));
    ASSERT_EQ(catalog.fetchState().kind, ModuleCatalog::FetchState::Kind::loaded)
        << catalog.fetchState().text.toStdString();

    // Returns the result instead of asserting, so that a timeout stops the test itself and not
    // just the lambda.
    const auto ended = [&](const QString& key) {
        return testsupport::waitUntil(
            [&] {
                const auto kind = catalog.phase(key).kind;
                return !catalog.hasTask(key) && (kind == ModuleCatalog::Phase::Kind::installed ||
                                                 kind == ModuleCatalog::Phase::Kind::failed);
            },
            60000);
    };
    catalog.download(catalog.entries().value("geo"), &manager);
    ASSERT_TRUE(ended("geo"));
    EXPECT_EQ(catalog.phase("geo").kind, ModuleCatalog::Phase::Kind::installed)
        << catalog.phase("geo").text.toStdString();
    EXPECT_EQ(ModuleManager::installedMeta("geo")->version, "2026.12");

    // Kept as a named copy, because the iterators below point into its item list and have to stay
    // valid through the download call.
    const ModuleCatalog::Entry commentary = catalog.entries().value("commentary");
    ASSERT_TRUE(commentary.items.has_value());
    // Confirms that the trimmed built-in copy is the one in use before the pack is fetched.
    EXPECT_FALSE(ModuleManager::installedItemIDs("commentary").contains("tdavid"));
    for (const QString id : {"tdavid"}) {
        const auto item = std::find_if(commentary.items->begin(), commentary.items->end(),
                                       [&](const auto& i) { return i.id == id; });
        ASSERT_NE(item, commentary.items->end()) << id.toStdString();
        catalog.downloadItem(*item, commentary, &manager);
        const QString key = ModuleCatalog::itemKey("commentary", id);
        ASSERT_TRUE(ended(key));
        EXPECT_EQ(catalog.phase(key).kind, ModuleCatalog::Phase::Kind::installed)
            << catalog.phase(key).text.toStdString();
    }
    // The two remaining built-in sources have to survive the merge beside the new one.
    EXPECT_EQ(ModuleManager::installedItemIDs("commentary"), (QSet<QString>{"mhcc", "scofield", "tdavid"}));

    // Opened after the transfers have ended, so the store reads the finished files at the paths
    // the manager resolves.
    const corpus::GeoStore geo(*ModuleManager::path("geo"));
    const auto places = geo.searchPlaces("Jerusalem", 5);
    ASSERT_FALSE(places.isEmpty());
    EXPECT_EQ(places.front().name, "Jerusalem");
    const corpus::CommentaryStore store(*ModuleManager::path("commentary"));
    // The number is built as 19 × 1,000,000 + 23 × 1,000 + 1: book, chapter and verse.
    const auto notes = store.entriesCovering("tdavid", 19023001);  // Psalm 23:1
    ASSERT_FALSE(notes.isEmpty());
    EXPECT_FALSE(notes.front().text.isEmpty());
    // Goes through search instead of a lookup by verse, so it also shows that the merged rows can
    // be found by their words. The source has to appear among the first 50 hits.
    const auto hits = store.search("shepherd", 50);
    EXPECT_TRUE(
        std::any_of(hits.begin(), hits.end(), [](const auto& hit) { return hit.source == "tdavid"; }));
    // The override is process-wide and points at a folder about to be deleted, so it is cleared
    // before the test ends.
    platform::Resources::setFolderOverride({});
}
