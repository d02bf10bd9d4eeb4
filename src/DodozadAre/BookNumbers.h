#pragma once
#include <QString>
#include <cstdint>
#include <optional>

namespace DodozadAre {

// The canonical number (1–66) of a book of the King James canon by its name, compared by its
// letters and digits only, case-insensitively ("Song of Solomon", "songofsolomon", "1 John");
// none for any other name.
std::optional<std::int64_t> canonicalBookNumber(const QString& name);

// Whether a full verse identifier lies in the chapter `chapter` of the book named `bookName`. A
// book name outside the canon cannot be compared, so only the chapter number is.
bool verseIDInChapter(std::int64_t verseID, const QString& bookName, std::int64_t chapter);

}  // namespace DodozadAre
