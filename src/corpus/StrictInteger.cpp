/*
 * Reads an integer in one pass over the text's UTF-16 units and gives up with nullopt at the first
 * unit that is not an ASCII digit or the first step that overflows.
 */
#include "corpus/StrictInteger.h"

namespace corpus::StrictInteger {

std::optional<std::int64_t> parse(QStringView text) {
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        i = 1;
    }
    // Catches empty text and a lone sign alike; without it "-" would parse as 0.
    if (i == text.size()) return std::nullopt;
    // Accumulated as a negative number so that the minimum value parses without overflowing.
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        if (__builtin_mul_overflow(value, std::int64_t{10}, &value)) return std::nullopt;
        if (__builtin_sub_overflow(value, std::int64_t(c - u'0'), &value)) return std::nullopt;
    }
    if (negative) return value;
    std::int64_t positive = 0;
    // Fails for one value: the minimum has no positive counterpart, so "9223372036854775808"
    // without a minus gives nullopt.
    if (__builtin_sub_overflow(std::int64_t{0}, value, &positive)) return std::nullopt;
    return positive;
}

}  // namespace corpus::StrictInteger
