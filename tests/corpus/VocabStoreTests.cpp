/*
 * Runs the vocabulary store against a real SQLite file under a temporary home, covering the
 * schema, encounter counts, word statuses and chapter coverage. The fixture gives the store a
 * clock the tests can move, and reads the tables directly where the store's own methods don't show
 * the stored times. Encounters and statuses live in separate tables joined only by the word's id,
 * so a word can be known without having been met.
 */
#include "corpus/VocabStore.h"
#include "platform/AppPaths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QFile>

using namespace corpus;
using Status = VocabStore::Status;

namespace {

struct Encounter {
    std::int64_t count;
    double firstSeen, lastSeen;
    bool operator==(const Encounter&) const = default;
};

// Members are initialised in the order they are declared, so the order matters: the temporary home
// exists before the path is computed, and the path before the store opens it. The store's clock is
// a lambda that reads now at each call, so a test moves time on just by assigning to it.
struct VocabStoreTest : ::testing::Test {
    testsupport::TempHome home;
    double now = 10;
    QString path = platform::AppPaths::applicationSupport() + "/vocab.sqlite";
    VocabStore store{path, [this] { return now; }};

    // Reads the row itself, because encounterCount gives neither of the two times. An empty
    // optional means no row, which a count of 0 could not tell apart from a stored zero.
    std::optional<Encounter> encounter(const QString& id) {
        const auto rows = store.db()->query<Encounter>(
            "SELECT count, first_seen, last_seen FROM encounters WHERE strongs = ?", {id}, [](auto& s) {
                return Encounter{s.int64(0), s.doubleValue(1), s.doubleValue(2)};
            });
        if (rows.isEmpty()) return std::nullopt;
        return rows.first();
    }
    // Returns -1 when the word has no row; the tests' clock never takes that value, so it can't be
    // mistaken for a stored time.
    double updated(const QString& id) {
        return store.db()
            ->query<double>("SELECT updated FROM statuses WHERE strongs = ?", {id},
                            [](auto& s) { return s.doubleValue(0); })
            .value(0, -1);
    }
};

}  // namespace

TEST(VocabStoreOpen, CreatesBothTablesAndAReopenKeepsRows) {
    testsupport::TempHome home;
    const QString path = platform::AppPaths::applicationSupport() + "/vocab.sqlite";
    {
        VocabStore store(path);
        EXPECT_TRUE(QFile::exists(path));
        // SQLite keeps the text of each CREATE statement, so spacing and the inner SQL comment are
        // part of this comparison. Any edit to the schema text, even a cosmetic one, has to be
        // repeated here. Ordering by rowid gives the order in which the tables were created.
        const auto sql =
            store.db()->query<QString>("SELECT sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid",
                                       {}, [](auto& s) { return s.text(0); });
        EXPECT_EQ(sql, (QStringList{"CREATE TABLE encounters(\n"
                                    "    strongs TEXT PRIMARY KEY,\n"
                                    "    count INTEGER NOT NULL DEFAULT 0,\n"
                                    "    first_seen REAL NOT NULL,\n"
                                    "    last_seen REAL NOT NULL\n"
                                    ")",
                                    "CREATE TABLE statuses(\n"
                                    "    strongs TEXT PRIMARY KEY,\n"
                                    "    status TEXT NOT NULL,          -- 'learning' | 'known'\n"
                                    "    updated REAL NOT NULL\n"
                                    ")"}));
        store.recordEncounters({"G25"});
        store.setStatus("G25", Status::known);
    }
    // The first store was destroyed at the end of its block, so these values come from the file,
    // and opening existing tables must not recreate or empty them.
    VocabStore again(path);
    EXPECT_EQ(again.encounterCount("G25"), 1);
    EXPECT_EQ(again.status("G25"), Status::known);
}

TEST_F(VocabStoreTest, EncountersCountVisitsAndKeepTheFirstTime) {
    store.recordEncounters({"A", "B"});
    now = 20;
    // The second visit raises the count to 2 and moves last_seen to 20, while first_seen stays at
    // 10.
    store.recordEncounters({"A", "B"});
    EXPECT_EQ(encounter("A"), (Encounter{2, 10, 20}));
    EXPECT_EQ(encounter("B"), (Encounter{2, 10, 20}));

    now = 30;
    // Duplicates within one list are counted one by one: C goes from no row to 2, with both times
    // at 30.
    store.recordEncounters({"C", "C"});
    EXPECT_EQ(encounter("C"), (Encounter{2, 30, 30}));

    store.recordEncounters({});
    EXPECT_EQ(store.encounterCount("A"), 2);
    EXPECT_EQ(store.encounterCount("never"), 0);
}

