#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>

namespace corpus {

// Thrown when verse-identifier arithmetic would overflow: a programming error or hostile input,
// never undefined behaviour.
struct VerseIDOverflow : std::overflow_error {
    using std::overflow_error::overflow_error;
};

// The one integer that names a verse: book × 1,000,000 + chapter × 1,000 + verse (BBCCCVVV).
namespace VerseID {

// Checked construction; throws VerseIDOverflow. No range is checked: make(1, 1, 1000) == make(1, 2, 0).
std::int64_t make(std::int64_t book, std::int64_t chapter, std::int64_t verse);
// The same rule, absent on overflow.
std::optional<std::int64_t> checkedMake(std::int64_t book, std::int64_t chapter, std::int64_t verse);

constexpr std::int64_t book(std::int64_t id) { return id / 1'000'000; }
constexpr std::int64_t chapter(std::int64_t id) { return (id / 1'000) % 1'000; }
constexpr std::int64_t verse(std::int64_t id) { return id % 1'000; }

constexpr std::int64_t firstCanonical = 1'000'000;
constexpr std::int64_t lastCanonical = 66'999'999;
constexpr std::int64_t firstNewTestament = 40'000'000;

// An identifier from outside (URLs, intents, note links, the atlas) is followed only when it lies
// in the canon and names a chapter above 0.
constexpr bool isAcceptableTarget(std::int64_t id) {
    return id >= firstCanonical && id <= lastCanonical && chapter(id) > 0;
}
constexpr bool isNewTestament(std::int64_t id) { return id >= firstNewTestament; }

// The closed range of one chapter's identifiers, low first (verse 0 … 999). Throws on overflow.
std::pair<std::int64_t, std::int64_t> chapterRange(std::int64_t book, std::int64_t chapter);

}  // namespace VerseID
}  // namespace corpus
