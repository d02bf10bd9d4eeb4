#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

class QSocketNotifier;

namespace VaultKit {

// Reports, debounced, that something below the vault folder changed (any application's doing).
//
// States: idle → (first file event) collecting, for the latency, events that a burst brings along →
// (latency over) scheduled: `pending` is set and a report is due one debounce interval later; file
// events meanwhile are covered by it → (delivery) `pending` cleared, then onChange runs, so a change
// the reaction makes schedules a new report. Releasing the watcher closes the inotify descriptor and
// stops both timers: a released watcher never calls back.
// Every folder below the vault except hidden ones is watched, and folders created later are added
// as their creation is seen. Runs on the thread that created it (the main thread), except the first
// walk over the tree: a vault of 100,000 notes takes a tenth of a second or more to list, so its
// folders are watched on a thread of the walk's own, and onReady runs (queued) once every folder is
// watched. A folder made during the walk in a folder the walk already listed is added when its event
// is read (or, if that comes first, when the walk ends).
class VaultWatcher : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int latencyMs = 500;    // how long events of one burst are gathered before they count
        int debounceMs = 1000;  // from the gathered events to the one report
    };

    // Starts watching at once; the folders below are watched by the walk. When the folder cannot be
    // watched the watcher stays silent (and is ready at once).
    VaultWatcher(const QString& folder, std::function<void()> onChange, Timing timing,
                 QObject* parent = nullptr);
    VaultWatcher(const QString& folder, std::function<void()> onChange, QObject* parent = nullptr)
        : VaultWatcher(folder, std::move(onChange), Timing{}, parent) {}
    ~VaultWatcher() override;

    // Called at once (not debounced) whenever file events arrive, for views that follow one file
    // more closely than the index does.
    void setOnEvents(std::function<void()> onEvents) { onEvents_ = std::move(onEvents); }

    // Runs once, on this watcher's thread, when every folder is watched (at once when a silent watcher
    // is made); never after the watcher is released.
    void setOnReady(std::function<void()> onReady);
    bool isReady() const { return !walking_; }

    bool isWatching() const { return fd_ >= 0; }
    bool isPending() const { return pending_; }
    qsizetype watchedFolderCount() const { return folders_.size(); }

private:
    void readEvents();
    using Watches = QList<std::pair<int, QString>>;
    // Watches `folder` and every visible folder below it on `fd`, until `stop` is set; thread-safe.
    static void watchTree(int fd, const QString& folder, int depth, const std::atomic<bool>& stop,
                          Watches& watched);
    void watchNow(const QString& folder);
    void walkEnded(const Watches& watched);
    void eventsGathered();
    void deliver();

    std::function<void()> onChange_;
    std::function<void()> onEvents_;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QHash<int, QString> folders_;  // watch descriptor → folder path
    QTimer latency_;
    QTimer delivery_;
    bool pending_ = false;
    std::function<void()> onReady_;
    bool walking_ = false;
    std::atomic<bool> stopWalk_ = false;
    std::thread walk_;
    QList<std::pair<int, QString>> unplaced_;  // folders made in folders the walk had not yet handed over
};

}  // namespace VaultKit