TEST_F(VocabStoreTest, AFailingIDStopsTheListAndKeepsTheOnesBefore) {
    // The trigger makes the database refuse one id, which gives a failure in the middle of a list.
    // A was written before it and stays; C comes after it and is never reached, so the list is not
    // all-or-nothing.
    store.db()->exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON encounters WHEN NEW.strongs = 'BAD'\n"
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(store.recordEncounters({"A", "BAD", "C"}), SQLiteError);
    EXPECT_EQ(store.encounterCount("A"), 1);
    EXPECT_EQ(store.encounterCount("C"), 0);
}

TEST_F(VocabStoreTest, StatusesAreSetReplacedAndCleared) {
    EXPECT_EQ(store.status("G25"), std::nullopt);
    store.setStatus("G25", Status::learning);
    EXPECT_EQ(store.status("G25"), Status::learning);
    EXPECT_EQ(updated("G25"), 10);

    now = 50;
    store.setStatus("G25", Status::known);
    EXPECT_EQ(store.status("G25"), Status::known);
    EXPECT_EQ(updated("G25"), 50);

    store.setStatus("G25", std::nullopt);
    EXPECT_EQ(store.status("G25"), std::nullopt);
    EXPECT_EQ(updated("G25"), -1);  // the row is gone
    // Clearing a word that has no status is allowed and does nothing, so callers need not look
    // first.
    EXPECT_NO_THROW(store.setStatus("H1", std::nullopt));
}

TEST_F(VocabStoreTest, OnlyTheExactStatusTextsAreStatuses) {
    const struct {
        const char* stored;
        std::optional<Status> read;
    } cases[] = {
        {"learning", Status::learning}, {"known", Status::known}, {"Known", std::nullopt},
        {" known", std::nullopt},       {"", std::nullopt},       {"mastered", std::nullopt},
    };
    for (const auto& c : cases) {
        // Writes past setStatus, so the table can hold texts the enum has no value for; these must
        // read as no status rather than raise an error. REPLACE is needed because every case
        // reuses the primary key G1.
        store.db()->exec("INSERT OR REPLACE INTO statuses VALUES ('G1', ?, 0.0)", {c.stored});
        EXPECT_EQ(store.status("G1"), c.read) << c.stored;
        EXPECT_EQ(VocabStore::statusFromRaw(c.stored), c.read) << c.stored;
    }
    // Walks the whole list of statuses, so one added there must survive the trip to its text and
    // back.
    for (Status s : VocabStore::allStatuses())
        EXPECT_EQ(VocabStore::statusFromRaw(VocabStore::rawValue(s)), s);
}

TEST_F(VocabStoreTest, IDsDifferingInLetterCaseAreDifferentWords) {
    store.recordEncounters({"G25"});
    store.setStatus("g25", Status::known);
    EXPECT_EQ(store.encounterCount("G25"), 1);
    EXPECT_EQ(store.encounterCount("g25"), 0);
    EXPECT_EQ(store.status("G25"), std::nullopt);
    EXPECT_EQ(store.status("g25"), Status::known);
    // Coverage keeps the case distinction too: G25 was met, but the known status belongs to g25,
    // giving 1 and 0.
    EXPECT_EQ(store.coverage({"G25"}), std::make_pair(std::int64_t{1}, std::int64_t{0}));
}

TEST_F(VocabStoreTest, CoverageCountsDistinctWordsMetAndKnown) {
    store.recordEncounters({"A", "B", "D", "F"});
    store.setStatus("C", Status::known);
    store.setStatus("F", Status::known);
    store.setStatus("D", Status::learning);
    store.setStatus("E", Status::learning);

    // The two figures are counted independently. For A, B, C the first two were met and only C is
    // known, giving 2 and 1; F is both and adds to each. A repeated lemma counts once, and one
    // with no row, such as X, adds nothing.
    const struct {
        QStringList lemmas;
        std::int64_t encountered, known;
    } cases[] = {
        {{}, 0, 0},         {{"A", "A"}, 1, 0},      {{"A", "B", "C"}, 2, 1},  // C known without being met
        {{"F"}, 1, 1},      {{"A", "X", "C"}, 1, 1}, {{"E"}, 0, 0},  // learning and never met: neither figure
        {{"D"}, 1, 0},                                               // learning and met: encountered only
        {{"a", "b"}, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store.coverage(c.lemmas), std::make_pair(c.encountered, c.known))
            << c.lemmas.join(",").toStdString();
    }
}
