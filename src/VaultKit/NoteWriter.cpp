#include "VaultKit/NoteWriter.h"

#include "platform/FileWriteQueue.h"
#include "platform/SaveFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace VaultKit {
namespace {

NoteWriter::FileError fileError(const QString& path) {
    const int error = errno;
    return NoteWriter::FileError((path + ": " + QString::fromLocal8Bit(std::strerror(error))).toStdString(),
                                 error, path);
}

// The error number and path a write failure carries, if any.
std::pair<int, QString> errorOf(const std::exception& e) {
    if (const auto* w = dynamic_cast<const platform::FileWriteError*>(&e)) return {w->error, w->path};
    if (const auto* f = dynamic_cast<const NoteWriter::FileError*>(&e)) return {f->error, f->path};
    return {0, QString()};
}

QByteArray sha256(const QByteArray& data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

FileTime timeOf(const struct stat& st) {
    return {std::int64_t(st.st_mtim.tv_sec), std::int64_t(st.st_mtim.tv_nsec)};
}

struct stat requireStat(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) throw fileError(path);
    return st;
}

bool existsAt(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;  // a dangling link counts
}

// The whole content of a regular file and the state it was read in; none when it cannot be read.
// O_NONBLOCK: a named pipe called "x.md" would otherwise wait for a writer forever.
std::optional<QByteArray> readBytes(const QString& path, struct stat* state = nullptr) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    file.close();
    if (state) *state = st;
    return bytes;
}

NoteWriter::Stamp stampOf(const struct stat& st, const QByteArray& content) {
    return {timeOf(st), std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size),
            sha256(content)};
}

// Whether the file in state `st` (its content at `contentPath`) is the one `expected` describes.
bool isExpected(const struct stat& st, const QString& contentPath, const NoteWriter::Stamp& expected) {
    if (FileTime::differBy(timeOf(st), expected.mtime, NoteWriter::toleranceNs)) return false;
    if (expected.inode != 0 &&
        (std::uint64_t(st.st_ino) != expected.inode || std::uint64_t(st.st_dev) != expected.device))
        return false;
    if (expected.size >= 0 && std::int64_t(st.st_size) != expected.size) return false;
    if (!expected.sha256.isEmpty()) {
        const auto content = readBytes(contentPath);
        if (!content || sha256(*content) != expected.sha256) return false;
    }
    return true;
}

void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool exchange(const QByteArray& a, const QByteArray& b) {
    return ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0;
}

}  // namespace

QString NoteWriter::failureText(const std::exception& e) {
    if (dynamic_cast<const SaveError*>(&e)) return QString::fromLatin1(SaveError::text);
    const auto [error, path] = errorOf(e);
    return platform::SaveFile::failureText(error, path);
}

bool NoteWriter::isUnwritable(const std::exception& e) {
    return platform::SaveFile::isUnwritable(errorOf(e).first);
}

std::function<void(const QString&)>& NoteWriter::beforeReplaceHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

NoteWriter::Stamp NoteWriter::write(const QString& text, const QString& path,
                                    const std::optional<Stamp>& expected) {
    // On the writer thread, after the writes queued before it, so the check sees the file as those
    // left it; the caller waits for the outcome.
    Stamp stamp;
    platform::FileWriteQueue::shared().call(path, [&] { stamp = writeNow(text, path, expected); });
    return stamp;
}

