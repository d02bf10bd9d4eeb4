#pragma once
#include "VaultKit/FileTime.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

namespace VaultKit {

// Writes a note back only when nobody changed the file since it was read, so an edit made in
// another application is never silently overwritten.
//
// The check: the file must still be the one read or last written: the same modification time
// (within 100 ns), and, when the caller knows them, the same inode, size and content (SHA-256).
// Times alone are not enough: kernels without fine-grained time stamps advance them in ticks of a
// few milliseconds, so another program's write in the same tick keeps the time.
// The replace: the new text goes to a hidden temporary file beside the note, which is exchanged
// with the note in one step (renameat2 RENAME_EXCHANGE); the file it displaced is verified against
// the expectation once more, and when another program wrote between the check and the exchange the
// two are swapped back and the save reports a conflict. The displaced file is then removed. A
// reader of the folder sees the old note or the new one, never a part of either.
class NoteWriter {
public:
    // The file on disk is not the one the caller read (or a new note's file already exists).
    class SaveError : public std::exception {
    public:
        enum class Kind { conflict };
        explicit SaveError(FileTime diskMtime) : diskMtime_(diskMtime) {}
        Kind kind() const { return Kind::conflict; }
        FileTime diskMtime() const { return diskMtime_; }  // FileTime::distantPast() for a new note
        const char* what() const noexcept override { return text; }
        static constexpr const char* text =
            "The file changed on disk since it was opened (another app edited it).";

    private:
        FileTime diskMtime_;
    };
    // A file-system failure reading a file or its attributes (the system's own description), with
    // the error number (0 when no system call failed) and the path.
    struct FileError : std::runtime_error {
        explicit FileError(const std::string& what, int error = 0, QString path = {})
            : std::runtime_error(what), error(error), path(std::move(path)) {}
        int error;
        QString path;
    };
    // What a failed write says to the reader (platform::SaveFile::failureText), for any error a
    // write throws; a conflict is not such a failure and gets the text of SaveError.
    static QString failureText(const std::exception& error);
    // Whether the failure says the place cannot take the note (a full disk, a read-only folder).
    static bool isUnwritable(const std::exception& error);

    // What a save expects to find on disk: the file as it was read or last written. Fields the
    // caller does not know (inode 0, size −1, empty hash) are not compared.
    struct Stamp {
        FileTime mtime;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = -1;
        QByteArray sha256;
        bool operator==(const Stamp&) const = default;
    };

    // Times closer than this count as the same time.
    static constexpr std::int64_t toleranceNs = 100;

    // Writes `text` (UTF-8, atomically) to `path` and returns what is now on disk. `expected` is the
    // file as the caller read it; none means a new note, which is created exclusively and never
    // replaces a file that exists or appears meanwhile.
    // Throws SaveError, FileError or platform::FileWriteError; after any of them the file is unchanged.
    static Stamp write(const QString& text, const QString& path, const std::optional<Stamp>& expected);
    // The same without waiting: the write runs on the writer thread, in turn with the other files
    // queued, and `done` is called there with its outcome (a stamp, or what `write` would throw).
    struct Outcome {
        std::optional<Stamp> stamp;
        std::exception_ptr error;
    };
    static void writeLater(const QString& text, const QString& path, const std::optional<Stamp>& expected,
                           std::function<void(const Outcome&)> done);
    // Returns once no write of `path` is queued or running.
    static void waitForWrites(const QString& path);
    // The same with only a modification time to expect.
    static FileTime save(const QString& text, const QString& path, std::optional<FileTime> expected);

    struct Loaded {
        QString text;
        FileTime mtime;  // the expected time for the next save of this text
        Stamp stamp;     // the full expectation for the next save of this text
        bool operator==(const Loaded&) const = default;
    };
    // Reads a note with the time taken before the read (and checked again after it), so a save by
    // another application during the read makes the next save conflict instead of overwriting it.
    // Throws FileError (missing, unreadable, not UTF-8).
    static Loaded load(const QString& path);

    // Whether the file at `path` (links followed) is still the one `expected` describes; false when
    // it is gone or unreadable.
    static bool isUnchanged(const QString& path, const Stamp& expected);

    // Renames a note file; refuses (platform::FileWriteError) when the destination exists.
    static void move(const QString& from, const QString& to);

    // Tests only: runs inside a save's replace (on the writer thread), after the check and before
    // the exchange.
    static std::function<void(const QString& path)>& beforeReplaceHook();

private:
    static Stamp writeNow(const QString& text, const QString& path, const std::optional<Stamp>& expected);
};

}  // namespace VaultKit
