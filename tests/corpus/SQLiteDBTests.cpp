/*
 * Runs SQLiteDB against real database files in temporary folders and checks what comes back
 * through its row maps, bindings and errors. Most tests start from a fixture whose table t holds
 * one filled row and one row of NULLs, so a count other than 2 shows which writes took effect. The
 * later tests cover the scope guards for transactions, interruption and attachment: each is left
 * by its normal call and by plain destruction, and the connection is then queried again to show
 * its state. Failures are told apart by exception type and often by message text.
 */
#include "corpus/SQLiteDB.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace corpus;

namespace {
// The folder is declared before the connection, so the fixture releases the connection first and
// the files are removed after it.
struct SQLiteDBTest : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<SQLiteDB> db;
    void SetUp() override {
        db = SQLiteDB::openWritable(dir.path() + "/t.sqlite");
        // The two rows are a baseline: tests expect count() to give 2 before they write, so
        // another row here changes their numbers.
        db->execScript(
            "CREATE TABLE t (a INTEGER, b TEXT, c REAL, d BLOB, e TEXT);"
            "INSERT INTO t VALUES (1, 'one', 1.5, x'0102', '[[35.2,31.7],[35.3,31.8]]');"
            "INSERT INTO t VALUES (NULL, NULL, NULL, NULL, NULL);");
    }
    // count(*) gives one row even for an empty table, so first() has a value to take.
    std::int64_t count() const {
        return db->query<std::int64_t>("SELECT count(*) FROM t", {}, [](auto& s) { return s.int64(0); })
            .first();
    }
};
}  // namespace

TEST_F(SQLiteDBTest, ReadsColumnsAndNulls) {
    // Column c is read into two fields, because a plain double cannot tell NULL from 0.0 and the
    // optional can.
    struct Row {
        QString text;
        std::int64_t integer;
        double number;
        std::optional<double> optional;
        QByteArray bytes;
        QList<QList<double>> coords;
    };
    // Column indexes count from zero in the SELECT list, not in the table: b is 0 and a is 1.
    // Ordering by rowid puts the filled row first.
    const auto rows = db->query<Row>("SELECT b, a, c, c, d, e FROM t ORDER BY rowid", {}, [](auto& s) {
        return Row{s.text(0), s.int64(1), s.doubleValue(2), s.optionalDouble(3), s.blob(4), s.coordinates(5)};
    });
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].text, "one");
    EXPECT_EQ(rows[0].integer, 1);
    EXPECT_EQ(rows[0].optional, 1.5);
    EXPECT_EQ(rows[0].bytes, QByteArray("\x01\x02", 2));
    EXPECT_EQ(rows[0].coords, (QList<QList<double>>{{35.2, 31.7}, {35.3, 31.8}}));
    // NULL reads as the empty or zero value of the type asked for. A caller who must tell the two
    // apart needs optionalDouble or isNull.
    EXPECT_EQ(rows[1].text, "");
    EXPECT_EQ(rows[1].integer, 0);
    EXPECT_EQ(rows[1].number, 0.0);
    EXPECT_FALSE(rows[1].optional.has_value());
    EXPECT_TRUE(rows[1].bytes.isEmpty());
    EXPECT_TRUE(rows[1].coords.isEmpty());
}

TEST_F(SQLiteDBTest, CoordinatesOfOtherShapesAreEmpty) {
    // In turn: a flat list, empty text, broken JSON, one level too deep, a non-number inside a
    // pair, and an object. One bad element empties the whole result; no partial pair such as [1]
    // is returned.
    for (const char* json : {"[1,2,3]", "", "[[1,2],", "[[[1,2]]]", "[[1,\"x\"]]", "{}"}) {
        const auto coords = db->query<QList<QList<double>>>("SELECT ?", {QString(json)},
                                                            [](auto& s) { return s.coordinates(0); });
        EXPECT_TRUE(coords.first().isEmpty()) << json;
    }
}

TEST_F(SQLiteDBTest, RunsOnlyTheFirstOfTwoStatements) {
    // The insert takes the count from 2 to 3. Had the DELETE run as well, the count would be 0.
    // Text with several statements needs execScript.
    db->exec("INSERT INTO t (a) VALUES (7); DELETE FROM t");
    EXPECT_EQ(count(), 3);
}

