/*
 * Turns identifiers, or text holding them, into book, chapter and verse, and those into labels.
 * Text passes StrictInteger first; parseTarget then applies the canon check through target, while
 * parse decodes whatever number it gets.
 */
#include "corpus/VerseRef.h"

#include "corpus/Canon.h"
#include "corpus/StrictInteger.h"

#include <algorithm>

namespace corpus {

std::optional<VerseRef> VerseRef::target(std::int64_t id) {
    if (!VerseID::isAcceptableTarget(id)) return std::nullopt;
    return decode(id);
}

std::optional<VerseRef> VerseRef::parseTarget(QStringView text) {
    const std::optional<std::int64_t> id = StrictInteger::parse(text);
    if (!id) return std::nullopt;
    return target(*id);
}

std::optional<VerseRef> VerseRef::parse(QStringView text) {
    const std::optional<std::int64_t> id = StrictInteger::parse(text);
    if (!id) return std::nullopt;
    return decode(*id);
}

VerseRef VerseRef::clamped(const Canon& canon) const {
    // In a book of 21 chapters, 25:0 becomes 21:1. The verse gets a lower bound only.
    return {book, std::min(chapter, canon.chapterCountOrOne(book)), std::max<std::int64_t>(verse, 1)};
}

QString VerseRef::label(const Canon& canon) const {
    return canon.chapterLabel(book, chapter) + u':' + QString::number(verse);
}

QString VerseRef::rangeLabel(std::int64_t first, std::int64_t last) {
    using VerseID::book;
    const auto chapter = [](std::int64_t id) { return QString::number(VerseID::chapter(id)); };
    const auto verse = [](std::int64_t id) { return QString::number(VerseID::verse(id)); };
    // Compares the book too, so chapter 3 of two different books does not count as one chapter.
    const auto sameChapter = [](std::int64_t a, std::int64_t b) {
        return book(a) == book(b) && VerseID::chapter(a) == VerseID::chapter(b);
    };
    // Tested before the 999 rule, so a single identifier is written as chapter and verse.
    if (first == last) return chapter(first) + u':' + verse(first);
    if (VerseID::verse(last) == 999) return "ch. " + chapter(first);
    // The end names its chapter only when it differs: 43003016 to 43003018 gives "3:16–18".
    if (sameChapter(first, last)) return chapter(first) + u':' + verse(first) + u'–' + verse(last);
    return chapter(first) + u':' + verse(first) + u'–' + chapter(last) + u':' + verse(last);
}

}  // namespace corpus
