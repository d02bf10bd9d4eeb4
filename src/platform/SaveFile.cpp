/*
 * Puts whole files in place by name, so that the target path shows either the old bytes or the new
 * ones. write() and createExclusive() share writeTemporary(), which leaves a flushed file beside
 * the target; the first then renames it over the target, the second links it so that an existing
 * file wins. moveNoReplace() changes names only. System call failures become FileWriteError
 * through failure(), which reads errno, so cleanup calls come after it or save errno first. Two
 * process-wide records, each with a mutex, hold the injected failure and the thread check.
 */
#include "platform/SaveFile.h"

#include <QDir>
#include <QFileInfo>

#include "platform/Logging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

// The failure of the system call just made, errno kept.
FileWriteError failure(const QString& what, const QString& path) {
    // Read first, since building the strings below may change it.
    const int error = errno;
    return FileWriteError(
        (what + " " + path + ": " + QString::fromLocal8Bit(std::strerror(error))).toStdString(), error, path);
}

struct InjectedFailure {
    std::mutex mutex;
    int error = 0;
    QString folder;
};

InjectedFailure& injected() {
    static InjectedFailure failure;
    return failure;
}

int injectedFailureFor(const QString& path) {
    InjectedFailure& failure = injected();
    const std::lock_guard lock(failure.mutex);
    if (failure.error == 0) return 0;
    // The added slash stops a sibling from matching: with folder "/a/notes", "/a/notes/x" fails
    // but "/a/notes2/x" is written.
    if (!failure.folder.isEmpty() && !path.startsWith(failure.folder + u'/')) return 0;
    return failure.error;
}

// A rename or link is an entry in the folder, which the file's own fsync does not cover. By now
// the file is in place, so a folder that cannot be opened or synced is not reported.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

struct ThreadCheck {
    std::mutex mutex;
    std::optional<std::thread::id> forbidden;
    // Atomic because forbiddenWrites() reads it without taking the mutex.
    std::atomic<int> faults{0};
};

ThreadCheck& threadCheck() {
    static ThreadCheck check;
    return check;
}

void checkThread(const QString& path) {
    ThreadCheck& check = threadCheck();
    const std::lock_guard lock(check.mutex);
    if (check.forbidden && *check.forbidden == std::this_thread::get_id()) {
        ++check.faults;
        qCWarning(platformLog) << "file written on the window's thread:" << path;
    }
}

}  // namespace

QString SaveFile::failureText(int error, const QString& path) {
    QString what;
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            what = QStringLiteral("The disk is full");
            break;
        case EROFS:
        case EACCES:
        case EPERM:
            what = QStringLiteral("The folder is read-only");
            break;
        default:
            what = QStringLiteral("The file could not be written");
            if (error) what += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    }
    return path.isEmpty() ? what + u'.' : what + QStringLiteral(" (") + path + QStringLiteral(").");
}

// These are the five numbers that failureText() words as full or read-only; keep the two lists in
// step.
bool SaveFile::isUnwritable(int error) {
    return error == ENOSPC || error == EDQUOT || error == EROFS || error == EACCES || error == EPERM;
}

void SaveFile::injectFailure(int error, const QString& folder) {
    InjectedFailure& failure = injected();
    const std::lock_guard lock(failure.mutex);
    failure.error = error;
    failure.folder = folder;
}

void SaveFile::forbidThread(std::optional<std::thread::id> thread) {
    ThreadCheck& check = threadCheck();
    const std::lock_guard lock(check.mutex);
    check.forbidden = thread;
    check.faults = 0;
}

int SaveFile::forbiddenWrites() { return threadCheck().faults; }