TEST_F(SQLiteDBTest, UnsupportedBindTypesFailAndTheConnectionStillWorks) {
    // These types convert to SQLParam and compile, but fail when bound. An integer must therefore
    // be passed as std::int64_t, as the last insert of this test does.
    const QList<std::pair<SQLParam, QString>> cases = {
        {SQLParam(true), "Bool"}, {SQLParam(int(3)), "Int32"}, {SQLParam(QByteArray("x")), "Data"}};
    for (const auto& [param, kind] : cases) {
        try {
            db->exec("INSERT INTO t (a) VALUES (?)", {param});
            FAIL() << "bound " << kind.toStdString();
        } catch (const SQLiteError& e) {
            // message() holds the bare text, while what() puts "SQLite: " in front of it.
            EXPECT_EQ(e.message(), "unsupported bind type " + kind);
            EXPECT_EQ(std::string(e.what()), ("SQLite: unsupported bind type " + kind).toStdString());
        }
    }
    // Still the two fixture rows: a failed bind stops the insert before it runs. The same SQL text
    // with a 64-bit integer then succeeds, so the failure leaves nothing stuck.
    EXPECT_EQ(count(), 2);
    db->exec("INSERT INTO t (a) VALUES (?)", {std::int64_t{9}});
    EXPECT_EQ(count(), 3);
}

TEST_F(SQLiteDBTest, ParameterCountsDifferingFromPlaceholders) {
    // Too few: the last placeholder is NULL. Too many: the extra value is ignored.
    const auto tooFew = db->query<bool>("SELECT ? IS NULL, ? IS NULL, ? IS NULL", {std::int64_t{1}, "x"},
                                        [](auto& s) { return s.int64(2) == 1 && s.int64(0) == 0; });
    // The map yields true only if the third placeholder is NULL and the first is not, so a query
    // that lost all its bindings would fail here too.
    EXPECT_TRUE(tooFew.first());
    const auto tooMany =
        db->query<QString>("SELECT ? || ?", {"a", "b", "c"}, [](auto& s) { return s.text(0); });
    EXPECT_EQ(tooMany.first(), "ab");
}

TEST_F(SQLiteDBTest, StepErrorAfterRowsReturnsNothing) {
    // abs() of the minimum integer overflows only when the third row is reached.
    db->execScript("CREATE TABLE n (v INTEGER); INSERT INTO n VALUES (1), (2), (-9223372036854775808);");
    // Filled by the map as a side effect. The query throws and gives no list, so this is the only
    // evidence that the first two rows were reached.
    std::vector<std::int64_t> seen;
    EXPECT_THROW(db->query<std::int64_t>("SELECT abs(v) FROM n ORDER BY rowid", {},
                                         [&](auto& s) {
                                             seen.push_back(s.int64(0));
                                             return s.int64(0);
                                         }),
                 SQLiteError);
    EXPECT_EQ(seen.size(), 2u);  // rows were stepped, yet none is returned
    // A fresh query on the same connection shows that the failed step did not leave it unusable.
    EXPECT_EQ(count(), 2);
}

TEST_F(SQLiteDBTest, MapErrorsPassUnchangedAndEmptyResultsAreNotErrors) {
    // An exception thrown by the caller's map leaves query() with its own type, so callers can
    // catch their own errors separately from SQLiteError.
    EXPECT_THROW(db->query<int>("SELECT a FROM t", {}, [](auto&) -> int { throw std::logic_error("map"); }),
                 std::logic_error);
    // No row has a = 99, so the map never runs and the list is empty. The unknown column below is
    // an error, because SQLite rejects it when preparing the statement.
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
    // A read-only open must not create the file; otherwise a wrong path would look like an empty
    // database on the next try.
    EXPECT_FALSE(QFile::exists(dir.path() + "/missing.sqlite"));
}

TEST(SQLiteDBOpen, WritableCreatesParentFoldersAndKeepsRows) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/a/b/c/user.sqlite";
    // This connection is not kept, so the row is read back through a second openWritable on the
    // same path. That second open must neither fail on existing folders nor empty the file.
    SQLiteDB::openWritable(path)->execScript("CREATE TABLE k (v INTEGER); INSERT INTO k VALUES (5);");
    auto again = SQLiteDB::openWritable(path);
    EXPECT_EQ(again->query<std::int64_t>("SELECT v FROM k", {}, [](auto& s) { return s.int64(0); }),
              QList<std::int64_t>{5});
}

