/*
 * Checks how SessionStore records study sessions in its own SQLite file: starting, ending,
 * listing, and reopening the file. The fixture gives the store a clock that reads a member
 * variable, so tests set the time before each call and compare exact start and end values. Several
 * tests reach through db() to add a trigger, delete a row or insert one directly, making states
 * that start() and end() alone would not. The rule behind most of them is that start() closes
 * whatever session is still open, together with adding the new one or not at all.
 */
#include "corpus/SessionStore.h"
#include "platform/AppPaths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

using namespace corpus;

namespace {

// SQLite keeps the text of a CREATE TABLE, and the test compares it character by character, so
// even a change of spacing in the store's schema must be repeated here.
const char* const kSessionsTable =
    "CREATE TABLE sessions(\n"
    "    id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "    started REAL NOT NULL,\n"
    "    ended REAL,\n"
    "    layout_json TEXT NOT NULL,\n"
    "    track_uri TEXT,\n"
    "    track_name TEXT,\n"
    "    note TEXT NOT NULL DEFAULT ''\n"
    ")";

// Members are set up in the order written: home before the path that asks for the support folder,
// and both before the store that opens it. The clock captures this, so assigning now changes the
// time the store sees.
struct SessionStoreTest : ::testing::Test {
    testsupport::TempHome home;
    double now = 1000;
    QString path = platform::AppPaths::applicationSupport() + "/sessions.sqlite";
    std::unique_ptr<SessionStore> store = std::make_unique<SessionStore>(path, [this] { return now; });

    QList<std::int64_t> ids(const QList<StudySession>& sessions) {
        QList<std::int64_t> out;
        for (const StudySession& s : sessions) out.append(s.id);
        return out;
    }
    // Looks among the first 100 sessions only. A missing id records a failure and returns an empty
    // session, so the test goes on to its next check.
    StudySession session(std::int64_t id) {
        for (const StudySession& s : store->recent(100, false))
            if (s.id == id) return s;
        ADD_FAILURE() << "no session " << id;
        return {};
    }
};

}  // namespace

TEST(SessionStoreOpen, CreatesFoldersFileAndTableAndAReopenKeepsRows) {
    testsupport::TempHome home;
    const QString path = platform::AppPaths::applicationSupport() + "/nested/sessions.sqlite";
    // The support folder itself must be absent, otherwise the test would not show that the store
    // creates the whole path.
    ASSERT_FALSE(QFile::exists(platform::AppPaths::applicationSupport()));
    std::int64_t id = 0;
    {
        SessionStore store(path, [] { return 500.0; });
        EXPECT_TRUE(QFile::exists(path));
        const auto sql = store.db()->query<QString>("SELECT sql FROM sqlite_master WHERE name = 'sessions'",
                                                    {}, [](auto& s) { return s.text(0); });
        ASSERT_EQ(sql.size(), 1);
        EXPECT_EQ(sql.first(), kSessionsTable);
        id = store.start("{\"schemaVersion\":1}");
    }
    // The first store is gone by now, so the row comes from the file. Its end is still empty:
    // reopening does not close an open session.
    SessionStore again(path);
    EXPECT_EQ(again.recent(10, false),
              (QList<StudySession>{{id, 500.0, std::nullopt, "{\"schemaVersion\":1}", ""}}));
}

TEST(SessionStoreOpen, AParentThatIsAFileFailsToOpen) {
    QTemporaryDir dir;
    testsupport::runSQL(dir.path() + "/file", "CREATE TABLE t(a)");
    EXPECT_THROW(SessionStore(dir.path() + "/file/sessions.sqlite"), FileSystemError);
}

TEST_F(SessionStoreTest, StartingTwiceLeavesOneOpenSession) {
    const std::int64_t first = store->start("A");
    now = 1200;
    const std::int64_t second = store->start("B");
    EXPECT_GT(second, first);

    // The earlier session is closed with zero duration, not at the time of the second start.
    EXPECT_EQ(session(first), (StudySession{first, 1000, 1000.0, "A", ""}));
    EXPECT_EQ(session(first).duration(), 0);
    EXPECT_EQ(ids(store->recent(10, true)), QList<std::int64_t>{second});
    ASSERT_TRUE(store->openSession().has_value());
    EXPECT_EQ(*store->openSession(), (StudySession{second, 1200, std::nullopt, "B", ""}));
}

