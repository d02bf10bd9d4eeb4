// The built commentary module through the commentary store.
#include "corpus/CommentaryStore.h"
#include "support/TestSupport.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace corpus;

namespace {

// Opens the module afresh for each test. The store is held by pointer so that it can be created in
// SetUp, after the file has been required, rather than when the fixture object is constructed.
class CommentaryModuleData : public ::testing::Test {
protected:
    void SetUp() override {
        const QString path = testsupport::resourcesDir() + "/commentary.sqlite";
        TOVRAMERE_REQUIRE_RESOURCE(path);
        store = std::make_unique<CommentaryStore>(path);
    }
    std::unique_ptr<CommentaryStore> store;
};

TEST_F(CommentaryModuleData, ThreeSourcesWithTheirFields) {
    const auto& sources = store->sources();
    // The exact count is asserted first because the lines below index the list, and their order is
    // part of what is checked.
    ASSERT_EQ(sources.size(), 3);
    EXPECT_EQ(sources[0].id, "mhcc");
    EXPECT_EQ(sources[1].id, "scofield");
    EXPECT_EQ(sources[2].id, "tdavid");
    for (const CommentarySource& s : sources)
        EXPECT_FALSE(s.name.isEmpty() || s.shortName.isEmpty() || s.blurb.isEmpty()) << qPrintable(s.id);
    // Whole-Bible commentators show no scope; the Treasury of David is the Psalms only.
    EXPECT_FALSE(sources[0].scopeLabel().has_value());
    EXPECT_FALSE(sources[1].scopeLabel().has_value());
    EXPECT_EQ(sources[2].scopeLabel(), "Psalms only");
    // Book 43 is John, outside the Psalms. Below, book 18 is Job, the neighbour just before the
    // Psalms, where an error of one in the book number would show.
    EXPECT_FALSE(sources[2].coversBook(43));
    EXPECT_TRUE(store->hasEntries("scofield", 66));
    EXPECT_FALSE(store->hasEntries("tdavid", 18));
}

TEST_F(CommentaryModuleData, JohnThreeSixteenFromMatthewHenryAndScofield) {
    // Matthew Henry's section on Nicodemus runs to verse 21 though the module links only 1-8.
    const auto henry = store->entriesCovering("mhcc", 43003016);
    // The lookup is by range, not by first verse: verse 16 has to find the section that starts at
    // verse 1. Exactly one entry may answer, so overlapping sections would fail here.
    ASSERT_EQ(henry.size(), 1);
    EXPECT_EQ(henry[0].rangeLabel(), "1–21");
    EXPECT_TRUE(henry[0].text.contains("God so loved the world"));
    // The section's heading is kept out of the text, since rangeLabel already supplies the verses.
    EXPECT_FALSE(henry[0].text.startsWith("Verses"));

    const auto scofield = store->entriesCovering("scofield", 43003016);
    ASSERT_EQ(scofield.size(), 1);
    // An entry on a single verse shows one number, not a range such as 16–16.
    EXPECT_EQ(scofield[0].rangeLabel(), "16");
    EXPECT_TRUE(scofield[0].text.startsWith("**perish**"));
    // <reference osisRef="mr 2:22"> became a verse link.
    EXPECT_TRUE(scofield[0].text.contains("[Mark 2:22](verse://41002022)"));
}

TEST_F(CommentaryModuleData, TreasuryOfDavidSplitsAPsalmByVerse) {
    const auto first = store->entriesCovering("tdavid", 19023001);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first[0].text.contains("The Lord is my shepherd"));
    // Finding the heading of verse 2 here would mean that the split ran on into the next verse's
    // exposition.
    EXPECT_FALSE(first[0].text.contains("Verse 2."));
    const auto psalm = store->entries("tdavid", 19, 23);
    ASSERT_FALSE(psalm.isEmpty());
    // The overview has to come before the verse entries in the chapter's list.
    EXPECT_TRUE(psalm[0].isOverview());
    EXPECT_TRUE(psalm[0].text.contains("pearl of psalms"));
    // Each of the six verses has its own exposition.
    for (std::int64_t verse = 1; verse <= 6; ++verse)
        EXPECT_FALSE(store->entriesCovering("tdavid", 19023000 + verse).isEmpty()) << verse;
    // Psalm 119, laid out verse group by verse group, still reaches its last verse.
    EXPECT_FALSE(store->entriesCovering("tdavid", 19119176).isEmpty());
}