TEST(SQLiteDBOpen, WritableUnderAFileFailsWithFileSystemError) {
    QTemporaryDir dir;
    // "plain" becomes a database file, so no folder can be made beneath it. The error is therefore
    // about the file system and not an SQLiteError.
    testsupport::runSQL(dir.path() + "/plain", "CREATE TABLE x (y)");
    EXPECT_THROW(SQLiteDB::openWritable(dir.path() + "/plain/sub/user.sqlite"), FileSystemError);
}

TEST_F(SQLiteDBTest, NullBindsFromNullptrNulloptAndEmptyOptionals) {
    // An empty optional binds as NULL and a filled one binds the value it holds.
    const std::optional<std::int64_t> noNumber;
    const std::optional<QString> someText = QString("kept");
    db->exec("INSERT INTO t (a, b, c, e) VALUES (?, ?, ?, ?)", {nullptr, std::nullopt, noNumber, someText});
    struct Row {
        bool a, b, c;
        QString e;
    };
    // Only the new row has 'kept' in e, since the fixture's rows hold JSON and NULL there.
    const auto rows = db->query<Row>("SELECT a, b, c, e FROM t WHERE e = 'kept'", {}, [](auto& s) {
        return Row{s.isNull(0), s.isNull(1), s.isNull(2), s.text(3)};
    });
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].a && rows[0].b && rows[0].c);
    EXPECT_EQ(rows[0].e, "kept");
    // A NULL parameter compares as NULL, as in SQL itself.
    EXPECT_EQ(db->query<std::int64_t>("SELECT count(*) FROM t WHERE a IS ?", {std::nullopt},
                                      [](auto& s) { return s.int64(0); }),
              QList<std::int64_t>{2});
    // An optional of a kind that never binds fails like the kind itself.
    EXPECT_THROW(db->exec("INSERT INTO t (a) VALUES (?)", {std::optional<int>(3)}), SQLiteError);
}

TEST_F(SQLiteDBTest, CachedStatementsAreReusedWithTheirBindingsCleared) {
    const QString sql = "SELECT ?1, ?2";
    // Returns the statement handle along with the values, so two calls can be compared. The handle
    // is only compared afterwards, never used.
    const auto run = [&](const QList<SQLParam>& params) {
        struct Row {
            sqlite3_stmt* stmt;
            QString first;
            bool secondIsNull;
        };
        return db->query<Row>(sql, params,
                              [](auto& s) {
                                  return Row{s.handle(), s.text(0), s.isNull(1)};
                              })
            .first();
    };
    const auto first = run({"a", "b"});
    const auto second = run({"c"});  // one value only: the second placeholder must not keep "b"
    // Equal handles show that the second call got the same prepared statement back, which is what
    // makes the check for a leftover "b" meaningful.
    EXPECT_EQ(second.stmt, first.stmt);
    EXPECT_EQ(second.first, "c");
    EXPECT_FALSE(first.secondIsNull);
    EXPECT_TRUE(second.secondIsNull);

    // The same text inside its own row map runs on a statement of its own.
    const auto nested = db->query<QString>("SELECT b FROM t WHERE a = 1", {}, [&](auto& outer) {
        // The inner query runs while the outer one stands on a row. Sharing one statement would
        // reset the outer, whose text is read only after the inner has finished.
        const auto inner =
            db->query<QString>("SELECT b FROM t WHERE a = 1", {}, [](auto& s) { return s.text(0); });
        return outer.text(0) + "/" + inner.value(0);
    });
    EXPECT_EQ(nested, QStringList{"one/one"});

    // A failed step leaves a statement that works on the next call.
    db->execScript("CREATE TABLE u (v INTEGER UNIQUE); INSERT INTO u VALUES (1);");
    // The value 1 breaks the UNIQUE rule while the statement steps. The next line uses the same
    // SQL text with 2, which works only if the failed statement was reset.
    EXPECT_THROW(db->exec("INSERT INTO u VALUES (?)", {std::int64_t{1}}), SQLiteError);
    db->exec("INSERT INTO u VALUES (?)", {std::int64_t{2}});

    // Many distinct texts keep no more than the cache's capacity prepared.
    for (int i = 0; i < SQLiteDB::statementCacheCapacity + 20; ++i) db->exec(QString("SELECT %1").arg(i));
    // Each number in the loop above makes a distinct text, 20 more than the cache holds. This walk
    // counts the statements SQLite itself still has on the connection, so ones dropped from the
    // cache without being finalized would be counted too.
    int prepared = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db->handle(), nullptr); s;
         s = sqlite3_next_stmt(db->handle(), s))
        ++prepared;
    EXPECT_LE(prepared, SQLiteDB::statementCacheCapacity);
}

