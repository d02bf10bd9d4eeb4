/*
 * Reads a file's modification time and compares two such times within a tolerance.
 */
#include "VaultKit/FileTime.h"

#include <QFile>

#include <sys/stat.h>

namespace VaultKit {

bool FileTime::differBy(const FileTime& a, const FileTime& b, std::int64_t toleranceNs) {
    const std::int64_t seconds = a.seconds - b.seconds;  // within ±2^36: no overflow for real times
    // Relies on a tolerance of at most 2 s: whole seconds 3 apart leave a gap above 2 s whatever
    // the nanoseconds.
    if (seconds > 2 || seconds < -2) return true;
    std::int64_t ns = seconds * 1'000'000'000 + (a.nanoseconds - b.nanoseconds);
    if (ns < 0) ns = -ns;
    return ns > toleranceNs;
}

std::optional<FileTime> FileTime::of(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return FileTime{std::int64_t(st.st_mtim.tv_sec), std::int64_t(st.st_mtim.tv_nsec)};
}

}  // namespace VaultKit
