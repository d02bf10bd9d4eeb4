/*
 * Checks the packed verse id, book × 1'000'000 + chapter × 1'000 + verse, in both directions: make
 * builds it, while book, chapter and verse take it apart. The tests also fix which ids count as
 * New Testament or as acceptable targets. Arithmetic that leaves the 64-bit range must be
 * reported, by a VerseIDOverflow or an empty optional.
 */
#include "corpus/VerseID.h"

#include <gtest/gtest.h>
#include <limits>

using namespace corpus;

TEST(VerseID, MakeAndDecode) {
    struct Case {
        std::int64_t book, chapter, verse, id;
    };
    // Parts are added without a range check, so verse 1000 carries into the chapter: 1'000'000 +
    // 1'000 + 1'000 = 1'002'000.
    for (const Case& c : {Case{1, 1, 1, 1'001'001}, Case{66, 22, 21, 66'022'021},
                          Case{19, 119, 176, 19'119'176}, Case{1, 1, 1000, 1'002'000}}) {
        EXPECT_EQ(VerseID::make(c.book, c.chapter, c.verse), c.id);
    }
    EXPECT_EQ(VerseID::book(43'003'016), 43);
    EXPECT_EQ(VerseID::chapter(43'003'016), 3);
    EXPECT_EQ(VerseID::verse(43'003'016), 16);
    EXPECT_EQ(VerseID::make(1, 1, 1000), VerseID::make(1, 2, 0));
    EXPECT_LT(VerseID::make(-1, 1, 1), 0);
}

TEST(VerseID, TestamentsAndAcceptableTargets) {
    EXPECT_TRUE(VerseID::isNewTestament(40'000'000));
    EXPECT_FALSE(VerseID::isNewTestament(39'999'999));
    struct Case {
        std::int64_t id;
        bool accepted;
    };
    // Chapter 0 is refused even with a verse, as in 43'000'016, while 66'999'999 passes because no
    // chapter or verse count is consulted.
    for (const Case& c : {Case{999'999, false}, Case{67'000'000, false}, Case{1'000'000, false},
                          Case{1'001'001, true}, Case{66'999'999, true}, Case{43'000'016, false}}) {
        EXPECT_EQ(VerseID::isAcceptableTarget(c.id), c.accepted) << c.id;
    }
}

TEST(VerseID, OverflowIsAnErrorNotUndefinedBehaviour) {
    constexpr auto big = std::numeric_limits<std::int64_t>::max();
    EXPECT_THROW(VerseID::make(big, 1, 1), VerseIDOverflow);
    EXPECT_THROW(VerseID::make(1, big / 10, 0), VerseIDOverflow);
    // The book product, 9 × 10^18, still fits; adding the verse is what overflows.
    EXPECT_THROW(VerseID::make(9'000'000'000'000, 0, big), VerseIDOverflow);
    EXPECT_FALSE(VerseID::checkedMake(std::numeric_limits<std::int64_t>::min(), 0, 0).has_value());
    // The start, ending in 775'000, fits below the maximum ending in 775'807, but the end,
    // 775'999, does not.
    EXPECT_THROW(VerseID::chapterRange(9'223'372'036'854, 775), VerseIDOverflow);
    EXPECT_EQ(VerseID::chapterRange(43, 3),
              std::make_pair(std::int64_t{43'003'000}, std::int64_t{43'003'999}));
}
