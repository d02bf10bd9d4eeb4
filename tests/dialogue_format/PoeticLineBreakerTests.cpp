#include "dialogue_format/PoeticLineBreaker.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace dialogue_format;

TEST(PoeticLineBreaker, BreaksAfterColonsAndSemicolons) {
    struct Case {
        QString text;
        QList<PoeticLine> lines;
    };
    const QList<Case> cases{
        {"  I shall not want.  ", {{"I shall not want.", 0}}},
        {"He maketh me to lie down in green pastures: he leadeth me beside the still waters.",
         {{"He maketh me to lie down in green pastures:", 0}, {"he leadeth me beside the still waters.", 1}}},
        // A trailing colon gives no empty last line.
        {"The LORD said unto my Lord:", {{"The LORD said unto my Lord:", 0}}},
        {"Sit thou at my right hand: ", {{"Sit thou at my right hand:", 0}}},
        // Indents never go beyond 1.
        {"thou preparest a table; thou anointest my head; my cup runneth over",
         {{"thou preparest a table;", 0}, {"thou anointest my head;", 1}, {"my cup runneth over", 1}}},
        {"", {}},
        {" \t\u00a0\u2003 ", {}},
        {": and then", {{":", 0}, {"and then", 1}}},
        {"a::b", {{"a:", 0}, {":", 1}, {"b", 1}}},
        // Other marks do not close a line.
        {"Selah. Why? Praise ye the LORD! Yea, amen", {{"Selah. Why? Praise ye the LORD! Yea, amen", 0}}},
        // Line breaks are not trimmed, wherever they stand in a line.
        {"\nfirst\nhalf: second\n", {{"\nfirst\nhalf:", 0}, {"second\n", 1}}},
        {"a:\n b", {{"a:", 0}, {"\n b", 1}}},
        // A colon that carries a combining mark is one character with it, not a colon.
        {"a:\u0301 b; c", {{"a:\u0301 b;", 0}, {"c", 1}}},
        {"\u00e6 \u2019 \U0001F54A: \u05d0", {{"\u00e6 \u2019 \U0001F54A:", 0}, {"\u05d0", 1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(PoeticLineBreaker::lines(c.text), c.lines) << c.text.toStdString();
}

TEST(PoeticLineBreaker, PoeticBooks) {
    EXPECT_EQ(PoeticLineBreaker::poeticBooks(), (QSet<std::int64_t>{19, 20, 22, 25}));
    for (std::int64_t book : {1, 18, 21, 23, 43})
        EXPECT_FALSE(PoeticLineBreaker::poeticBooks().contains(book)) << book;
}