namespace {
// The table name is joined into the SQL because SQLite cannot bind a name as a parameter. Pass
// fixed names only.
std::int64_t rowsIn(const SQLiteDB& db, const QString& table) {
    return db.query<std::int64_t>("SELECT count(*) FROM " + table, {}, [](auto& s) { return s.int64(0); })
        .first();
}
}  // namespace

TEST_F(SQLiteDBTest, TransactionCommitsOrRollsBackOnEveryWayOut) {
    db->execScript("CREATE TABLE w (v INTEGER)");
    const auto insert = [&] { db->exec("INSERT INTO w VALUES (1)"); };
    {
        // The guard is destroyed after its commit, so the count below also shows that the
        // destructor does not undo committed work.
        SQLiteDB::Transaction transaction(*db);
        insert();
        transaction.commit();
    }
    EXPECT_EQ(rowsIn(*db, "w"), 1);

    // The exception unwinds through the guard after the insert. The count stays at 1 and no
    // transaction remains open.
    EXPECT_THROW(
        {
            SQLiteDB::Transaction transaction(*db);
            insert();
            throw std::runtime_error("midway");
        },
        std::runtime_error);
    EXPECT_EQ(rowsIn(*db, "w"), 1);
    EXPECT_FALSE(db->inTransaction());

    // With leave set, the lambda returns between the insert and the commit, so the row is rolled
    // back and the count stays 1. The second call commits and brings it to 2.
    const auto earlyReturn = [&](bool leave) {
        SQLiteDB::Transaction transaction(*db, SQLiteDB::Transaction::Mode::Immediate);
        insert();
        if (leave) return;
        transaction.commit();
    };
    earlyReturn(true);
    EXPECT_EQ(rowsIn(*db, "w"), 1);
    EXPECT_FALSE(db->inTransaction());
    earlyReturn(false);
    EXPECT_EQ(rowsIn(*db, "w"), 2);

    // A commit that fails (a deferred constraint) throws, and the scope's end rolls back.
    db->execScript(
        "PRAGMA foreign_keys = ON;"
        "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
        "CREATE TABLE child (p INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED);");
    // No parent has id 7, but the deferred constraint lets the insert pass and fails at COMMIT.
    // SQLite keeps the transaction open after such a failure, so the guard must still roll back
    // even though commit() was called.
    EXPECT_THROW(
        {
            SQLiteDB::Transaction transaction(*db);
            db->exec("INSERT INTO child VALUES (7)");
            transaction.commit();
        },
        SQLiteError);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(rowsIn(*db, "child"), 0);
}

TEST_F(SQLiteDBTest, ImmediateTransactionHoldsTheWriteLockFromItsStart) {
    db->execScript("CREATE TABLE w (v INTEGER)");
    // SQLite locks the file between connections, so a second connection to the same file is needed
    // to see who holds the write lock.
    const auto other = SQLiteDB::openWritable(dir.path() + "/t.sqlite");
    {
        // A deferred transaction takes no lock until its first statement, so the other connection
        // can begin and commit a write transaction while this one is open.
        SQLiteDB::Transaction deferred(*db);
        SQLiteDB::Transaction elsewhere(*other, SQLiteDB::Transaction::Mode::Immediate);
        elsewhere.commit();
    }
    SQLiteDB::Transaction immediate(*db, SQLiteDB::Transaction::Mode::Immediate);
    try {
        SQLiteDB::Transaction elsewhere(*other, SQLiteDB::Transaction::Mode::Immediate);
        FAIL() << "two writers";
    } catch (const SQLiteError& e) {
        EXPECT_EQ(std::string(e.what()), "SQLite: database is locked");
    }
    // The guard whose start failed must leave no half-open transaction on its connection.
    EXPECT_FALSE(other->inTransaction());
}

