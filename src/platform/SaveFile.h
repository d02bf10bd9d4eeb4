#pragma once
#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>
#include <thread>

namespace platform {

struct FileWriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The one writer for the reader's files (notes, settings, desk files).
// State: write a temporary file beside the target, flush and fsync it, then rename (or link, for an
// exclusive create) into place and fsync the folder. A failure at any step removes the temporary
// file and leaves the target exactly as it was.
class SaveFile {
public:
    // Replaces (or creates) `path` atomically. Creates missing parent folders. When `path` is a
    // symbolic link, the file it leads to is replaced and the link stays. Throws FileWriteError.
    static void write(const QString& path, const QByteArray& data);
    // The file a path leads to after following symbolic links (also a dangling link's target, which
    // a write creates); `path` itself when it is no link.
    static QString finalTarget(const QString& path);
    // Creates `path` with `data`, refusing (FileWriteError, nothing changed) when it already exists.
    static void createExclusive(const QString& path, const QByteArray& data);
    // Renames `from` to `to`, refusing when `to` exists. Throws FileWriteError.
    static void moveNoReplace(const QString& from, const QString& to);
    // Writes `data` to a new hidden temporary file (".<name>.XXXXXX", flushed to disk, with the
    // permissions of `path` when it exists) in the folder of `path`, created as needed; returns its
    // path. For callers that put it in place themselves. Throws FileWriteError.
    static QString writeTemporary(const QString& path, const QByteArray& data);

    // Tests: names a thread that must write nothing (the window's); each write started on it is
    // counted and logged. None switches the check off.
    static void forbidThread(std::optional<std::thread::id> thread);
    static int forbiddenWrites();
};

}  // namespace platform
