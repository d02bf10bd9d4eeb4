/*
 * Checks StrongsStore's lookups against a prepared fixture database: entries by number, search,
 * tagged words of a verse, lexicon articles, and where a number occurs. The tests only read, so
 * one store opened for the suite serves them all. Verse ids pack book, chapter and verse into one
 * number, and the filters by book and chapter are checked against the same few ids. Where the
 * store promises no order, the results are sorted before they are compared.
 */
#include "corpus/StrongsStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace corpus;
using IDs = QList<std::int64_t>;

namespace {

struct StrongsStoreTest : testsupport::StoreSuite<StrongsStore> {
    // Runs once before the first test of the suite, not before each one.
    static void SetUpTestSuite() { openFixture("strongs"); }
    static QStringList ids(const QList<StrongsEntry>& entries) {
        return testsupport::mapped(entries, &StrongsEntry::id);
    }
};

}  // namespace

TEST(StrongsStoreOpen, AMissingFileFails) {
    QTemporaryDir dir;
    EXPECT_THROW(StrongsStore(dir.path() + "/none.sqlite"), SQLiteError);
}

TEST_F(StrongsStoreTest, EntriesAreLookedUpUpperCased) {
    const StrongsEntry g25{"G25", "ἀγαπάω", "agapaō", "ag-ap-ah'-o", "to love", "verb", "greek"};
    EXPECT_EQ(store->entry("G25"), g25);
    EXPECT_EQ(store->entry("g25"), g25);
    EXPECT_EQ(store->entry("G26")->partOfSpeech, "");  // NULL reads as empty text
    // The lookup changes case but does not trim, so a trailing space finds nothing. search() does
    // trim spaces.
    EXPECT_FALSE(store->entry("G25 ").has_value());
    EXPECT_FALSE(store->entry("G99999").has_value());
}

TEST_F(StrongsStoreTest, SearchDecidesBetweenNumbersAndFullText) {
    // The cases follow the choice search() makes: a bare number tries G and H in front of it, a
    // letter with digits is looked up as one entry, and the rest goes to the full text. The limit
    // applies only to the last, so "25" gives two entries even with limit 0.
    const struct {
        const char* query;
        std::int64_t limit;
        QStringList expected;
    } cases[] = {
        {" 25 ", 1, {"G25", "H25"}},  // a bare number: Greek then Hebrew, whatever the limit
        {"25", 0, {"G25", "H25"}},
        {"\t430\u00a0", 40, {"H430"}},  // tab and no-break space are trimmed
        {"+25", 40, {}},                // converts, but "G+25" names nothing
        {"g25", 40, {"G25"}},
        {"H430", 40, {"H430"}},
        {"H99999", 40, {}},      // a typed number never falls back to the full text
        {"g25x", 40, {"H157"}},  // not a number: full-text search
        {"Gx", 40, {}},          // full text, but too short to be a search term
        {"G", 40, {}},
        {"   ", 40, {}},
        {"", 40, {}},
        {"the and", 40, {}},  // stop words only
        {"25\n", 40, {}},     // line breaks are not trimmed: full text, no term
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ids(store->search(QString::fromUtf8(c.query), c.limit)), c.expected) << c.query;
    }
}

TEST_F(StrongsStoreTest, FullTextSearchHonoursTheLimit) {
    // The rank order is the engine's; which entries match and how many come back is the store's.
    QStringList love = ids(store->search("love", 40));
    love.sort();
    EXPECT_EQ(love, (QStringList{"G25", "G26", "H157"}));
    EXPECT_EQ(store->search("love", 1).size(), 1);
    // Upper case finds the same entries, so matching ignores case.
    EXPECT_EQ(store->search("AFFECTION", 40).size(), 2);
    EXPECT_EQ(store->search("affection", 40).first().language, "greek");  // the shorter entry ranks first
}

TEST_F(StrongsStoreTest, TaggedWordsSplitOnSingleSpaces) {
    // 43003016 is book 43, chapter 3, verse 16. One word may carry several numbers, as "the world"
    // does, and a word with empty text keeps its place. Numbers come back as stored: g1080 is not
    // upper-cased here.
    EXPECT_EQ(store->taggedWords(43003016), (QList<TaggedWord>{
                                                {1, "For", {}},
                                                {2, "God", {"G2316"}},
                                                {3, "so", {}},
                                                {4, "loved", {"G25"}},
                                                {5, "the world", {"G3588", "G2889"}},
                                                {6, "", {"G3439", "g1080"}},
                                            }));
    EXPECT_TRUE(store->taggedWords(43003017).isEmpty());
}

TEST_F(StrongsStoreTest, LexiconArticlesBySource) {
    using Articles = QList<std::pair<QString, QString>>;
    // The lower-case number is accepted as in entry(). G26 has an entry but no article, which
    // gives an empty list and no error.
    EXPECT_EQ(store->lexiconArticles("h430"),
              (Articles{{"bdb", "plural of intensity"}, {"zz-later", "A later article."}}));
    EXPECT_TRUE(store->lexiconArticles("G26").isEmpty());
}

TEST_F(StrongsStoreTest, OccurrencesAndCountsOverAllBooksOrOne) {
    // The limit of 61 is above the five matches, so all are returned, by rising verse id. A limit
    // of 2 keeps the lowest two.
    EXPECT_EQ(store->occurrences("g25", std::nullopt, 61),
              (IDs{40005044, 43003016, 43003035, 43013034, 62004010}));
    EXPECT_EQ(store->occurrences("G25", std::nullopt, 2), (IDs{40005044, 43003016}));
    // With a book given, only its verses remain: 43003016, 43003035 and 43013034 all belong to
    // book 43.
    EXPECT_EQ(store->occurrences("G25", 43, 61), (IDs{43003016, 43003035, 43013034}));
    EXPECT_EQ(store->occurrences("G25", 43, 1), (IDs{43003016}));
    EXPECT_TRUE(store->occurrences("G25", 1, 61).isEmpty());

    EXPECT_EQ(store->occurrenceCount("G25", std::nullopt), 5);
    EXPECT_EQ(store->occurrenceCount("g25", 43), 3);
    EXPECT_EQ(store->occurrenceCount("G25", 2), 0);
    EXPECT_EQ(store->occurrenceCount("G9999", std::nullopt), 0);

    using Counts = QList<std::pair<std::int64_t, std::int64_t>>;
    // The counts per book add up to the total above: 1 + 3 + 1 = 5. Books without a match are left
    // out instead of listed with 0.
    EXPECT_EQ(store->occurrencesByBook("g25"), (Counts{{40, 1}, {43, 3}, {62, 1}}));
    EXPECT_TRUE(store->occurrencesByBook("G9999").isEmpty());
}

TEST_F(StrongsStoreTest, LemmasOfABookAndOfAChapter) {
    QStringList book = store->bookLemmas(43);
    book.sort();
    // G25 occurs in three verses of book 43 but is listed once, since each number appears a single
    // time.
    EXPECT_EQ(book, (QStringList{"G2316", "G25", "G26"}));
    EXPECT_TRUE(store->bookLemmas(2).isEmpty());

    QStringList chapter = store->lemmasInChapter(43, 3);
    chapter.sort();
    // G26 belongs to book 43 but not to its chapter 3, so it drops out here.
    EXPECT_EQ(chapter, (QStringList{"G2316", "G25"}));
    EXPECT_EQ(store->lemmasInChapter(1, 1), (QStringList{"H430"}));
    EXPECT_TRUE(store->lemmasInChapter(43, 4).isEmpty());
}
