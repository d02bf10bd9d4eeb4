/*
 * Runs the commentary store against a fixture database shared by the suite, and against temporary
 * databases where a table is missing, a file is absent or a lock is held. Fixture tests compare
 * exact row ids and texts, so an edit to the fixture's rows shifts expectations in several tests
 * at once. The scope and entry tests build their values by hand and open no database. Where the
 * claim is that a query never ran, a StatementTrace on the store's own connection counts the
 * statements.
 */
#include "StatementTrace.h"
#include "corpus/CommentaryStore.h"
#include "corpus/VerseID.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QSet>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace corpus;

namespace {

struct CommentaryStoreTest : testsupport::StoreSuite<CommentaryStore> {
    static void SetUpTestSuite() { openFixture("commentary"); }
    // Keeps the list order, so comparing the result checks the sort as well as the selection.
    // Being static, it also serves the lock test, which does not run in this fixture.
    static QList<std::int64_t> ids(const QList<CommentaryEntry>& entries) {
        return testsupport::mapped<CommentaryEntry, std::int64_t>(entries, &CommentaryEntry::id);
    }
};

// Only the chapter and verse range vary; the book stays 43, which is why the expected verse ids
// below all begin with 43.
CommentaryEntry entry(std::int64_t chapter, std::int64_t start, std::int64_t end) {
    return CommentaryEntry{1, "mhcc", 43, chapter, start, end, {}};
}

}  // namespace

TEST_F(CommentaryStoreTest, SourcesInDisplayOrderWithNullsAsEmptyText) {
    const auto& sources = store->sources();
    ASSERT_EQ(sources.size(), 3);
    EXPECT_EQ(sources[0], (CommentarySource{"mhcc", "Matthew Henry's Concise Commentary", "Henry",
                                            "A short commentary on the whole Bible.", ""}));
    EXPECT_EQ(sources[1].id, "scofield");
    EXPECT_EQ(sources[1].scope, "");
    EXPECT_EQ(sources[2].id, "tdavid");
    EXPECT_EQ(sources[2].blurb, "");
    // Collapsing the sources into a set exercises their hash together with equality: a size of 3
    // means that no two compare equal.
    EXPECT_EQ(QSet<CommentarySource>(sources.begin(), sources.end()).size(), 3);
}

// A scope that is not recognised gives no label and covers every book tried. "partial" has a label
// yet excludes none of the books tried, so coverage alone does not show that a source has notes on
// a book.
TEST(CommentarySourceScope, LabelsAndBooks) {
    struct Case {
        const char* scope;
        std::optional<QString> label;
        QList<std::int64_t> covered, notCovered;
    };
    const Case cases[] = {
        {"ot", "Old Testament only", {1, 19, 39}, {40, 66}},
        {"nt", "New Testament only", {40, 66}, {1, 39}},
        {"psalms", "Psalms only", {19}, {18, 20, 43}},
        {"partial", "Selected books", {1, 40, 66}, {}},
        {"", std::nullopt, {1, 66}, {}},
        {"OT", std::nullopt, {1, 66}, {}},  // scopes are exact texts
        {"whole", std::nullopt, {19, 43}, {}},
    };
    for (const Case& c : cases) {
        const CommentarySource source{"id", "name", "short", "blurb", c.scope};
        EXPECT_EQ(source.scopeLabel(), c.label) << c.scope;
        for (std::int64_t book : c.covered) EXPECT_TRUE(source.coversBook(book)) << c.scope << " " << book;
        for (std::int64_t book : c.notCovered)
            EXPECT_FALSE(source.coversBook(book)) << c.scope << " " << book;
    }
}

// Chapter 0 decides first: an entry with verses 3 to 7 there is still "Introduction". In a real
// chapter, start 0 means the overview, and an end below the start (7, 3) leaves just "7". For the
// verse id, a zero chapter or verse counts as 1, so (0, 3, 7) gives 43001003 and (5, 0, 0) gives
// 43005001.
TEST(CommentaryEntryValues, RangeLabelsKindsAndVerseIDs) {
    struct Case {
        CommentaryEntry entry;
        QString label;
        bool introduction, overview;
        std::int64_t verseID;
    };
    const Case cases[] = {
        {entry(0, 0, 0), "Introduction", true, false, 43001001},
        {entry(0, 3, 7), "Introduction", true, false, 43001003},
        {entry(5, 0, 0), "Overview", false, true, 43005001},
        {entry(5, 4, 4), "4", false, false, 43005004},
        {entry(5, 7, 3), "7", false, false, 43005007},
        {entry(5, 3, 7), QString("3") + QChar(0x2013) + "7", false, false, 43005003},
        {entry(150, 12, 176), QString("12") + QChar(0x2013) + "176", false, false, 43150012},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        EXPECT_EQ(c.entry.rangeLabel(), c.label);
        EXPECT_EQ(c.entry.isIntroduction(), c.introduction);
        EXPECT_EQ(c.entry.isOverview(), c.overview);
        EXPECT_EQ(c.entry.verseID(), c.verseID);
    }
    const CommentaryHit hit{1, "mhcc", 43, 3, 0, 0, "…"};
    EXPECT_TRUE(hit.isOverview());
    EXPECT_FALSE(hit.isIntroduction());
    CommentaryEntry absurd = entry(1, 1, 1);
    // The book number is multiplied by a million in a verse id, which cannot fit in 64 bits here;
    // an exception is expected instead of a wrapped number.
    absurd.book = std::numeric_limits<std::int64_t>::max();
    EXPECT_THROW(absurd.verseID(), VerseIDOverflow);
}