QString SaveFile::writeTemporary(const QString& path, const QByteArray& data) {
    checkThread(path);
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw failure(QStringLiteral("cannot create folder"), info.absolutePath());
    if (const int error = injectedFailureFor(info.absoluteFilePath())) {
        // failure() takes its number from errno, so the injected one is put there.
        errno = error;
        throw failure(QStringLiteral("cannot create temporary file for"), path);
    }
    // Made in the target's folder so that the later rename or link stays within one file system.
    // mkstemp() replaces the X's in this buffer, which then holds the real name.
    QByteArray tmpl = QFile::encodeName(info.absolutePath() + "/." + info.fileName() + ".XXXXXX");
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) throw failure(QStringLiteral("cannot create temporary file for"), path);
    const QString tmp = QFile::decodeName(tmpl);
    qint64 done = 0;
    // write() may take less than asked: of 10 bytes it takes 6, done becomes 6, and the next turn
    // offers the remaining 4. Empty data skips the loop and gives an empty file.
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Built before close() and unlink(), either of which could change errno.
            const auto err = failure(QStringLiteral("cannot write"), path);
            ::close(fd);
            ::unlink(tmpl.constData());
            throw err;
        }
        done += n;
    }
    // A replaced file keeps its permissions (a note the reader made private stays private).
    struct stat existing {};
    // The mask keeps the permission bits alone: mode 0100600 gives 0600. A new file gets 0644, as
    // mkstemp() creates it with 0600.
    const bool replacing = ::stat(QFile::encodeName(path).constData(), &existing) == 0;
    ::fchmod(fd, replacing ? (existing.st_mode & 0777) : 0644);
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const auto err = failure(QStringLiteral("cannot flush"), path);
        ::unlink(tmpl.constData());
        throw err;
    }
    return tmp;
}

QString SaveFile::finalTarget(const QString& start) {
    QString path = start;
    // A loop of links ends after the kernel's own limit of hops; the path reached is then used.
    for (int hop = 0; hop < 40; ++hop) {
        const QByteArray encoded = QFile::encodeName(path);
        struct stat st {};
        // A path that does not exist ends the walk too, which is how a dangling link yields its
        // missing target.
        if (::lstat(encoded.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t n = ::readlink(encoded.constData(), target.data(), size_t(target.size()));
        // A full buffer may mean a cut-off target, so the link's own path is used rather than a
        // wrong one.
        if (n <= 0 || n >= target.size()) return path;
        target.truncate(n);
        const QString next = QFile::decodeName(target);
        // A relative target counts from the link's folder: "/a/b/link" leading to "../c" becomes
        // "/a/b/../c".
        path = next.startsWith(u'/') ? next : QFileInfo(path).absolutePath() + u'/' + next;
    }
    return path;
}

void SaveFile::write(const QString& requested, const QByteArray& data) {
    // Renaming over a link would replace the link itself (a dotfiles setup would lose its link).
    checkThread(requested);
    // Resolved before the temporary file is made, so that it lies beside the real file and takes
    // that file's permissions.
    const QString path = finalTarget(requested);
    const QString tmp = writeTemporary(path, data);
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
        const auto err = failure(QStringLiteral("cannot replace"), path);
        ::unlink(QFile::encodeName(tmp).constData());
        throw err;
    }
    syncFolder(QFileInfo(path).absolutePath());
}

void SaveFile::createExclusive(const QString& path, const QByteArray& data) {
    const QString tmp = writeTemporary(path, data);
    // link() fails with EEXIST instead of replacing: a file that appeared meanwhile is kept.
    const int rc = ::link(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData());
    // The temporary name goes whether link() worked or not, since on success the data has its
    // second name; errno is kept across the unlink.
    const int savedErrno = errno;
    ::unlink(QFile::encodeName(tmp).constData());
    if (rc != 0) {
        errno = savedErrno;
        throw failure(QStringLiteral("cannot create"), path);
    }
    syncFolder(QFileInfo(path).absolutePath());
}

void SaveFile::moveNoReplace(const QString& from, const QString& to) {
    checkThread(to);
    if (!QDir().mkpath(QFileInfo(to).absolutePath()))
        throw failure(QStringLiteral("cannot create folder"), QFileInfo(to).absolutePath());
    // renameat2(RENAME_NOREPLACE) is atomic where the file system supports it; otherwise link+unlink.
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) throw failure(QStringLiteral("will not replace"), to);
        // EINVAL and ENOSYS mean that the flag or the call is not supported here; other errors are
        // final.
        if (errno != EINVAL && errno != ENOSYS) throw failure(QStringLiteral("cannot move to"), to);
        // link() also refuses an existing name. The old name is removed after the new one exists,
        // so the file has a name throughout.
        if (::link(a.constData(), b.constData()) != 0) throw failure(QStringLiteral("cannot move to"), to);
        ::unlink(a.constData());
    }
    // The move changed an entry in both folders, so both are synced.
    syncFolder(QFileInfo(from).absolutePath());
    syncFolder(QFileInfo(to).absolutePath());
}

}  // namespace platform
