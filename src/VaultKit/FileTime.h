#pragma once
#include <QString>

#include <cstdint>
#include <optional>

namespace VaultKit {

// A file's modification time with the file system's full (nanosecond) resolution. Kept as whole
// seconds and nanoseconds: a double of seconds since 1970 cannot hold a 100 ns tolerance.
struct FileTime {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;  // 0 … 999,999,999

    bool operator==(const FileTime&) const = default;
    double toSeconds() const { return double(seconds) + double(nanoseconds) / 1e9; }
    // The start of year 1, the time a conflict over an already existing new note carries.
    static FileTime distantPast() { return {-62135596800, 0}; }
    // |a − b| > toleranceNs, exact for any two times.
    static bool differBy(const FileTime& a, const FileTime& b, std::int64_t toleranceNs);

    // The modification time of `path` (symbolic links followed), or none with errno set.
    static std::optional<FileTime> of(const QString& path);
};

}  // namespace VaultKit
