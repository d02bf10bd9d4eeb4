#pragma once
#include <QString>
#include <cstdint>

namespace corpus {

// One work of the library. All text; the year is never parsed.
struct LibraryWork {
    QString id;
    QString title;
    QString author;
    QString year;
    bool operator==(const LibraryWork&) const = default;
};

// One numbered section of a work. `text` is the full text, empty in a table of contents, or a
// search snippet, depending on the operation that made it.
struct LibrarySection {
    std::int64_t id = 0;
    QString work;
    std::int64_t ord = 0;
    QString bookLabel;
    QString title;
    QString text;
    bool operator==(const LibrarySection&) const = default;
};

}  // namespace corpus
