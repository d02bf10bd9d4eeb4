#pragma once
#include "corpus/Canon.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace desk {

class ReaderModel;

// The passage picker's state while it is open: the chosen book, the chosen chapter (none until one
// is clicked in that book), the book filter and the number of verse cells. Discarded on close.
struct PassagePickerState {
    struct ChapterCell {
        std::int64_t number = 0;
        bool current = false;  // the reader's chapter
        bool typeset = false;  // a typeset dialogue chapter exists: drawn bold
        bool highlighted = false;
        bool operator==(const ChapterCell&) const = default;
    };
    // The reader's position and the store, read through callbacks so the rules run without a window.
    struct Reader {
        std::int64_t bookNum = 1;
        std::int64_t chapterNum = 1;
        corpus::Canon canon;
        // Throws when the store cannot answer.
        std::function<std::int64_t(std::int64_t book, std::int64_t chapter)> verseCount;
        std::function<bool(const QString& slug, std::int64_t chapter)> isTypeset;
    };

    std::int64_t book = 1;
    std::optional<std::int64_t> chapter;
    QString filter;
    std::int64_t verseCount = 1;

    static Reader readerOf(const ReaderModel& model);

    // Opened on the reader's book and chapter with that chapter's verses listed.
    static PassagePickerState opened(const Reader& reader);
    // A book chosen in the list clears the chosen chapter.
    void chooseBook(std::int64_t number, const Reader& reader);
    void chooseChapter(std::int64_t number, const Reader& reader);
    // The chapter whose verses the verse column lists, and the target of a verse click.
    std::int64_t verseChapter(const Reader& reader) const;

    // Books whose names contain the filter, case-insensitively; an empty filter keeps all (blanks
    // are not trimmed).
    QList<corpus::Book> filteredBooks(const Reader& reader) const;
    std::optional<corpus::Book> chosenBook(const Reader& reader) const;
    QList<ChapterCell> chapterCells(const Reader& reader) const;

private:
    void recountVerses(const Reader& reader);
};

}  // namespace desk
