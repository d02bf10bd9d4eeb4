#pragma once
#include "corpus/VerseID.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace corpus {

class Canon;

// One chapter of a book, as the reading views and the chapter steps pass it around.
struct ChapterRef {
    std::int64_t book = 0;
    std::int64_t chapter = 0;
    bool operator==(const ChapterRef&) const = default;
};

// A verse identifier taken apart: the one value every layer decodes identifiers into, so no view
// divides by 1,000,000 itself.
struct VerseRef {
    std::int64_t book = 0;
    std::int64_t chapter = 0;
    std::int64_t verse = 0;
    bool operator==(const VerseRef&) const = default;

    // Any identifier, unchecked (a stored position, a row of a table).
    static constexpr VerseRef decode(std::int64_t id) {
        return {VerseID::book(id), VerseID::chapter(id), VerseID::verse(id)};
    }
    // An identifier that arrives from outside the reading position: followed only when it lies in
    // the canon and names a chapter above 0.
    static std::optional<VerseRef> target(std::int64_t id);
    // Text holding such an identifier: a strict decimal integer, then the target check.
    static std::optional<VerseRef> parseTarget(QStringView text);
    // Text holding any identifier as a strict decimal integer, decoded without a range check.
    static std::optional<VerseRef> parse(QStringView text);

    // The identifier; none on overflow.
    std::optional<std::int64_t> id() const { return VerseID::checkedMake(book, chapter, verse); }
    ChapterRef chapterRef() const { return {book, chapter}; }
    // Where the desk moves for it: the chapter reduced to the book's chapter count (a book the
    // canon does not know counts one), a verse of 0 (the whole chapter) read as verse 1.
    VerseRef clamped(const Canon& canon) const;
    // "John 3:16"; "? 3:16" for a book the canon does not know.
    QString label(const Canon& canon) const;
    // "3:16", "ch. 3", "3:16–18", "3:36–4:2": the verses from `first` to `last` without the book
    // (a last verse of 999 stands for the whole chapter).
    static QString rangeLabel(std::int64_t first, std::int64_t last);
};

}  // namespace corpus
