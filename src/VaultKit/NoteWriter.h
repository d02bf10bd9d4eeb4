#pragma once
#include "VaultKit/FileTime.h"

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

namespace VaultKit {

// Writes a note back only when nobody changed the file since it was read, so an edit made in
// another application is never silently overwritten. Every write goes through platform::SaveFile.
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
    // A file-system failure reading a file or its attributes (the system's own description).
    struct FileError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Times closer than this count as the same time.
    static constexpr std::int64_t toleranceNs = 100;

    // Writes `text` (UTF-8, atomically) to `path` and returns the file's new modification time.
    // `expected` is the time the caller read the file at; none means a new note, which is created
    // exclusively and never replaces a file that exists or appears meanwhile.
    // Throws SaveError, FileError or platform::FileWriteError; after any of them the file is unchanged.
    static FileTime save(const QString& text, const QString& path, std::optional<FileTime> expected);

    struct Loaded {
        QString text;
        FileTime mtime;  // the expected time for the next save of this text
        bool operator==(const Loaded&) const = default;
    };
    // Reads a note with the time taken before the read (and checked again after it), so a save by
    // another application during the read makes the next save conflict instead of overwriting it.
    // Throws FileError (missing, unreadable, not UTF-8).
    static Loaded load(const QString& path);

    // Renames a note file; refuses (platform::FileWriteError) when the destination exists.
    static void move(const QString& from, const QString& to);
};

}  // namespace VaultKit
