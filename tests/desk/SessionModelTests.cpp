/*
 * Drives the session model through starting, chapter visits and ending, over a real SQLite store
 * in a temporary folder. The fixture's clock reads one variable that a test moves by hand, so
 * durations are exact and nothing waits. Starting opens a row with the layout snapshot, visits
 * gather in the model while the session runs, and ending closes the row and hands an entry to the
 * study log callback. The tests compare the model's state and signals with the stored rows and the
 * logged calls.
 */
#include "desk/SessionModel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>
#include <limits>

using desk::SessionModel;

namespace {

struct LogCall {
    QString entry, longDate, isoDay;
};

// A session store in a temporary folder with a clock the test moves.
struct SessionModelTest : ::testing::Test {
    // The order of these members matters: the path needs the folder, the store needs the path and
    // the clock, and the model points to the store. Destruction runs in reverse, so the model goes
    // before its store and the folder last.
    QTemporaryDir dir;
    double now = 1'800'000'000;  // 2027-01-15
    corpus::UnixClock clock = [this] { return now; };
    QString path = dir.path() + "/sessions.sqlite";
    corpus::SessionStore store{path, clock};
    SessionModel model{&store, clock};
    QList<LogCall> logged;

    void SetUp() override {
        model.currentLayoutJSON = [] { return QStringLiteral("{\"snapshot\":1}"); };
        model.appendStudyLog = [this](const QString& e, const QString& d, const QString& day) {
            logged.append({e, d, day});
        };
    }
};

}  // namespace

TEST_F(SessionModelTest, StartingTwiceKeepsOneSession) {
    QSignalSpy changed(&model, &SessionModel::activeSessionChanged);
    EXPECT_EQ(model.start(), SessionModel::StartOutcome::started);
    ASSERT_TRUE(model.activeSession());
    EXPECT_EQ(model.activeSession()->layoutJSON, "{\"snapshot\":1}");
    EXPECT_EQ(model.activeSession()->started, now);

    now += 60;
    EXPECT_EQ(model.start(), SessionModel::StartOutcome::alreadyActive);
    EXPECT_EQ(store.recent(10, false).size(), 1);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(SessionModelTest, ASessionLeftOpenByAnEarlierRunIsNotTakenUp) {
    // The row is opened through the store itself, so no model holds it as its active session.
    const auto earlier = store.start("{}");
    SessionModel later(&store, clock);
    EXPECT_FALSE(later.activeSession());
    later.end("ignored");  // nothing to end
    EXPECT_FALSE(store.recent(1, false).first().ended);

    now += 600;
    EXPECT_EQ(later.start(), SessionModel::StartOutcome::started);
    const auto sessions = store.recent(10, false);
    ASSERT_EQ(sessions.size(), 2);
    EXPECT_EQ(sessions.last().id, earlier);
    // The old row ends at its own start and not at the present time, so the 600 seconds in between
    // are not counted as study.
    EXPECT_EQ(sessions.last().ended, sessions.last().started);  // closed with zero duration
}

TEST_F(SessionModelTest, WithoutAStoreNothingStartsOrEnds) {
    SessionModel bare(nullptr, clock);
    bool logged = false;
    bare.appendStudyLog = [&](const QString&, const QString&, const QString&) { logged = true; };
    EXPECT_EQ(bare.start(), SessionModel::StartOutcome::noStore);
    EXPECT_FALSE(bare.activeSession());
    bare.end("note");
    EXPECT_FALSE(logged);
}

TEST_F(SessionModelTest, AStoreAtFirstUseIsAskedForOnlyWhenASessionStarts) {
    int asked = 0;
    SessionModel lazy(SessionModel::StoreAtFirstUse{[&] {
                          ++asked;
                          return &store;
                      }},
                      clock);
    // Ending with no active session returns without asking for the store, so the counter stays at
    // zero until the start below.
    lazy.end("nothing to end");
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(lazy.start(), SessionModel::StartOutcome::started);
    EXPECT_GT(asked, 0);
    EXPECT_EQ(store.recent(10, false).size(), 1);
}

TEST_F(SessionModelTest, VisitsKeepEachChapterOnceInTheOrderOfItsLatestVisit) {
    model.recordVisit("Genesis 1");  // no session yet
    EXPECT_TRUE(model.visited().isEmpty());

    model.start();
    // The second visit to Genesis 1 moves it behind John 3 instead of adding it again.
    for (const char* label : {"Genesis 1", "John 3", "Genesis 1"}) model.recordVisit(label);
    EXPECT_EQ(model.visited(), QStringList({"John 3", "Genesis 1"}));
    model.recordVisit("John 3");
    EXPECT_EQ(model.visited(), QStringList({"Genesis 1", "John 3"}));
    QSignalSpy changed(&model, &SessionModel::visitedChanged);
    // John 3 is already last, so the list stays the same and no signal is sent.
    model.recordVisit("John 3");
    EXPECT_EQ(model.visited(), QStringList({"Genesis 1", "John 3"}));
    EXPECT_EQ(changed.count(), 0);
}

// Seconds are rounded up to whole minutes before the hours are split off: 3541 seconds become 60
// minutes and so "1 h 0 min", never "60 min". Negative and NaN durations read as zero.
TEST(SessionDuration, FormatsWholeMinutesAndHours) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0 min"},
        {1, "1 min"},  // a started minute counts whole
        {59, "1 min"},
        {60, "1 min"},
        {61, "2 min"},
        {58 * 60 + 59, "59 min"},
        {59 * 60 + 1, "1 h 0 min"},
        {3600, "1 h 0 min"},
        {125 * 60, "2 h 5 min"},
        {25 * 3600 + 1, "25 h 1 min"},
        {-30, "0 min"},
        {std::numeric_limits<double>::quiet_NaN(), "0 min"},
    };
    for (const auto& c : cases) EXPECT_EQ(desk::formatSessionDuration(c.seconds), c.text) << c.seconds;
}

