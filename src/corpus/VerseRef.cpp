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
    return {book, std::min(chapter, canon.chapterCountOrOne(book)), std::max<std::int64_t>(verse, 1)};
}

QString VerseRef::label(const Canon& canon) const {
    return canon.chapterLabel(book, chapter) + u':' + QString::number(verse);
}

}  // namespace corpus
