/*
 * Checks what the apparatus store reads from a small fixture database: profiles, topics,
 * cross-references, glosses, people, places and years, and also the strict integer parser. The
 * fixture is opened once for the suite and its tests only query it, so they don't depend on their
 * order. Expected lists are compared whole, which fixes the order of the rows as well as their
 * content. Verse ids are book × 1000000 + chapter × 1000 + verse, so a chapter is a range of ids.
 */
#include "corpus/ApparatusStore.h"
#include "corpus/StrictInteger.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace corpus;
using IDs = QList<std::int64_t>;

namespace {

struct ApparatusStoreTest : testsupport::StoreSuite<ApparatusStore> {
    // Runs once before the first test of the suite, not before each one.
    static void SetUpTestSuite() { openFixture("apparatus"); }
    // Reduces rows to their names and keeps their order, so the comparisons still check the
    // sorting.
    static QStringList names(const QList<Person>& people) {
        return testsupport::mapped(people, &Person::name);
    }
    static QStringList names(const QList<Place>& places) { return testsupport::mapped(places, &Place::name); }
};

}  // namespace

TEST(ApparatusStoreOpen, AMissingFileFailsAndNothingIsCreated) {
    QTemporaryDir dir;
    // SQLite can create a missing database when opening it, so the test also looks for a file left
    // behind by the failed open.
    EXPECT_THROW(ApparatusStore(dir.path() + "/none.sqlite"), SQLiteError);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/none.sqlite"));
}

// Book 2 is known to have no rows in the fixture. List queries then give an empty list, and
// lookups of a single item give no value, rather than an error.
TEST_F(ApparatusStoreTest, AChapterWithoutApparatusGivesEmptyLists) {
    EXPECT_TRUE(store->profiles(2, 1).isEmpty());
    EXPECT_TRUE(store->topicTags(2, 1).isEmpty());
    EXPECT_TRUE(store->glosses(2, 1).isEmpty());
    EXPECT_TRUE(store->people(2, 1).isEmpty());
    EXPECT_TRUE(store->places(2, 1).isEmpty());
    EXPECT_TRUE(store->chapterYears(2).isEmpty());
    EXPECT_FALSE(store->person(99).has_value());
    EXPECT_FALSE(store->place(99).has_value());
    EXPECT_FALSE(store->profile("nobody").has_value());
}

// One verse in the chapter is enough to select a profile, but its list then holds all its verses:
// "jesus" is found through 43003003 and still carries 40001001. Chapter 3 covers the ids up to
// 43003999. A missing source or text is no value, not an empty string.
TEST_F(ApparatusStoreTest, ProfilesOfAChapterCarryTheirWholeVerseList) {
    // "wind" is named in the chapter but has no profile; verse 999 is inside the chapter, 43004000 not.
    EXPECT_EQ(
        store->profiles(43, 3),
        (QList<ApparatusProfile>{
            {"jesus",
             "Jesus",
             "person",
             "Easton",
             "The Saviour of the world.",
             {40001001, 43003003, 43003016}},
            {"kingdom", "Kingdom of God", "concept", std::nullopt, "The reign of God.", {43003999, 43004000}},
            {"nicodemus", "Nicodemus", "person", std::nullopt, std::nullopt, {43003001, 43003004, 43007050}},
        }));
    // This is "kingdom", through its verse 43004000.
    EXPECT_EQ(store->profiles(43, 4).size(), 1);

    // Without their verse lists: the same profiles, in the same order.
    QList<ApparatusProfile> bare = store->profiles(43, 3);
    // With the lists cleared, the full result must equal the one that left them out, field by
    // field and in the same order.
    for (ApparatusProfile& profile : bare) profile.verseIDs.clear();
    EXPECT_EQ(store->profiles(43, 3, corpus::ApparatusStore::ProfileVerses::omitted), bare);
}

TEST_F(ApparatusStoreTest, EachTopicIsTaggedOnceAtItsFirstVerse) {
    // "love" also has verse 43003007 in this chapter, but only its first one, 43003003, gets the
    // tag. The tags are in verse order.
    EXPECT_EQ(store->topicTags(43, 3), (QList<TopicTag>{
                                           {43003003, "love", "Love", 12, "l3"},
                                           {43003005, "new-birth", "new birth", 4, "n5"},
                                           {43003016, "angels", "Angels", 2, ""},
                                       }));
}

TEST_F(ApparatusStoreTest, TopicIndexThreadsAndSections) {
    EXPECT_EQ(
        store->allTopics(),
        (QList<TopicSummary>{{"angels", "Angels", 2}, {"love", "Love", 30}, {"new-birth", "new birth", 4}}));
    // The verses come from all books, in the order of their ids.
    EXPECT_EQ(store->topicVerses("love"), (IDs{1001001, 43003003, 43003007, 62004008}));
    // A topic id has to match in letter case, unlike the name searches further down.
    EXPECT_TRUE(store->topicVerses("LOVE").isEmpty());

    // "torrey" first, then every other source by its order; malformed pieces of the lists are dropped.
    EXPECT_EQ(store->topicSections("love"), (QList<TopicSection>{
                                                {"torrey", "Love to God", {43003016, 62004008}},
                                                {"easton", "Love", {5, -6}},
                                                {"nave", "Love of God", {12, 13}},
                                                {"nave", "Love to man", {}},
                                            }));
    // An unknown topic has no sections. That differs from "Love to man" above, a section that is
    // kept with an empty list.
    EXPECT_TRUE(store->topicSections("nothing").isEmpty());
}

