/*
 * Keeps the passage picker's choices consistent while it is open. A Reader carries the reader's
 * position, the canon and two lookups; opening or choosing a book or chapter updates the choice
 * and then recounts the verses, since the count depends on both. The lists of books and chapter
 * cells are worked out afresh on request.
 */
#include "desk/PassagePickerState.h"

#include "desk/ReaderModel.h"

#include <algorithm>

namespace desk {

PassagePickerState::Reader PassagePickerState::readerOf(const ReaderModel& model) {
    Reader reader;
    reader.bookNum = model.bookNum();
    reader.chapterNum = model.chapterNum();
    reader.canon = model.canon();
    // The callbacks keep this pointer, so the model must outlive the returned Reader.
    const ReaderModel* m = &model;
    reader.verseCount = [m](std::int64_t book, std::int64_t chapter) {
        return m->store().verseCount(book, chapter);
    };
    reader.isTypeset = [m](const QString& slug, std::int64_t chapter) {
        return m->hasDialogue(slug, chapter);
    };
    return reader;
}

PassagePickerState PassagePickerState::opened(const Reader& reader) {
    PassagePickerState state;
    state.book = reader.bookNum;
    state.chapter = reader.chapterNum;
    state.recountVerses(reader);
    return state;
}

void PassagePickerState::chooseBook(std::int64_t number, const Reader& reader) {
    // Choosing the same book again keeps its chosen chapter.
    if (number == book) return;
    book = number;
    chapter.reset();
    recountVerses(reader);
}

void PassagePickerState::chooseChapter(std::int64_t number, const Reader& reader) {
    chapter = number;
    recountVerses(reader);
}

std::int64_t PassagePickerState::verseChapter(const Reader& reader) const {
    if (chapter) return *chapter;
    // With no chapter chosen, the reader's own book falls back to the reader's chapter, another
    // book to chapter 1.
    return book == reader.bookNum ? reader.chapterNum : 1;
}

void PassagePickerState::recountVerses(const Reader& reader) {
    std::int64_t count = 1;
    try {
        if (reader.verseCount) count = reader.verseCount(book, verseChapter(reader));
    } catch (const std::exception&) {
        // A store that cannot answer still leaves one verse to click, as does a count of zero
        // below.
        count = 1;
    }
    verseCount = count < 2 ? 1 : count;
}

QList<corpus::Book> PassagePickerState::filteredBooks(const Reader& reader) const {
    if (filter.isEmpty()) return reader.canon.books();
    QList<corpus::Book> kept;
    for (const corpus::Book& b : reader.canon.books())
        if (b.name.contains(filter, Qt::CaseInsensitive)) kept.append(b);
    return kept;
}

std::optional<corpus::Book> PassagePickerState::chosenBook(const Reader& reader) const {
    if (const corpus::Book* found = reader.canon.book(book)) return *found;
    return std::nullopt;
}

QList<PassagePickerState::ChapterCell> PassagePickerState::chapterCells(const Reader& reader) const {
    const std::optional<corpus::Book> record = chosenBook(reader);
    const std::int64_t count = record ? std::max<std::int64_t>(record->chapterCount, 1) : 1;
    QList<ChapterCell> cells;
    cells.reserve(count);
    for (std::int64_t n = 1; n <= count; ++n) {
        ChapterCell cell;
        cell.number = n;
        cell.current = reader.bookNum == book && reader.chapterNum == n;
        cell.typeset = record && reader.isTypeset && reader.isTypeset(record->slug, n);
        // Both can be lit at once: with the reader in chapter 3 and 5 chosen, cells 3 and 5 are
        // highlighted.
        cell.highlighted = chapter == n || cell.current;
        cells.append(cell);
    }
    return cells;
}

}  // namespace desk
