// The history rules on their own: recording, the cap, the forward stack cleared by a new move, and
// steps in both directions.
#include "desk/ReadingHistory.h"

#include <gtest/gtest.h>

namespace {

using desk::ReadingHistory;
using Direction = ReadingHistory::Direction;

TEST(ReadingHistory, RecordsMovesToOtherVersesAndKeepsTheNewestHundred) {
    ReadingHistory history;
    EXPECT_FALSE(history.record(1001001, 1001001));  // the verse the reader is at
    EXPECT_TRUE(history.back.isEmpty());
    for (std::int64_t i = 0; i < 101; ++i) EXPECT_TRUE(history.record(1001001 + i, 1001002 + i));
    ASSERT_EQ(history.back.size(), ReadingHistory::maxBack);
    EXPECT_EQ(history.back.first(), 1001002);  // the oldest entry went
    EXPECT_EQ(history.back.last(), 1001101);
}

TEST(ReadingHistory, StepsMoveOneEntryAndANewMoveClearsForward) {
    ReadingHistory history{{1001001, 2001001}, {}};
    EXPECT_EQ(history.step(Direction::forward, 43003016), std::nullopt);  // nothing to go forward to
    EXPECT_EQ(history, (ReadingHistory{{1001001, 2001001}, {}}));
    EXPECT_EQ(history.step(Direction::back, 43003016), 2001001);
    EXPECT_EQ(history, (ReadingHistory{{1001001}, {43003016}}));
    EXPECT_EQ(history.step(Direction::forward, 2001001), 43003016);
    EXPECT_EQ(history, (ReadingHistory{{1001001, 2001001}, {}}));
    history.step(Direction::back, 43003016);
    // A move to the verse the reader is at keeps the forward stack; a move elsewhere clears it.
    EXPECT_FALSE(history.record(2001001, 2001001));
    EXPECT_EQ(history.forward, QList<std::int64_t>{43003016});
    EXPECT_TRUE(history.record(2001001, 5001001));
    EXPECT_TRUE(history.forward.isEmpty());
    EXPECT_EQ(history.back, (QList<std::int64_t>{1001001, 2001001}));
}

}  // namespace