TEST_F(CommentaryModuleData, BookIntroductionsAndChapterOverviews) {
    struct Case {
        const char* source;
        std::int64_t book;
        const char* opening;
    };
    for (const Case& c : {Case{"mhcc", 1, "Genesis is a name taken from the Greek"},
                          Case{"scofield", 1, "[Read first chapter of Genesis](verse://1001001)"},
                          Case{"scofield", 43, "[Read first chapter of John](verse://43001001)"}}) {
        const auto intro = store->introduction(c.source, c.book);
        ASSERT_TRUE(intro.has_value()) << c.source << " " << c.book;
        EXPECT_EQ(intro->rangeLabel(), "Introduction");
        // An introduction belongs to no verse, so its id points to the book's first one: for book
        // 43, 43'000'000 + 1'001 = 43'001'001. That gives callers a real place to open.
        EXPECT_EQ(intro->verseID(), c.book * 1'000'000 + 1'001);
        EXPECT_TRUE(intro->text.startsWith(c.opening)) << qPrintable(intro->text.left(80));
    }
    // Scofield's Genesis introduction ends before the note on Elohim, which is verse 1's.
    EXPECT_FALSE(store->introduction("scofield", 1)->text.contains("Elohim* (sometimes"));
    // The other half of the split: the note left out of the introduction must open the entry for
    // Genesis 1:1, so that no text is lost between them.
    EXPECT_TRUE(store->entriesCovering("scofield", 1001001)[0].text.startsWith("*Elohim*"));
    // A source without an introduction gives an empty optional, even for a book it covers.
    EXPECT_FALSE(store->introduction("tdavid", 19).has_value());

    // Matthew Henry's chapter outline is the chapter's overview; the section heading is not text.
    const auto john3 = store->entries("mhcc", 43, 3);
    // The overview comes first, then the sections in verse order; the one between is the section
    // on verses 1–21 that covers verse 16.
    ASSERT_EQ(john3.size(), 3);
    EXPECT_EQ(john3[0].rangeLabel(), "Overview");
    EXPECT_TRUE(john3[0].text.startsWith("Christ's discourse with Nicodemus. (1-21)"));
    EXPECT_EQ(john3[2].rangeLabel(), "22–36");
}

TEST_F(CommentaryModuleData, EntriesKeepTheModelsShape) {
    // Counts the rows that break any one rule, so a single bad entry fails the test. Chapter 0 is
    // the introduction and must have both verses at 0; within a chapter, a start of 0 is allowed,
    // but a positive start may not lie after its end. The LIKE patterns look for source markup
    // that should have been converted.
    const auto bad = store->db()->query<std::int64_t>(
        "SELECT count(*) FROM entries WHERE text = '' OR book NOT BETWEEN 1 AND 66 OR chapter < 0"
        " OR (chapter = 0 AND (verse_start <> 0 OR verse_end <> 0))"
        " OR (chapter > 0 AND verse_start > 0 AND verse_end < verse_start)"
        " OR text LIKE '%<div%' OR text LIKE '%<reference%' OR text LIKE '%<hi %'",
        {}, [](const SQLiteDB::Statement& s) { return s.int64(0); });
    // count(*) without grouping returns one row even when nothing matches, so index 0 exists.
    EXPECT_EQ(bad[0], 0);
}

TEST_F(CommentaryModuleData, FullTextSearchFindsPropitiation) {
    ASSERT_TRUE(store->hasFullTextIndex());
    const auto hits = store->search("propitiation", 30);
    ASSERT_FALSE(hits.isEmpty());
    QSet<QString> sources;
    for (const CommentaryHit& h : hits) {
        // Only the stem is required, in either case, so an excerpt with a related form such as
        // propitiatory is accepted too.
        EXPECT_TRUE(h.excerpt.contains("propitiat", Qt::CaseInsensitive)) << qPrintable(h.excerpt);
        sources.insert(h.source);
    }
    // Two different sources among the hits show that the search is not confined to one commentary.
    EXPECT_GE(sources.size(), 2);
}

}  // namespace
