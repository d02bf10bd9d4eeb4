#pragma once
#include <QString>

#include <cstdint>

namespace desk {

// One note of the reader's vault found by a full-text search of the vault index, as the research
// search shows it.
struct NoteHitLite {
    std::int64_t id = 0;
    QString title;
    QString relPath;
    QString excerpt;
    bool operator==(const NoteHitLite&) const = default;
};

}  // namespace desk
