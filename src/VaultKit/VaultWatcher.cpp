#include "VaultKit/VaultWatcher.h"
#include "VaultKit/Logging.h"

#include <QFile>
#include <QSocketNotifier>
#include <QtDebug>

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace VaultKit {
namespace {

constexpr uint32_t folderMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr int maxDepth = 256;

}  // namespace

VaultWatcher::VaultWatcher(const QString& folder, std::function<void()> onChange, Timing timing,
                           QObject* parent)
    : QObject(parent), onChange_(std::move(onChange)) {
    latency_.setSingleShot(true);
    latency_.setInterval(timing.latencyMs);
    latency_.setTimerType(Qt::PreciseTimer);
    delivery_.setSingleShot(true);
    delivery_.setInterval(timing.debounceMs);
    delivery_.setTimerType(Qt::PreciseTimer);
    connect(&latency_, &QTimer::timeout, this, &VaultWatcher::eventsGathered);
    connect(&delivery_, &QTimer::timeout, this, &VaultWatcher::deliver);

    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return;
    // The vault folder itself at once: a vault that cannot be watched is known now.
    const int wd = ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), folderMask);
    if (wd < 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    folders_.insert(wd, folder);
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &VaultWatcher::readEvents);
    walking_ = true;
    // Safe: the destructor stops and joins the walk, and a posted call dies with its object.
    walk_ = std::thread([this, folder] {
        Watches watched;
        watchTree(fd_, folder, 0, stopWalk_, watched);
        if (stopWalk_) return;
        QMetaObject::invokeMethod(
            this, [this, watched = std::move(watched)] { walkEnded(watched); }, Qt::QueuedConnection);
    });
}

void VaultWatcher::setOnReady(std::function<void()> onReady) {
    if (!walking_) {
        if (onReady) onReady();
        return;
    }
    onReady_ = std::move(onReady);
}

void VaultWatcher::walkEnded(const Watches& watched) {
    walking_ = false;
    for (const auto& [wd, folder] : watched) folders_.insert(wd, folder);
    // Folders made meanwhile whose parents the walk had: their own events came too early to place.
    const auto unplaced = std::exchange(unplaced_, {});
    for (const auto& [parentWd, name] : unplaced) {
        const auto parent = folders_.constFind(parentWd);
        if (parent != folders_.constEnd()) watchNow(*parent + u'/' + name);
    }
    const auto onReady = std::exchange(onReady_, nullptr);
    if (!onReady) return;
    try {
        onReady();
    } catch (const std::exception& e) {
        qCWarning(vaultLog) << "vault watcher:" << e.what();
    }
}

void VaultWatcher::watchNow(const QString& folder) {
    Watches watched;
    watchTree(fd_, folder, 1, stopWalk_, watched);
    for (const auto& [wd, path] : watched) folders_.insert(wd, path);
}

VaultWatcher::~VaultWatcher() {
    stopWalk_ = true;
    if (walk_.joinable()) walk_.join();
    latency_.stop();
    delivery_.stop();
    onChange_ = nullptr;
    onEvents_ = nullptr;
    if (notifier_) notifier_->setEnabled(false);
    delete notifier_;
    if (fd_ >= 0) ::close(fd_);
}

void VaultWatcher::watchTree(int fd, const QString& folder, int depth, const std::atomic<bool>& stop,
                             Watches& watched) {
    if (depth > maxDepth || stop) return;
    const QByteArray path = QFile::encodeName(folder);
    // Links to folders are not followed below the vault folder itself.
    const int wd = ::inotify_add_watch(fd, path.constData(), folderMask | (depth > 0 ? IN_DONT_FOLLOW : 0));
    if (wd < 0) return;
    watched.append({wd, folder});  // a folder moved within the vault keeps its descriptor: path updated

    DIR* dir = ::opendir(path.constData());
    if (!dir) return;
    QStringList children;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;  // hidden folders hold no notes
        // Most entries are notes: their names are not decoded unless the type is unknown.
        if (e->d_type != DT_DIR && e->d_type != DT_UNKNOWN) continue;
        const QString child = folder + u'/' + QFile::decodeName(e->d_name);
        bool isFolder = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            isFolder = ::lstat(QFile::encodeName(child).constData(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (isFolder) children.append(child);
    }
    ::closedir(dir);
    for (const QString& child : children) watchTree(fd, child, depth + 1, stop, watched);
}

void VaultWatcher::readEvents() {
    alignas(inotify_event) char buffer[16384];
    bool changed = false;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_IGNORED) {  // the watch is gone (folder deleted)
                folders_.remove(event->wd);
                continue;
            }
            changed = true;  // which file changed does not matter: the indexer finds out
            const QString name = event->len ? QFile::decodeName(event->name) : QString();
            if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) &&
                !name.startsWith(u'.')) {
                const auto parent = folders_.constFind(event->wd);
                if (parent != folders_.constEnd())
                    watchNow(*parent + u'/' + name);
                else if (walking_)
                    unplaced_.append({event->wd, name});
            }
        }
    }
    if (changed && !latency_.isActive()) latency_.start();
    if (changed && onEvents_) onEvents_();
}

void VaultWatcher::eventsGathered() {
    if (pending_) return;  // already scheduled: this burst is covered
    pending_ = true;
    delivery_.start();
}

void VaultWatcher::deliver() {
    pending_ = false;
    // A copy: the callback may release this watcher.
    const auto onChange = onChange_;
    if (!onChange) return;
    try {
        onChange();
    } catch (const std::exception& e) {
        qCWarning(vaultLog) << "vault watcher:" << e.what();
    } catch (...) {
        qCWarning(vaultLog) << "vault watcher: unknown failure";
    }
}

}  // namespace VaultKit
