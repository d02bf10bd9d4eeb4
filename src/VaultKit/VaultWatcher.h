#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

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
// as their creation is seen. Runs on the thread that created it (the main thread).
class VaultWatcher : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int latencyMs = 500;    // how long events of one burst are gathered before they count
        int debounceMs = 1000;  // from the gathered events to the one report
    };

    // Starts watching at once. When the folder cannot be watched the watcher stays silent.
    VaultWatcher(const QString& folder, std::function<void()> onChange, Timing timing,
                 QObject* parent = nullptr);
    VaultWatcher(const QString& folder, std::function<void()> onChange, QObject* parent = nullptr)
        : VaultWatcher(folder, std::move(onChange), Timing{}, parent) {}
    ~VaultWatcher() override;

    // Called at once (not debounced) whenever file events arrive, for views that follow one file
    // more closely than the index does.
    void setOnEvents(std::function<void()> onEvents) { onEvents_ = std::move(onEvents); }

    bool isWatching() const { return fd_ >= 0; }
    bool isPending() const { return pending_; }
    qsizetype watchedFolderCount() const { return folders_.size(); }

private:
    void readEvents();
    void watchTree(const QString& folder, int depth);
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
};

}  // namespace VaultKit
