#pragma once
#include <QString>
#include <cstdint>

namespace corpus {

// One row of the books table.
struct Book {
    std::int64_t num = 0;
    QString name;
    QString slug;
    std::int64_t chapterCount = 0;
    // The short form the reference chips use ("Exod", "1 Thess"); empty where the database keeps none.
    QString abbreviation = {};
    // The abbreviation, or the name for a book that has none.
    QString shortName() const { return abbreviation.isEmpty() ? name : abbreviation; }
    bool operator==(const Book&) const = default;
};

// One row of the verses table.
struct Verse {
    std::int64_t id = 0;
    std::int64_t book = 0;
    std::int64_t chapter = 0;
    std::int64_t verse = 0;
    QString text;
    bool operator==(const Verse&) const = default;
};

// Words of Christ inside one verse's text, as stored (UTF-16 offsets).
struct RedSpan {
    std::int64_t start = 0;
    std::int64_t length = 0;
    bool operator==(const RedSpan&) const = default;
};

}  // namespace corpus
