/*
 * Checks a store of Bible text on a small fixture: finding books by number or loosely typed name,
 * reading verses by chapter, range or list, red-letter spans, full-text search and psalm titles.
 * The suite tests share one opened store, while the others make databases in a temporary
 * directory. Unknown names, chapters and verses give empty results; SQLiteError is kept for a
 * database or a query that can't be used.
 */
#include "corpus/KJVStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace corpus;

namespace {
struct KJVStoreTest : testsupport::StoreSuite<KJVStore> {
    static void SetUpTestSuite() { openFixture("kjv_core"); }
    static QList<std::int64_t> ids(const QList<Verse>& verses) {
        return testsupport::mapped(verses, &Verse::id);
    }
};
}  // namespace

TEST_F(KJVStoreTest, BooksAndNames) {
    ASSERT_EQ(store->books().size(), 5);
    EXPECT_EQ(store->books().first(), (Book{1, "Genesis", "genesis", 50, "Gen"}));
    EXPECT_EQ(store->books().last().num, 66);
    // Case, outer spaces and punctuation don't count, so "  JOHN!" finds book 43, and hyphens may
    // stand for the spaces of a name.
    EXPECT_EQ(store->bookNamed("Song of Solomon")->num, 22);
    EXPECT_EQ(store->bookNamed("  JOHN!")->num, 43);
    EXPECT_EQ(store->bookNamed("song-of-solomon")->num, 22);
    EXPECT_FALSE(store->bookNamed("Hezekiah").has_value());
    EXPECT_EQ(store->book(19)->chapterCount, 150);
}

TEST_F(KJVStoreTest, ChaptersCountsAndRanges) {
    EXPECT_EQ(ids(store->chapter(1, 1)), (QList<std::int64_t>{1001001, 1001002, 1001003}));
    EXPECT_EQ(store->chapter(19, 23).at(0).text, "The LORD is my shepherd; I shall not want.");
    EXPECT_TRUE(store->chapter(1, 3).isEmpty());
    EXPECT_EQ(store->verseCount(43, 3), 4);
    EXPECT_EQ(store->verseCount(43, 99), 0);
    // Both ends are included and a range may cross chapters: 1001003 is followed directly by
    // 1002001. A reversed range is empty.
    EXPECT_EQ(ids(store->versesInRange(1001002, 1002001)), (QList<std::int64_t>{1001002, 1001003, 1002001}));
    EXPECT_TRUE(store->versesInRange(1002001, 1001001).isEmpty());
}

TEST_F(KJVStoreTest, VersesByIDKeepsTheRequestedOrder) {
    // A repeated number gives its verse again, but the unknown 5 is dropped without a gap, so
    // results can't be paired with requests by index.
    EXPECT_EQ(ids(store->versesByID({43003016, 1001001, 43003016, 5})),
              (QList<std::int64_t>{43003016, 1001001, 43003016}));
    EXPECT_TRUE(store->versesByID({}).isEmpty());
    const Verse v = store->versesByID({19023003}).first();
    EXPECT_EQ(
        v, (Verse{19023003, 19, 23, 3,
                  "He restoreth my soul: he leadeth me in the paths of righteousness for his name’s sake."}));
}

TEST_F(KJVStoreTest, RedLetterSpansGroupedByVerseInStartOrder) {
    const auto spans = store->redLetterSpans(43, 3);
    EXPECT_EQ(spans.keys(), (QList<std::int64_t>{3, 16, 17}));
    // A span is a start and a length: the first covers 0 to 98, and the second starts at 100, one
    // character after the first ends.
    EXPECT_EQ(spans.value(16), (QList<RedSpan>{{0, 99}, {100, 39}}));
    EXPECT_TRUE(store->redLetterSpans(1, 1).isEmpty());
}

TEST_F(KJVStoreTest, SearchRanksAndRefusesEmptyQuestions) {
    EXPECT_EQ(ids(store->search("only begotten", 10)), QList<std::int64_t>{43003016});
    EXPECT_EQ(ids(store->search("what does the bible say about \"green pastures\"", 10)),
              QList<std::int64_t>{19023002});
    EXPECT_EQ(store->search("world", 1).size(), 1);
    EXPECT_TRUE(store->search("is it so", 10).isEmpty());
    EXPECT_TRUE(store->search("", 10).isEmpty());
    // This call takes a raw FTS5 expression, so OR is an operator and a syntax error reaches the
    // caller. The search above builds its expression from the question.
    EXPECT_EQ(ids(store->searchMatch("shepherd OR pastures", 10)).size(), 2);
    EXPECT_THROW(store->searchMatch("\"unclosed", 10), SQLiteError);
}

TEST(KJVStoreOpen, MissingDatabaseThrows) {
    QTemporaryDir dir;
    EXPECT_THROW(KJVStore(dir.path() + "/kjv_core.sqlite"), SQLiteError);
    testsupport::runSQL(dir.path() + "/empty.sqlite", "CREATE TABLE other (x)");
    EXPECT_THROW(KJVStore(dir.path() + "/empty.sqlite"), SQLiteError);
}

TEST(KJVStorePsalmTitles, ReadByChapterAndAbsentFromAnOlderDatabase) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/kjv_core.sqlite";
    testsupport::buildDatabase(path, "kjv_core.sql");
    // A database built before titles were kept has no table: no titles, no error.
    EXPECT_TRUE(KJVStore(path).psalmTitles(19, 23).isEmpty());
    testsupport::runSQL(
        path,
        "CREATE TABLE psalm_titles (verse_id INTEGER PRIMARY KEY, kind TEXT NOT NULL, text TEXT NOT NULL);"
        "INSERT INTO psalm_titles VALUES (19023001, 'psalm', 'A Psalm of David.'),"
        " (19119009, 'acrostic', 'BETH.'), (19024001, 'psalm', 'A Psalm of David.');");
    const KJVStore store(path);
    // The keys are verse numbers within the chapter, so 19119009 becomes 9. The row for psalm 24
    // must not leak into psalm 23.
    EXPECT_EQ(store.psalmTitles(19, 23), (QMap<std::int64_t, QString>{{1, "A Psalm of David."}}));
    EXPECT_EQ(store.psalmTitles(19, 119), (QMap<std::int64_t, QString>{{9, "BETH."}}));
    EXPECT_TRUE(store.psalmTitles(43, 3).isEmpty());
}