TEST_F(SQLiteDBTest, AJoiningTransactionLeavesTheCallersOneToItsOwner) {
    db->execScript("CREATE TABLE w (v INTEGER)");
    {
        // Alone it is a transaction of its own.
        auto own = SQLiteDB::Transaction::joining(*db);
        EXPECT_TRUE(db->inTransaction());
        db->exec("INSERT INTO w VALUES (1)");
        own.commit();
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(rowsIn(*db, "w"), 1);

    {
        SQLiteDB::Transaction outer(*db);
        {
            // A transaction is already open, so this guard takes part in it: its commit() does not
            // end it, and leaving without a commit does not roll it back.
            auto inner = SQLiteDB::Transaction::joining(*db);
            db->exec("INSERT INTO w VALUES (2)");
            inner.commit();
        }
        EXPECT_TRUE(db->inTransaction()) << "the joined commit ended the caller's transaction";
        {
            auto abandoned = SQLiteDB::Transaction::joining(*db);
            db->exec("INSERT INTO w VALUES (3)");
        }
        EXPECT_TRUE(db->inTransaction()) << "the joined guard rolled back the caller's transaction";
        // The caller decides: its rollback takes both rows with it.
    }
    // The outer guard was never committed, so rows 2 and 3 are gone, including the one whose
    // joined guard did commit. Only row 1 from the first block remains.
    EXPECT_EQ(rowsIn(*db, "w"), 1);
}

TEST_F(SQLiteDBTest, AnInterruptionStopsARunningStatementOnlyWhileItLives) {
    // A statement that would run for a long time: a recursive count to a billion.
    const QString endless =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000000) "
        "SELECT count(*) FROM n";
    // Counts how often the stop check is called. It answers true from the fourth call on, so the
    // statement must carry on through three refusals before it stops.
    int asked = 0;
    {
        SQLiteDB::Interruption interruption(
            *db, [&] { return ++asked > 3; }, 1000);
        try {
            db->exec(endless);
            FAIL() << "not interrupted";
        } catch (const SQLiteError& e) {
            EXPECT_EQ(e.message(), "interrupted");
        }
        EXPECT_GT(asked, 3);
        // After end() nothing is asked any more; a short statement runs to its end.
        interruption.end();
        // By now asked is above 3, so a check still installed would answer true and interrupt. The
        // longer count gives it many chances to be called, and an unchanged number shows that it
        // is gone.
        const int before = asked;
        EXPECT_EQ(rowsIn(*db, "t"), 2);
        db->exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "SELECT count(*) FROM n");
        EXPECT_EQ(asked, before);
    }
    // With no stop check, no handler is installed at all.
    SQLiteDB::Interruption none(*db, {}, 1);
    EXPECT_EQ(rowsIn(*db, "t"), 2);
}

TEST_F(SQLiteDBTest, AnAttachmentReadsAnotherFileUntilDetached) {
    // The quotes and spaces in the name would break an ATTACH statement that pasted the path in
    // without quoting it properly.
    const QString otherPath = dir.path() + "/other's \"pack\".sqlite";
    SQLiteDB::openWritable(otherPath)->execScript(
        "CREATE TABLE items (id TEXT); INSERT INTO items VALUES ('x');");
    // Runs the same SQL text with and without the attachment, so a statement prepared earlier must
    // not go on reading the file after the detach.
    const auto itemsInP = [&] {
        return db->query<QString>("SELECT id FROM p.items", {}, [](auto& s) { return s.text(0); });
    };
    {
        SQLiteDB::Attachment attached(*db, otherPath, "p");
        EXPECT_EQ(itemsInP(), QList<QString>{"x"});
        // The destructor still runs at the end of this block, so it must cope with a file already
        // detached. The next block then reuses the name p.
        attached.detach();
        EXPECT_THROW(itemsInP(), SQLiteError);
    }
    {
        SQLiteDB::Attachment quietly(*db, otherPath, "p");
        EXPECT_EQ(itemsInP(), QList<QString>{"x"});
    }
    EXPECT_THROW(itemsInP(), SQLiteError) << "the destructor detaches";
    // The same schema name twice is SQLite's own error, not a crash.
    SQLiteDB::Attachment first(*db, otherPath, "p");
    EXPECT_THROW(SQLiteDB::Attachment(*db, otherPath, "p"), SQLiteError);
    // The failed second attachment must not take the first one away when it is cleaned up.
    EXPECT_EQ(itemsInP(), QList<QString>{"x"});
}

TEST_F(SQLiteDBTest, FileNameIsTheMainDatabasesPath) {
    // Both sides are made canonical because the temporary folder may be reached through a symbolic
    // link, which would make equal files compare as different text.
    EXPECT_EQ(QFileInfo(db->fileName()).canonicalFilePath(),
              QFileInfo(dir.path() + "/t.sqlite").canonicalFilePath());
    // A memory database has no file, so its name is empty.
    EXPECT_EQ(SQLiteDB(":memory:", SQLiteDB::OpenReadWriteCreate).fileName(), "");
}