TEST(StrictInteger, AcceptsOnlyWholeDecimalIntegers) {
    const struct {
        const char* text;
        // No value marks rejected text, which keeps it apart from a valid 0. Both ends of the
        // 64-bit range are accepted; one above the maximum is rejected, not wrapped or clamped.
        std::optional<std::int64_t> value;
    } cases[] = {
        {"12", 12},
        {"+5", 5},
        {"-6", -6},
        {"007", 7},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {" 14", std::nullopt},
        {"7 ", std::nullopt},
        {"x", std::nullopt},
        {"1e3", std::nullopt},
        {"٣", std::nullopt},  // a non-ASCII digit
    };
    // The conversion from UTF-8 makes the last case a single digit character, which a parser
    // accepting any Unicode digit would take as 3.
    for (const auto& c : cases) EXPECT_EQ(StrictInteger::parse(QString::fromUtf8(c.text)), c.value) << c.text;
}

// The most votes come first and a negative count is kept at the end. The limit is applied after
// sorting, so 2 leaves the votes 90 and 40, and 0 gives an empty list.
TEST_F(ApparatusStoreTest, CrossReferencesByVotes) {
    const struct {
        std::int64_t verse, limit;
        QList<CrossReference> expected;
    } cases[] = {
        {43003016, 40, {{62004009, 90}, {45005008, 40}, {1001001, -2}}},
        {43003016, 2, {{62004009, 90}, {45005008, 40}}},
        {43003016, 0, {}},
        {1001001, 40, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(store->crossReferences(c.verse, c.limit), c.expected) << c.limit;
}

// A word without an article keeps its gloss and gets an empty text, so the row is not lost.
TEST_F(ApparatusStoreTest, GlossesCarryTheirWebsterArticleOrEmptyText) {
    EXPECT_EQ(store->glosses(1, 1),
              (QList<GlossEntry>{
                  {1001006, "firmament", "expansion", "margin", "The region of the air; the sky or heavens."},
                  {1001007, "divided", "separated", "archaic", ""},
              }));
}

TEST_F(ApparatusStoreTest, PeopleOfAChapterAndTheirVerses) {
    EXPECT_EQ(store->person(2),
              (Person{2, "Jesus", "of Nazareth", "male", "-4", "30", "Bethlehem", "Jerusalem"}));
    // Unknown details of a person are empty strings, whereas a place has no value for missing
    // coordinates.
    EXPECT_EQ(store->person(1), (Person{1, "Nicodemus", "", "male", "", "", "", ""}));
    EXPECT_EQ(names(store->people(43, 3)), (QStringList{"Jesus", "Nicodemus"}));
    EXPECT_EQ(store->personVerses(1, 200), (IDs{43003001, 43003004, 43003009, 43007050}));
    // The limit cuts the list after the first verses in id order.
    EXPECT_EQ(store->personVerses(1, 2), (IDs{43003001, 43003004}));
}

// Percent signs are removed before the search, so "Ni%co" looks for "Nico", and "%" becomes an
// empty prefix that matches everybody. Names come in alphabetical order, so a limit of 2 then
// gives Abraham and Jesus.
TEST_F(ApparatusStoreTest, NameSearchIsAPrefixMatch) {
    const struct {
        const char* query;
        std::int64_t limit;
        QStringList people;
    } cases[] = {
        {"N", 60, {"Nahor", "Nicodemus", "Noah"}},
        {"n", 60, {"Nahor", "Nicodemus", "Noah"}},  // letter case is ignored for ASCII
        {"Ni%co", 60, {"Nicodemus"}},               // the reader's % signs are removed
        {"%", 2, {"Abraham", "Jesus"}},
        {"", 60, {"Abraham", "Jesus", "Nahor", "Nicodemus", "Noah"}},
        {"", 2, {"Abraham", "Jesus"}},
        {"N_", 60, {"Nahor", "Nicodemus", "Noah"}},  // "_" still matches one character
        {"N_c", 60, {"Nicodemus"}},
        {"odem", 60, {}},   // not a prefix
        {" Noah", 60, {}},  // not trimmed
    };
    for (const auto& c : cases) EXPECT_EQ(names(store->searchPeople(c.query, c.limit)), c.people) << c.query;
}

TEST_F(ApparatusStoreTest, PlacesWithoutCoordinatesAreStillPlaces) {
    // A place without coordinates is still found, with no value for both numbers rather than 0,
    // which would be a real position.
    EXPECT_EQ(store->place(2), (Place{2, "Aenon", std::nullopt, std::nullopt}));
    EXPECT_EQ(store->place(1), (Place{1, "Jerusalem", 31.7767, 35.2345}));
    EXPECT_EQ(store->places(43, 3),
              (QList<Place>{{2, "Aenon", std::nullopt, std::nullopt}, {3, "Judaea", 31.5, 35.0}}));
    // Judaea contains an "a" but doesn't start with one, so the prefix rule leaves it out.
    EXPECT_EQ(names(store->searchPlaces("a", 60)), (QStringList{"Aenon"}));
    EXPECT_EQ(names(store->searchPlaces("", 6)), (QStringList{"Aenon", "Jerusalem", "Judaea"}));
    // The sign is removed here too. "J" fits Jerusalem and Judaea, and the limit keeps the first.
    EXPECT_EQ(names(store->searchPlaces("J%", 1)), (QStringList{"Jerusalem"}));
    EXPECT_EQ(store->placeVerses(3, 200), (IDs{43003022, 43003023}));
    EXPECT_TRUE(store->placeVerses(3, 0).isEmpty());
}

TEST_F(ApparatusStoreTest, ChapterYearsInChapterOrder) {
    // Only chapters that have a year are listed, so chapter 5 follows directly after 1. Negative
    // years are returned as they are.
    EXPECT_EQ(store->chapterYears(1), (QList<ChapterYear>{{1, -4004}, {5, -3000}}));
    EXPECT_EQ(store->chapterYears(43), (QList<ChapterYear>{{3, 27}}));
}