TEST_F(SessionModelTest, EndingClosesTheRowAndLogsTheEntry) {
    // The chapter on the desk at the start is the first one read, before any move.
    model.currentChapterLabel = [] { return QStringLiteral("Psalm 23"); };
    model.start();
    EXPECT_EQ(model.visited(), QStringList{"Psalm 23"});
    // Kept because the clock moves on below, while the log entry is headed and dated by the start
    // of the session.
    const double started = now;
    model.recordVisit("Genesis 1");
    model.recordVisit("John 3");
    now += 125 * 60;
    model.end("  Light before the sun.\n");

    const auto row = store.recent(1, false).first();
    EXPECT_EQ(row.ended, now);
    EXPECT_EQ(row.note, "  Light before the sun.\n");  // stored as typed
    EXPECT_FALSE(model.activeSession());
    EXPECT_TRUE(model.visited().isEmpty());

    ASSERT_EQ(logged.size(), 1);
    // The log gets the note trimmed, unlike the row, and the chapters in the order of their
    // visits. The 7500 seconds on the clock give 2 h 5 min.
    EXPECT_EQ(logged[0].entry,
              "\n## " + SessionModel::shortTime(started) +
                  " · 2 h 5 min\n\nLight before the sun.\n\nRead: Psalm 23 · Genesis 1 · John 3\n");
    EXPECT_EQ(logged[0].longDate, SessionModel::longDate(started));
    EXPECT_EQ(logged[0].isoDay, QDateTime::fromSecsSinceEpoch(qint64(started)).date().toString(Qt::ISODate));
}

TEST_F(SessionModelTest, ABlankNoteGivesNoParagraph) {
    model.start();
    now += 58 * 60 + 30;  // a started minute counts whole: 59 min
    model.end(" \n\t ");
    EXPECT_EQ(store.recent(1, false).first().note, " \n\t ");
    ASSERT_EQ(logged.size(), 1);
    // 3510 is the 58 minutes 30 seconds added above, which takes the clock back to the start. No
    // chapter was visited, so the entry has no "Read:" line either.
    EXPECT_EQ(logged[0].entry, "\n## " + SessionModel::shortTime(now - 3510) + " · 59 min\n\n");
}

TEST_F(SessionModelTest, WithNoVaultTheSessionClosesAndNothingIsLogged) {
    // The start-up wiring holds the vault weakly: once it is gone the callback does nothing.
    auto* vault = new QObject;
    QPointer<QObject> weakVault(vault);
    model.appendStudyLog = [&, weakVault](const QString& e, const QString& d, const QString& day) {
        if (weakVault) logged.append({e, d, day});
    };
    // Deleting the object clears the QPointer copied into the callback, so the callback finds null
    // and appends nothing.
    delete vault;
    model.start();
    now += 3600;
    model.end("kept");
    EXPECT_TRUE(logged.isEmpty());
    EXPECT_EQ(store.recent(1, false).first().note, "kept");
    EXPECT_EQ(store.recent(1, false).first().ended, now);
    EXPECT_FALSE(model.activeSession());

    SessionModel unwired(&store, clock);  // never wired: the default callback writes nothing
    unwired.start();
    unwired.end("");
    EXPECT_FALSE(unwired.activeSession());
}

TEST_F(SessionModelTest, StoreErrorsOnStartChangeNothingAndOnEndStillLog) {
    // Without its table the store cannot insert a row, and the failed start must leave no active
    // session behind.
    testsupport::runSQL(path, "DROP TABLE sessions");
    EXPECT_EQ(model.start(), SessionModel::StartOutcome::failed);
    EXPECT_FALSE(model.activeSession());

    // With the table back, the same model starts normally, so a failed start does not block the
    // next one. The second drop then makes closing the row fail, yet the entry is logged and the
    // session ends.
    testsupport::runSQL(path,
                        "CREATE TABLE sessions(id INTEGER PRIMARY KEY AUTOINCREMENT, started REAL NOT NULL, "
                        "ended REAL, layout_json TEXT NOT NULL, track_uri TEXT, track_name TEXT, "
                        "note TEXT NOT NULL DEFAULT '')");
    EXPECT_EQ(model.start(), SessionModel::StartOutcome::started);
    testsupport::runSQL(path, "DROP TABLE sessions");
    now += 60;
    model.end("lost");
    EXPECT_EQ(logged.size(), 1);
    EXPECT_FALSE(model.activeSession());
}

TEST_F(SessionModelTest, TheStudyLogDayIsTheLocalDay) {
    // 03:30 UTC on 16 December is still the evening of the 15th in California.
    const QByteArray oldTZ = qgetenv("TZ");
    // The zone belongs to the whole process, and tzset makes the C library read the changed
    // variable. Los Angeles is eight hours behind UTC in December, so 03:30 becomes 19:30 of the
    // day before.
    qputenv("TZ", "America/Los_Angeles");
    tzset();
    now = QDateTime(QDate(2026, 12, 16), QTime(3, 30), Qt::UTC).toSecsSinceEpoch();
    model.start();
    model.end("");
    // A null value means the variable was not set, which differs from set but empty. The zone is
    // put back before the assertions, since a failing ASSERT leaves the test at once and later
    // tests would run in the wrong zone.
    if (oldTZ.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTZ);
    tzset();

    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0].isoDay, "2026-12-15");
    EXPECT_TRUE(logged[0].longDate.contains("15")) << logged[0].longDate.toStdString();
    EXPECT_FALSE(logged[0].longDate.contains("16")) << logged[0].longDate.toStdString();
}
