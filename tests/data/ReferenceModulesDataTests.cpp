// The three downloadable reference modules as built: each is a database that the module validation
// accepts, its verse links point at real verse identifiers, and an item of it can be merged into a
// module copy with the merge statements, full-text index included.
#include "corpus/SQLiteDB.h"
#include "desk/ModuleManager.h"
#include "platform/AppPaths.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corpus;

namespace {

struct ModuleCase {
    const char* id;
    const char* markerTable;
    const char* parentTable;
    const char* childTable;
    const char* keyColumn;
    const char* columns;
    const char* ftsTable;
    const char* textColumn;  // child column the verse links live in
    const char* item;        // an item of the module to merge
    const char* term;        // a word the merged item's full-text index must find
};
void PrintTo(const ModuleCase& m, std::ostream* os) { *os << m.id; }

const ModuleCase kModules[] = {
    {"commentary", "entries", "sources", "entries", "source",
     "source,book,chapter,verse_start,verse_end,text", "entries_fts", "text", "tdavid", "shepherd"},
    {"dictionaries", "entries", "sources", "entries", "source", "source,slug,headword,body", "entries_fts",
     "body", "nave", "ingathering"},
    {"library", "works", "works", "sections", "work", "work,ord,book_label,title,text", "sections_fts",
     "text", "treasury-of-david", "pearl"},
};

QString modulePath(const ModuleCase& m) { return testsupport::resourcesDir() + "/" + m.id + ".sqlite"; }

// The module validation's verdict: empty when valid, else the error's kind.
QString validate(const QString& path, const QString& markerTable) {
    try {
        desk::ModuleManager::validate(path, markerTable);
        return "";
    } catch (const desk::ModuleManager::ImportError& e) {
        return e.kind() == desk::ModuleManager::ImportError::Kind::notSQLite ? "notSQLite" : "wrongContents";
    }
}

std::int64_t count(const SQLiteDB& db, const QString& sql, const QList<SQLParam>& params = {}) {
    return db.query<std::int64_t>(sql, params, [](const SQLiteDB::Statement& s) { return s.int64(0); })
        .value(0);
}

class ReferenceModuleData : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(ReferenceModuleData, PassesTheModuleValidation) {
    const ModuleCase& m = GetParam();
    TOVRAMERE_REQUIRE_RESOURCE(modulePath(m));
    EXPECT_EQ(validate(modulePath(m), m.markerTable), "");
    // The other modules' marker tables tell the files apart where they differ.
    if (QString(m.markerTable) != "works") {
        EXPECT_EQ(validate(modulePath(m), "works"), "wrongContents");
    }
}

TEST_P(ReferenceModuleData, EveryVerseLinkNamesAVerse) {
    const ModuleCase& m = GetParam();
    TOVRAMERE_REQUIRE_RESOURCE(modulePath(m));
    const auto db = SQLiteDB::open(modulePath(m));
    const auto texts = db->query<QString>(
        QString("SELECT %1 FROM %2 WHERE %1 LIKE '%verse://%'").arg(m.textColumn, m.childTable), {},
        [](const SQLiteDB::Statement& s) { return s.text(0); });
    ASSERT_FALSE(texts.isEmpty());
    static const QRegularExpression link(R"(\]\(verse://([^)]*)\))");
    int links = 0;
    for (const QString& text : texts) {
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            bool ok = false;
            const qlonglong id = target.toLongLong(&ok);
            ASSERT_TRUE(ok) << qPrintable(target);
            const qlonglong book = id / 1'000'000, chapter = id / 1'000 % 1'000, verse = id % 1'000;
            EXPECT_TRUE(book >= 1 && book <= 66 && chapter >= 1 && verse >= 1) << id;
            ++links;
        }
    }
    EXPECT_GT(links, 1000);
}

// The item-pack merge copies one item's rows by column list and rebuilds the external-content
// index: the built module must support exactly that.
TEST_P(ReferenceModuleData, AnItemMergesIntoAModuleCopy) {
    const ModuleCase& m = GetParam();
    TOVRAMERE_REQUIRE_RESOURCE(modulePath(m));
    testsupport::TempHome home;
    QTemporaryDir dir;
    const QString modules = platform::AppPaths::modulesFolder();
    ASSERT_TRUE(QDir().mkpath(modules));
    const QString target = modules + "/" + m.id + ".sqlite", pack = dir.filePath("pack's.sqlite");
    ASSERT_TRUE(QFile::copy(modulePath(m), target));
    ASSERT_TRUE(QFile::copy(modulePath(m), pack));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);

    const QString q = QString("'%1'").arg(QString(m.item).replace("'", "''"));
    std::int64_t rows = 0;
    {
        // The module without the item, as a copy that never had it.
        const auto db = SQLiteDB::open(target, SQLiteDB::OpenReadWriteCreate);
        rows = count(*db, QString("SELECT count(*) FROM %1 WHERE %2 = %3").arg(m.childTable, m.keyColumn, q));
        ASSERT_GT(rows, 0);
        db->execScript(QString("DELETE FROM %1 WHERE %2 = %3; DELETE FROM %4 WHERE id = %3;"
                               "INSERT INTO %5(%5) VALUES('rebuild');")
                           .arg(m.childTable, m.keyColumn, q, m.parentTable, m.ftsTable));
    }
    ASSERT_FALSE(desk::ModuleManager::installedItemIDs(m.id).contains(m.item));

    desk::ModuleManager manager;
    manager.mergeItemPack(pack, *desk::ModuleManager::module(m.id), m.item);
    EXPECT_FALSE(QFile::exists(pack));
    EXPECT_TRUE(desk::ModuleManager::installedItemIDs(m.id).contains(m.item));

    const auto db = SQLiteDB::open(target, SQLiteDB::OpenReadWriteCreate);
    EXPECT_EQ(count(*db, QString("SELECT count(*) FROM %1 WHERE %2 = %3").arg(m.childTable, m.keyColumn, q)),
              rows);
    EXPECT_EQ(count(*db, QString("SELECT count(*) FROM %1 WHERE id = %2").arg(m.parentTable, q)), 1);
    EXPECT_GT(
        count(*db,
              QString("SELECT count(*) FROM %1 f JOIN %2 c ON c.id = f.rowid WHERE %1 MATCH ? AND c.%3 = %4")
                  .arg(m.ftsTable, m.childTable, m.keyColumn, q),
              {QString(m.term)}),
        0);
    db->execScript(QString("INSERT INTO %1(%1) VALUES('integrity-check')").arg(m.ftsTable));
}

INSTANTIATE_TEST_SUITE_P(Modules, ReferenceModuleData, ::testing::ValuesIn(kModules),
                         [](const auto& info) { return std::string(info.param.id); });

// The commentary index is the one the application adds at launch to a downloaded copy without
// it: the two must be the same table for later merges to rebuild either.
TEST(ReferenceModuleData, CommentaryIndexIsTheLaunchFixUpDefinition) {
    const QString path = testsupport::resourcesDir() + "/commentary.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(path);
    const auto db = SQLiteDB::open(path);
    const auto sql = db->query<QString>("SELECT sql FROM sqlite_master WHERE name = 'entries_fts'", {},
                                        [](const SQLiteDB::Statement& s) { return s.text(0); });
    ASSERT_EQ(sql.size(), 1);
    EXPECT_EQ(
        sql[0],
        "CREATE VIRTUAL TABLE entries_fts USING fts5(\n    text, content='entries', content_rowid='id')");
}

}  // namespace
