/*
 * Packs book, chapter and verse into one integer, checking each multiplication and addition, since
 * signed overflow is undefined in C++. checkedMake reports a failure as nullopt; make and
 * chapterRange throw instead.
 */
#include "corpus/VerseID.h"

namespace corpus::VerseID {

std::optional<std::int64_t> checkedMake(std::int64_t book, std::int64_t chapter, std::int64_t verse) {
    // Book 43, chapter 3, verse 16: 43000000 + 3000 gives sum 43003000, and id is 43003016.
    std::int64_t b = 0, c = 0, sum = 0, id = 0;
    if (__builtin_mul_overflow(book, std::int64_t{1'000'000}, &b)) return std::nullopt;
    if (__builtin_mul_overflow(chapter, std::int64_t{1'000}, &c)) return std::nullopt;
    if (__builtin_add_overflow(b, c, &sum)) return std::nullopt;
    if (__builtin_add_overflow(sum, verse, &id)) return std::nullopt;
    return id;
}

std::int64_t make(std::int64_t book, std::int64_t chapter, std::int64_t verse) {
    if (auto id = checkedMake(book, chapter, verse)) return *id;
    throw VerseIDOverflow("verse identifier overflow");
}

std::pair<std::int64_t, std::int64_t> chapterRange(std::int64_t book, std::int64_t chapter) {
    const std::int64_t low = make(book, chapter, 0);
    std::int64_t high = 0;
    // The low end can fit while low + 999 does not, hence a second check.
    if (__builtin_add_overflow(low, std::int64_t{999}, &high))
        throw VerseIDOverflow("verse identifier overflow");
    return {low, high};
}

}  // namespace corpus::VerseID
