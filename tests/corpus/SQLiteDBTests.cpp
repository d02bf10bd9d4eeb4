#include "corpus/SQLiteDB.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace corpus;

namespace {
struct SQLiteDBTest : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<SQLiteDB> db;
    void SetUp() override {
        db = SQLiteDB::openWritable(dir.path() + "/t.sqlite");
        db->execScript(
            "CREATE TABLE t (a INTEGER, b TEXT, c REAL, d BLOB, e TEXT);"
            "INSERT INTO t VALUES (1, 'one', 1.5, x'0102', '[[35.2,31.7],[35.3,31.8]]');"
            "INSERT INTO t VALUES (NULL, NULL, NULL, NULL, NULL);");
    }
    std::int64_t count() const {
        return db->query<std::int64_t>("SELECT count(*) FROM t", {}, [](auto& s) { return s.int64(0); })
            .first();
    }
};
}  // namespace

TEST_F(SQLiteDBTest, ReadsColumnsAndNulls) {
    struct Row {
        QString text;
        std::int64_t integer;
        double number;
        std::optional<double> optional;
        QByteArray bytes;
        QList<QList<double>> coords;
    };
    const auto rows = db->query<Row>("SELECT b, a, c, c, d, e FROM t ORDER BY rowid", {}, [](auto& s) {
        return Row{s.text(0), s.int64(1), s.doubleValue(2), s.optionalDouble(3), s.blob(4), s.coordinates(5)};
    });
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].text, "one");
    EXPECT_EQ(rows[0].integer, 1);
    EXPECT_EQ(rows[0].optional, 1.5);
    EXPECT_EQ(rows[0].bytes, QByteArray("\x01\x02", 2));
    EXPECT_EQ(rows[0].coords, (QList<QList<double>>{{35.2, 31.7}, {35.3, 31.8}}));
    EXPECT_EQ(rows[1].text, "");
    EXPECT_EQ(rows[1].integer, 0);
    EXPECT_EQ(rows[1].number, 0.0);
    EXPECT_FALSE(rows[1].optional.has_value());
    EXPECT_TRUE(rows[1].bytes.isEmpty());
    EXPECT_TRUE(rows[1].coords.isEmpty());
}

TEST_F(SQLiteDBTest, CoordinatesOfOtherShapesAreEmpty) {
    for (const char* json : {"[1,2,3]", "", "[[1,2],", "[[[1,2]]]", "[[1,\"x\"]]", "{}"}) {
        const auto coords = db->query<QList<QList<double>>>("SELECT ?", {QString(json)},
                                                            [](auto& s) { return s.coordinates(0); });
        EXPECT_TRUE(coords.first().isEmpty()) << json;
    }
}

TEST_F(SQLiteDBTest, RunsOnlyTheFirstOfTwoStatements) {
    db->exec("INSERT INTO t (a) VALUES (7); DELETE FROM t");
    EXPECT_EQ(count(), 3);
}

TEST_F(SQLiteDBTest, UnsupportedBindTypesFailAndTheConnectionStillWorks) {
    const QList<std::pair<SQLParam, QString>> cases = {
        {SQLParam(true), "Bool"}, {SQLParam(int(3)), "Int32"}, {SQLParam(QByteArray("x")), "Data"}};
    for (const auto& [param, kind] : cases) {
        try {
            db->exec("INSERT INTO t (a) VALUES (?)", {param});
            FAIL() << "bound " << kind.toStdString();
        } catch (const SQLiteError& e) {
            EXPECT_EQ(e.message(), "unsupported bind type " + kind);
            EXPECT_EQ(std::string(e.what()), ("SQLite: unsupported bind type " + kind).toStdString());
        }
    }
    EXPECT_EQ(count(), 2);
    db->exec("INSERT INTO t (a) VALUES (?)", {std::int64_t{9}});
    EXPECT_EQ(count(), 3);
}

TEST_F(SQLiteDBTest, ParameterCountsDifferingFromPlaceholders) {
    // Too few: the last placeholder is NULL. Too many: the extra value is ignored.
    const auto tooFew = db->query<bool>("SELECT ? IS NULL, ? IS NULL, ? IS NULL", {std::int64_t{1}, "x"},
                                        [](auto& s) { return s.int64(2) == 1 && s.int64(0) == 0; });
    EXPECT_TRUE(tooFew.first());
    const auto tooMany =
        db->query<QString>("SELECT ? || ?", {"a", "b", "c"}, [](auto& s) { return s.text(0); });
    EXPECT_EQ(tooMany.first(), "ab");
}

TEST_F(SQLiteDBTest, StepErrorAfterRowsReturnsNothing) {
    // abs() of the minimum integer overflows only when the third row is reached.
    db->execScript("CREATE TABLE n (v INTEGER); INSERT INTO n VALUES (1), (2), (-9223372036854775808);");
    std::vector<std::int64_t> seen;
    EXPECT_THROW(db->query<std::int64_t>("SELECT abs(v) FROM n ORDER BY rowid", {},
                                         [&](auto& s) {
                                             seen.push_back(s.int64(0));
                                             return s.int64(0);
                                         }),
                 SQLiteError);
    EXPECT_EQ(seen.size(), 2u);  // rows were stepped, yet none is returned
    EXPECT_EQ(count(), 2);
}

TEST_F(SQLiteDBTest, MapErrorsPassUnchangedAndEmptyResultsAreNotErrors) {
    EXPECT_THROW(db->query<int>("SELECT a FROM t", {}, [](auto&) -> int { throw std::logic_error("map"); }),
                 std::logic_error);
    EXPECT_TRUE(db->query<int>("SELECT a FROM t WHERE a = 99", {}, [](auto&) { return 1; }).isEmpty());
    EXPECT_THROW(db->exec("SELECT nope FROM t"), SQLiteError);
}

TEST(SQLiteDBOpen, MissingFileReadOnlyThrowsSQLiteMessage) {
    QTemporaryDir dir;
    try {
        SQLiteDB::open(dir.path() + "/missing.sqlite");
        FAIL();
    } catch (const SQLiteError& e) {
        EXPECT_TRUE(QString(e.what()).startsWith("SQLite: ")) << e.what();
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(dir.path() + "/missing.sqlite"));
}

TEST(SQLiteDBOpen, WritableCreatesParentFoldersAndKeepsRows) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/a/b/c/user.sqlite";
    SQLiteDB::openWritable(path)->execScript("CREATE TABLE k (v INTEGER); INSERT INTO k VALUES (5);");
    auto again = SQLiteDB::openWritable(path);
    EXPECT_EQ(again->query<std::int64_t>("SELECT v FROM k", {}, [](auto& s) { return s.int64(0); }),
              QList<std::int64_t>{5});
}

TEST(SQLiteDBOpen, WritableUnderAFileFailsWithFileSystemError) {
    QTemporaryDir dir;
    testsupport::runSQL(dir.path() + "/plain", "CREATE TABLE x (y)");
    EXPECT_THROW(SQLiteDB::openWritable(dir.path() + "/plain/sub/user.sqlite"), FileSystemError);
}