TEST_F(CommentaryStoreTest, EntriesOfAChapterAndTheIntroduction) {
    // Entry 11 comes before entry 6, so the order is not that of the ids.
    EXPECT_EQ(ids(store->entries("mhcc", 43, 3)), (QList<std::int64_t>{2, 3, 4, 5, 11, 6}));
    EXPECT_EQ(ids(store->entries("mhcc", 43, 0)), QList<std::int64_t>{1});
    EXPECT_TRUE(store->entries("mhcc", 43, 99).isEmpty());
    EXPECT_TRUE(store->entries("nobody", 43, 3).isEmpty());

    EXPECT_EQ(store->introduction("mhcc", 43)->text,
              "John the apostle wrote this gospel to show that Jesus is the Christ.");
    EXPECT_FALSE(store->introduction("mhcc", 1).has_value());
    // This source does have a note on book 43 (entry 7 in the covering test), so a note elsewhere
    // in the book must not be taken for an introduction.
    EXPECT_FALSE(store->introduction("scofield", 43).has_value());

    EXPECT_TRUE(store->hasEntries("mhcc", 43));
    EXPECT_TRUE(store->hasEntries("tdavid", 19));
    EXPECT_FALSE(store->hasEntries("tdavid", 43));
    EXPECT_FALSE(store->hasEntries("scofield", 1));
}

TEST_F(CommentaryStoreTest, EntryByIDReadsNullTextAsEmpty) {
    EXPECT_EQ(store->entry(4),
              (CommentaryEntry{4, "mhcc", 43, 3, 5, 5,
                               "Born of water and of the Spirit: the cleansing and the renewing "
                               "are one work."}));
    EXPECT_EQ(store->entry(10)->text, "");
    EXPECT_FALSE(store->entry(999).has_value());
}

