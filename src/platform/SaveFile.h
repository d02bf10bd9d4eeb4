#pragma once
#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace platform {

// A write of the reader's file that failed: the system's description (for the log), the error
// number and the path it was about.
struct FileWriteError : std::runtime_error {
    explicit FileWriteError(const std::string& what, int error = 0, QString path = {})
        : std::runtime_error(what), error(error), path(std::move(path)) {}
    int error;     // errno; 0 when no system call failed
    QString path;  // the file (or folder) the write was about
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

    // The reader's words for a failed write: what happened, then the path in brackets. One place
    // for every writer of the reader's files, so no failure reads as another program's doing.
    // ENOSPC, EDQUOT: "The disk is full (<path>)."; EROFS, EACCES, EPERM: "The folder is read-only
    // (<path>)."; others: "The file could not be written: <the system's description> (<path>)".
    static QString failureText(int error, const QString& path);
    // Whether `error` says the place cannot take the file (full or read-only), as against a file
    // that is gone or a name that is taken.
    static bool isUnwritable(int error);

    // Tests only: writes below `folder` (every write when empty) fail with this error number as the
    // disk would (the temporary file is never made), until set back to 0. Shows a full or read-only
    // disk where a test cannot mount one.
    static void injectFailure(int error, const QString& folder = {});

    // Tests: names a thread that must write nothing (the window's); each write started on it is
    // counted and logged. None switches the check off.
    static void forbidThread(std::optional<std::thread::id> thread);
    static int forbiddenWrites();
};

}  // namespace platform
