#include "VaultKit/NoteWriter.h"

#include "VaultKit/VaultIndexer.h"
#include "platform/SaveFile.h"

#include <QFile>

#include <sys/stat.h>
#include <cerrno>
#include <cstring>

namespace VaultKit {
namespace {

NoteWriter::FileError fileError(const QString& path) {
    return NoteWriter::FileError((path + ": " + QString::fromLocal8Bit(std::strerror(errno))).toStdString());
}

FileTime requireTime(const QString& path) {
    const auto time = FileTime::of(path);
    if (!time) throw fileError(path);
    return *time;
}

bool existsAt(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;  // a dangling link counts
}

}  // namespace

FileTime NoteWriter::save(const QString& text, const QString& path, std::optional<FileTime> expected) {
    const QByteArray data = text.toUtf8();
    if (!expected) {
        if (existsAt(path)) throw SaveError(FileTime::distantPast());
        try {
            platform::SaveFile::createExclusive(path, data);
        } catch (const platform::FileWriteError&) {
            if (existsAt(path)) throw SaveError(FileTime::distantPast());  // appeared meanwhile: kept
            throw;
        }
    } else {
        const FileTime disk = requireTime(path);  // deleted or moved: that error, nothing re-created
        if (FileTime::differBy(disk, *expected, toleranceNs)) throw SaveError(disk);
        platform::SaveFile::write(path, data);
    }
    return requireTime(path);
}

NoteWriter::Loaded NoteWriter::load(const QString& path) {
    for (int attempt = 0;; ++attempt) {
        const FileTime before = requireTime(path);
        const auto text = VaultIndexer::readUTF8(path);
        if (!text) {
            if (!QFile::exists(path)) throw fileError(path);
            throw FileError((path + ": not readable as UTF-8 text").toStdString());
        }
        const auto after = FileTime::of(path);
        // Written to while we read: read again; after a few tries keep the earlier time, which at
        // worst makes the next save report a conflict rather than lose the other change.
        if ((after && *after == before) || attempt == 3) return {*text, before};
    }
}

void NoteWriter::move(const QString& from, const QString& to) { platform::SaveFile::moveNoReplace(from, to); }

}  // namespace VaultKit