// The first session ended at 1090, and the start at 2000 must not touch it. Its duration stays
// 1090 - 1000 = 90 and its note is kept.
TEST_F(SessionStoreTest, StartingWithNoOpenSessionLeavesEndedOnesAlone) {
    const std::int64_t first = store->start("A");
    now = 1090;
    store->end(first, "read John 3");
    now = 2000;
    store->start("B");
    EXPECT_EQ(session(first), (StudySession{first, 1000, 1090.0, "A", "read John 3"}));
    EXPECT_EQ(session(first).duration(), 90);
}

TEST_F(SessionStoreTest, AFailedStartLeavesTheOpenSessionOpen) {
    const std::int64_t first = store->start("A");
    // The trigger makes the insert inside start() fail. The closing of session A belongs to the
    // same step, so it must be undone with it.
    store->db()->exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON sessions BEGIN SELECT RAISE(ABORT, 'refused'); END");
    now = 1500;
    try {
        store->start("B");
        FAIL() << "start should have thrown";
    } catch (const SQLiteError& e) {
        EXPECT_EQ(e.message(), "refused");
    }
    EXPECT_EQ(ids(store->recent(10, false)), QList<std::int64_t>{first});
    EXPECT_EQ(store->openSession()->id, first);

    // No transaction is left behind: the next start works and commits.
    store->db()->exec("DROP TRIGGER refuse");
    const std::int64_t second = store->start("C");
    // A second store on the same file sees the new session only if the start was really committed.
    EXPECT_EQ(SessionStore(path).openSession()->id, second);
}

TEST_F(SessionStoreTest, StartReturnsTheNewRowIDAndIDsAreNotReused) {
    const std::int64_t first = store->start("A");
    now = 1100;
    const std::int64_t second = store->start("B");
    EXPECT_EQ(session(second).layoutJSON, "B");
    // Deletes the row with the highest id. Without AUTOINCREMENT, SQLite would hand that id out
    // again, and an old reference could point to a different session.
    store->db()->exec("DELETE FROM sessions WHERE id = ?", {second});
    now = 1200;
    const std::int64_t third = store->start("C");
    EXPECT_GT(third, second);
    EXPECT_EQ(ids(store->recent(10, false)), (QList<std::int64_t>{third, first}));
}

TEST_F(SessionStoreTest, EndReplacesTheNoteAndMovesTheEnd) {
    const std::int64_t id = store->start("A");
    now = 1100;
    store->end(id, "first thoughts");
    now = 1300;
    // Ending a session again overwrites both fields: the end moves from 1100 to 1300, and an empty
    // note replaces the old text.
    store->end(id, "");
    EXPECT_EQ(session(id), (StudySession{id, 1000, 1300.0, "A", ""}));
    EXPECT_FALSE(store->openSession().has_value());
    // An unknown id matches no row, which is neither an error nor a reason to add one.
    EXPECT_NO_THROW(store->end(id + 100, "nobody"));
    EXPECT_EQ(store->recent(10, false).size(), 1);
}

TEST_F(SessionStoreTest, RecentListsNewestFirstWithinTheLimit) {
    // Three sessions: the first two closed, the last open; one more left open by direct insert.
    const std::int64_t a = store->start("A");
    now = 2000;
    const std::int64_t b = store->start("B");
    now = 3000;
    const std::int64_t c = store->start("C");
    // Inserted directly, so start() does not close session C. It has the highest id but the
    // earliest start, 500, so its last place shows that the order follows the start time and not
    // the id.
    store->db()->exec("INSERT INTO sessions(started, layout_json) VALUES (?, ?)", {500.0, "old"});
    const std::int64_t old = store->db()->lastInsertRowID();

    struct Case {
        std::int64_t limit;
        bool openOnly;
        QList<std::int64_t> expected;
    };
    // Sessions a and b were closed by the starts that followed them, which leaves c and old for
    // the open-only cases. A limit of 0 means no rows, not all rows.
    const Case cases[] = {
        {10, false, {c, b, a, old}}, {2, false, {c, b}}, {0, false, {}}, {0, true, {}},
        {10, true, {c, old}},        {1, true, {c}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(ids(store->recent(k.limit, k.openOnly)), k.expected)
            << "limit " << k.limit << " openOnly " << k.openOnly;
    }
}

TEST_F(SessionStoreTest, AnOpenSessionsDurationFollowsTheClock) {
    const StudySession open{1, 1000, std::nullopt, "{}", ""};
    // An open session is measured up to the time passed in: 1042.5 - 1000 = 42.5.
    EXPECT_EQ(open.duration(1042.5), 42.5);
    EXPECT_GT(open.duration(), 1e9);  // measured against the real clock
    // The session above was built by hand and never stored, so the store still has none open.
    EXPECT_FALSE(store->openSession().has_value());
}