// Both ends of a range count: verse 1 finds the 1–10 note, and verse 11 finds nothing because that
// note has ended. Where notes overlap, as at verse 5, the wider one that starts earlier comes
// first.
TEST_F(CommentaryStoreTest, EntriesCoveringAVerse) {
    struct Case {
        const char* source;
        std::int64_t verseID;
        QList<std::int64_t> expected;
    };
    const Case cases[] = {
        // Verse 5: the 1–10 and 5–5 notes, never the overview, never 6–9 or another source's note.
        {"mhcc", 43003005, {3, 4}},  {"mhcc", 43003007, {3, 5}}, {"mhcc", 43003001, {3}},
        {"mhcc", 43003016, {6}},     {"mhcc", 43003017, {6}},    {"mhcc", 43003011, {}},
        {"mhcc", 43003000, {}},  // verse 0 is the overview's slot, which never qualifies
        {"mhcc", 43000001, {}},  // nor does the introduction
        {"scofield", 43003005, {7}}, {"mhcc", 43004005, {8}},    {"tdavid", 19023004, {10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(store->entriesCovering(c.source, c.verseID)), c.expected)
            << c.source << " " << c.verseID;
}

TEST_F(CommentaryStoreTest, SearchWithTheFullTextIndex) {
    // Without the index every search comes back empty, so stop here rather than report misleading
    // failures below.
    ASSERT_TRUE(store->hasFullTextIndex());
    const auto hits = store->search("Nicodemus", 10);
    ASSERT_EQ(hits.size(), 2);
    // Gathered into a set because the test makes no promise about the ranking of the two hits.
    QSet<std::int64_t> hitIDs;
    for (const CommentaryHit& h : hits) hitIDs.insert(h.id);
    EXPECT_EQ(hitIDs, (QSet<std::int64_t>{2, 3}));

    // The inner quotes belong to the query and ask for the words as a phrase.
    const auto born = store->search("\"born again\"", 10);
    ASSERT_EQ(born.size(), 1);
    const CommentaryHit& hit = born.first();
    EXPECT_EQ(hit.id, 3);
    EXPECT_EQ(hit.source, "mhcc");
    EXPECT_EQ(hit.book, 43);
    EXPECT_EQ(hit.chapter, 3);
    EXPECT_EQ(hit.verseStart, 1);
    EXPECT_EQ(hit.verseEnd, 10);
    // A cut snippet with no highlight marks around the matched words.
    EXPECT_TRUE(hit.excerpt.contains("born again")) << hit.excerpt.toStdString();
    EXPECT_TRUE(hit.excerpt.contains(QChar(0x2026))) << hit.excerpt.toStdString();
    EXPECT_LT(hit.excerpt.size(), store->entry(3)->text.size());

    EXPECT_EQ(store->search("Spirit", 1).size(), 1);
    EXPECT_TRUE(store->search("Melchizedek", 10).isEmpty());
}

TEST_F(CommentaryStoreTest, AQuestionWithoutTermsRunsNoStatement) {
    StatementTrace trace(store->db()->handle());
    EXPECT_TRUE(store->search("what is it", 10).isEmpty());
    EXPECT_TRUE(store->search("", 10).isEmpty());
    // Only MATCH is counted, so a look for the index is still allowed to run before the terms are
    // found to be empty.
    EXPECT_EQ(trace.countContaining("MATCH"), 0);
}

TEST(CommentaryStoreWithoutIndex, SearchReturnsNothingAndRunsNoMatch) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/commentary.sqlite";
    testsupport::buildDatabase(path, "commentary.sql");
    // The entries themselves stay, including those that mention Nicodemus, so an empty result can
    // only come from the missing index.
    testsupport::runSQL(path, "DROP TABLE entries_fts;");
    CommentaryStore store(path);
    EXPECT_FALSE(store.hasFullTextIndex());

    // The trace starts after the index check above, yet one statement is still counted below: the
    // search looks for the index itself and does not reuse the earlier answer.
    StatementTrace trace(store.db()->handle());
    EXPECT_TRUE(store.search("Nicodemus", 10).isEmpty());
    EXPECT_EQ(trace.countContaining("MATCH"), 0);
    // Rules out a fallback that would scan the entries table directly.
    EXPECT_EQ(trace.countContaining("entries e"), 0);
    EXPECT_EQ(trace.statements().size(), 1);  // only the look into sqlite_master
}

TEST(CommentaryStoreOpen, MissingFileOrSourcesTableThrows) {
    QTemporaryDir dir;
    EXPECT_THROW(CommentaryStore(dir.path() + "/absent.sqlite"), SQLiteError);
    const QString path = dir.path() + "/nosources.sqlite";
    testsupport::runSQL(path, "CREATE TABLE entries (id INTEGER PRIMARY KEY);");
    // Braces are needed: CommentaryStore(path) as a statement would declare a new variable named
    // path instead of opening the file.
    EXPECT_THROW(CommentaryStore{path}, SQLiteError);
}

TEST(CommentaryStoreOpen, TheIndexCheckNeverThrows) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/commentary.sqlite";
    testsupport::buildDatabase(path, "commentary.sql");
    // Open the store before installing the handler, since the constructor reads the sources and
    // would itself be interrupted.
    CommentaryStore store(path);
    // An interrupting progress handler makes every statement fail; the check still answers.
    sqlite3_progress_handler(
        store.db()->handle(), 1, [](void*) { return 1; }, nullptr);
    // A failed check reads as "no index", so the search below returns nothing while the plain read
    // of entries throws.
    EXPECT_FALSE(store.hasFullTextIndex());
    EXPECT_THROW(store.entries("mhcc", 43, 3), SQLiteError);
    EXPECT_TRUE(store.search("Nicodemus", 10).isEmpty());
    // Removing the handler lets statements run again; the check then answers true, so the earlier
    // failure was not remembered.
    sqlite3_progress_handler(store.db()->handle(), 0, nullptr, nullptr);
    EXPECT_TRUE(store.hasFullTextIndex());
}

// A reader meeting a writer that holds the database's write lock waits for the commit instead of
// failing with "database is locked" (which the research tab showed as "nothing found"): the read
// returns, and it sees the row the writer committed, which it can only do by having waited.
TEST(CommentaryStoreBusy, AReadWaitsForAWriterAndSucceeds) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/commentary.sqlite";
    testsupport::buildDatabase(path, "commentary.sql");
    // Opened before the writer starts, so that the constructor's own reads do not meet the lock.
    CommentaryStore store(path);

    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    std::thread writer([&] {
        auto db = SQLiteDB::openWritable(path);
        // A commit holds the exclusive lock that shuts readers out; hold it a while.
        db->exec("BEGIN EXCLUSIVE");
        db->exec("INSERT INTO entries VALUES (90, 'mhcc', 43, 4, 1, 1, 'Jesus left Judaea.')");
        {
            // The mutex is released before the sleep. Held through it, it would keep the main
            // thread from waking until after the commit, and the read would no longer meet the
            // lock.
            std::lock_guard lock(mutex);
            holding = true;
        }
        changed.notify_all();
        // The store's wait for a busy database has to outlast this pause and the commit.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        db->exec("COMMIT");
    });
    {
        std::unique_lock lock(mutex);
        // The predicate covers a writer that signals before this wait begins, as well as spurious
        // wakeups.
        changed.wait(lock, [&] { return holding; });
    }
    QList<CommentaryEntry> entries;
    // A non-fatal check, so the test goes on to the join even if the read throws; leaving with the
    // thread still joinable would end the program.
    EXPECT_NO_THROW(entries = store.entries("mhcc", 43, 4));
    writer.join();
    EXPECT_TRUE(CommentaryStoreTest::ids(entries).contains(90));
}
