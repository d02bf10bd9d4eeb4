/*
 * Lets tests write, read and date note files on disk, and reach the book table from wherever the
 * binary runs. The file helpers share no state and work on the path they are given. A failed
 * write-open or time change throws, while a failed read yields empty bytes.
 */
#pragma once
#include "VaultKit/FileTime.h"
#include "VaultKit/ReferenceParser.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>

namespace vaulttest {

// The shipped book table (build/resources/books.json), also when the binary runs outside ctest.
inline const VaultKit::BookTable& bookTable() {
    // A function-local static, so the folder is redirected once, on the first call, and before the
    // shared table is asked for.
    static const bool pointed = [] {
        platform::Resources::setFolderOverride(testsupport::resourcesDir());
        return true;
    }();
    (void)pointed;
    return VaultKit::BookTable::shared();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write test file");
    file.write(bytes);
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    // A missing file and an empty one look the same here, so a test of existence needs another
    // check.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets a file's modification time exactly (seconds and nanoseconds since 1970).
inline void setMTime(const QString& path, std::int64_t seconds, std::int64_t nanoseconds) {
    // utimensat takes the access time first and the modification time second; both get the same
    // value.
    const timespec times[2] = {{time_t(seconds), long(nanoseconds)}, {time_t(seconds), long(nanoseconds)}};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        throw std::runtime_error("utimensat failed");
}

}  // namespace vaulttest

namespace VaultKit {
// Sits in the type's own namespace because GoogleTest finds it there by argument-dependent lookup
// when it prints a failed comparison.
inline void PrintTo(const FileTime& t, std::ostream* os) {
    *os << t.seconds << "s+" << t.nanoseconds << "ns";
}
}  // namespace VaultKit
