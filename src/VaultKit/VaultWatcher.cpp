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
    watchTree(folder, 0);
    if (folders_.isEmpty()) {  // the vault itself cannot be watched
        ::close(fd_);
        fd_ = -1;
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &VaultWatcher::readEvents);
}

VaultWatcher::~VaultWatcher() {
    latency_.stop();
    delivery_.stop();
    onChange_ = nullptr;
    onEvents_ = nullptr;
    if (notifier_) notifier_->setEnabled(false);
    delete notifier_;
    if (fd_ >= 0) ::close(fd_);
}

void VaultWatcher::watchTree(const QString& folder, int depth) {
    if (depth > maxDepth) return;
    const QByteArray path = QFile::encodeName(folder);
    // Links to folders are not followed below the vault folder itself.
    const int wd = ::inotify_add_watch(fd_, path.constData(), folderMask | (depth > 0 ? IN_DONT_FOLLOW : 0));
    if (wd < 0) return;
    folders_.insert(wd, folder);  // a folder moved within the vault keeps its descriptor: path updated

    DIR* dir = ::opendir(path.constData());
    if (!dir) return;
    QStringList children;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;  // hidden folders hold no notes
        const QString child = folder + u'/' + QFile::decodeName(e->d_name);
        bool isFolder = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            isFolder = ::lstat(QFile::encodeName(child).constData(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (isFolder) children.append(child);
    }
    ::closedir(dir);
    for (const QString& child : children) watchTree(child, depth + 1);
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
                if (parent != folders_.constEnd()) watchTree(*parent + u'/' + name, 1);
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