void NoteWriter::writeLater(const QString& text, const QString& path, const std::optional<Stamp>& expected,
                            std::function<void(const Outcome&)> done) {
    platform::FileWriteQueue::shared().post(path, [text, path, expected, done = std::move(done)] {
        Outcome outcome;
        try {
            outcome.stamp = writeNow(text, path, expected);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        done(outcome);
    });
}

void NoteWriter::waitForWrites(const QString& path) { platform::FileWriteQueue::shared().waitFor(path); }

NoteWriter::Stamp NoteWriter::writeNow(const QString& text, const QString& path,
                                       const std::optional<Stamp>& expected) {
    const QByteArray data = text.toUtf8();
    if (!expected) {
        if (existsAt(path)) throw SaveError(FileTime::distantPast());
        try {
            platform::SaveFile::createExclusive(path, data);
        } catch (const platform::FileWriteError&) {
            if (existsAt(path)) throw SaveError(FileTime::distantPast());  // appeared meanwhile: kept
            throw;
        }
        return stampOf(requireStat(path), data);
    }

    // A note reached through a symbolic link is written where the link leads; the link stays.
    const QString target = platform::SaveFile::finalTarget(path);
    const struct stat disk = requireStat(target);  // deleted or moved: that error, nothing re-created
    if (!isExpected(disk, target, *expected)) throw SaveError(timeOf(disk));

    const QString tmp = platform::SaveFile::writeTemporary(target, data);
    const QByteArray tmpName = QFile::encodeName(tmp), targetName = QFile::encodeName(target);
    if (const auto& hook = beforeReplaceHook()) hook(target);
    if (exchange(tmpName, targetName)) {
        // `tmp` now names the file we displaced: it must still be the one we checked.
        struct stat displaced {};
        if (::lstat(tmpName.constData(), &displaced) != 0 || !isExpected(displaced, tmp, *expected)) {
            // Another program wrote between the check and the exchange: its file goes back in place.
            const FileTime theirs = timeOf(displaced);
            if (exchange(tmpName, targetName)) ::unlink(tmpName.constData());
            syncFolder(QFileInfo(target).absolutePath());
            throw SaveError(theirs);
        }
        ::unlink(tmpName.constData());
    } else if (errno == EINVAL || errno == ENOSYS) {
        // No exchange on this file system: check once more, as late as possible, then replace.
        struct stat again {};
        if (::stat(targetName.constData(), &again) != 0 || !isExpected(again, target, *expected)) {
            ::unlink(tmpName.constData());
            throw SaveError(timeOf(again));
        }
        if (::rename(tmpName.constData(), targetName.constData()) != 0) {
            const auto error = fileError(target);
            ::unlink(tmpName.constData());
            throw error;
        }
    } else {
        const auto error = fileError(target);
        ::unlink(tmpName.constData());
        throw error;
    }
    syncFolder(QFileInfo(target).absolutePath());
    return stampOf(requireStat(target), data);
}

FileTime NoteWriter::save(const QString& text, const QString& path, std::optional<FileTime> expected) {
    const auto stamp = expected ? std::optional(Stamp{*expected, 0, 0, -1, {}}) : std::nullopt;
    return write(text, path, stamp).mtime;
}

NoteWriter::Loaded NoteWriter::load(const QString& path) {
    for (int attempt = 0;; ++attempt) {
        struct stat before {};
        const auto bytes = readBytes(path, &before);
        if (!bytes) {
            if (!existsAt(path)) throw fileError(path);
            throw FileError((path + ": not readable as a note").toStdString());
        }
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        QString text = decoder.decode(*bytes);
        if (decoder.hasError()) throw FileError((path + ": not readable as UTF-8 text").toStdString());
        struct stat after {};
        const bool same = ::stat(QFile::encodeName(path).constData(), &after) == 0 &&
                          after.st_ino == before.st_ino && after.st_dev == before.st_dev &&
                          after.st_size == before.st_size &&
                          !FileTime::differBy(timeOf(after), timeOf(before), 0);
        // Written to while we read: read again; after a few tries keep what we have, whose stamp at
        // worst makes the next save report a conflict rather than lose the other change.
        if (same || attempt == 3) {
            const Stamp stamp = stampOf(before, *bytes);
            return {text, stamp.mtime, stamp};
        }
    }
}

bool NoteWriter::isUnchanged(const QString& path, const Stamp& expected) {
    struct stat st {};
    const QString target = platform::SaveFile::finalTarget(path);
    return ::stat(QFile::encodeName(target).constData(), &st) == 0 && isExpected(st, target, expected);
}

void NoteWriter::move(const QString& from, const QString& to) {
    platform::FileWriteQueue::shared().call(to, [&] { platform::SaveFile::moveNoReplace(from, to); });
}

}  // namespace VaultKit
