// The passage picker's rules over a hand-made reader: no window, no database.
#include "desk/PassagePickerState.h"

#include <gtest/gtest.h>
#include <stdexcept>

using desk::PassagePickerState;

namespace {

// Five books with gaps between their numbers, so that 99 names no book, and a reader standing at
// Romans 8. The tests change the picker's state and leave this reader alone, which is why each can
// keep it const.
PassagePickerState::Reader atRomans8() {
    PassagePickerState::Reader reader;
    reader.bookNum = 45;
    reader.chapterNum = 8;
    reader.canon = corpus::Canon(QList<corpus::Book>{{1, "Genesis", "genesis", 50},
                                                     {43, "John", "john", 21},
                                                     {45, "Romans", "romans", 16},
                                                     {46, "1 Corinthians", "1corinthians", 16},
                                                     {62, "1 John", "1john", 5}});
    // Gives the picker three kinds of answer: a real count (39 for Romans 8, 31 for Genesis 1), an
    // exception for book 62, and 0 for anything else, such as 1 Corinthians 1.
    reader.verseCount = [](std::int64_t book, std::int64_t chapter) -> std::int64_t {
        if (book == 45 && chapter == 8) return 39;
        if (book == 1 && chapter == 1) return 31;
        if (book == 62) throw std::runtime_error("unreadable");
        return 0;
    };
    reader.isTypeset = [](const QString& slug, std::int64_t chapter) {
        return slug == "john" && chapter == 4;
    };
    return reader;
}

// Stops at the first highlighted cell, so it cannot tell one highlight from two. 0 can mean "none"
// because the chapters tested here start at 1.
std::int64_t highlightedChapter(const QList<PassagePickerState::ChapterCell>& cells) {
    for (const auto& cell : cells)
        if (cell.highlighted) return cell.number;
    return 0;
}

TEST(PassagePickerState, OpensOnTheReadersChapterAndFollowsTheChosenBook) {
    const auto reader = atRomans8();
    PassagePickerState state = PassagePickerState::opened(reader);
    EXPECT_EQ(state.book, 45);
    EXPECT_EQ(state.verseCount, 39);
    EXPECT_EQ(highlightedChapter(state.chapterCells(reader)), 8);
    EXPECT_EQ(state.chapterCells(reader).size(), 16);

    state.chooseBook(1, reader);  // another book: no chapter chosen, chapter 1's verses
    EXPECT_FALSE(state.chapter.has_value());
    EXPECT_EQ(state.verseChapter(reader), 1);
    EXPECT_EQ(state.verseCount, 31);
    // Genesis has a chapter 8 too, but the reader's chapter is marked in the reader's own book and
    // nowhere else.
    EXPECT_EQ(highlightedChapter(state.chapterCells(reader)), 0);

    state.chooseBook(45, reader);  // back to the reader's book: the reader's chapter again
    EXPECT_EQ(state.verseChapter(reader), 8);
    EXPECT_EQ(state.verseCount, 39);

    state.chooseChapter(3, reader);  // chosen and current both highlighted
    int highlighted = 0;
    // Adding a bool counts it as 1, so the sum is the number of highlighted cells: chapter 3, just
    // chosen, and chapter 8, where the reader is.
    for (const auto& cell : state.chapterCells(reader)) highlighted += cell.highlighted;
    EXPECT_EQ(highlighted, 2);
}

TEST(PassagePickerState, VerseCountsThatCannotBeReadGiveOneCell) {
    const auto reader = atRomans8();
    PassagePickerState state = PassagePickerState::opened(reader);
    state.chooseBook(62, reader);  // throws
    // The exception must not leave chooseBook, and the count falls back to 1 so that there is
    // still a verse to pick.
    EXPECT_EQ(state.verseCount, 1);
    state.chooseBook(46, reader);  // zero
    EXPECT_EQ(state.verseCount, 1);
    state.chooseBook(99, reader);  // no such book: a single chapter cell
    EXPECT_EQ(state.chapterCells(reader).size(), 1);
}

TEST(PassagePickerState, FilterAndTypesetChapters) {
    const auto reader = atRomans8();
    PassagePickerState state = PassagePickerState::opened(reader);
    const struct {
        QString filter;
        QStringList names;
    } cases[] = {
        {"", {"Genesis", "John", "Romans", "1 Corinthians", "1 John"}},
        {"JOHN", {"John", "1 John"}},
        {" ", {"1 Corinthians", "1 John"}},  // blanks are not trimmed
        {"zz", {}},
    };
    for (const auto& c : cases) {
        // The filter is a plain field that filteredBooks reads when called. "JOHN" finds "John"
        // and "1 John": case is ignored, the match may lie anywhere in the name, and canon order
        // is kept.
        state.filter = c.filter;
        QStringList names;
        for (const auto& book : state.filteredBooks(reader)) names << book.name;
        EXPECT_EQ(names, c.names) << c.filter.toStdString();
    }
    // The reader is still in Romans, so the typeset mark has to come from the chosen book: of
    // John's 21 chapters, 4 alone is bold.
    state.chooseBook(43, reader);
    QList<std::int64_t> bold;
    for (const auto& cell : state.chapterCells(reader))
        if (cell.typeset) bold << cell.number;
    EXPECT_EQ(bold, QList<std::int64_t>{4});
}

}  // namespace
