#pragma once
#include "corpus/SessionStore.h"
#include "corpus/UnixTime.h"
#include "layout_model/Layout.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace desk {

// The observable front of the session store: the session started in this run, the chapters visited
// while it runs, and the dated study-log entry written when it ends.
//
// States: idle (no active session) and active. start() moves idle → active only when a store exists
// and accepts the new session; end() moves active → idle. `visited` is emptied on both moves. A session
// an earlier run left open is never taken up: the next start() closes it with zero duration.
//
// The model knows neither the desk controller nor the vault: the application wires the callbacks.
class SessionModel : public QObject {
    Q_OBJECT
public:
    // What start() did, so that callers outside the window can say it truthfully.
    enum class StartOutcome { started, alreadyActive, noStore, failed };

    // `store` may be null (database unavailable, or "-uitest"); it must outlive the model.
    explicit SessionModel(corpus::SessionStore* store, corpus::UnixClock clock = corpus::secondsSince1970,
                          QObject* parent = nullptr);
    // The same with the store asked for when a session first needs it: a new sessions database costs
    // synced writes, and a launch that starts no session needs none.
    struct StoreAtFirstUse {
        std::function<corpus::SessionStore*()> open;
    };
    explicit SessionModel(StoreAtFirstUse store, corpus::UnixClock clock = corpus::secondsSince1970,
                          QObject* parent = nullptr);

    // The layout snapshot taken at start; "{}" until wired.
    std::function<QString()> currentLayoutJSON = [] { return QStringLiteral("{}"); };
    // The reference label of the chapter being read ("John 4"): the first chapter of a new
    // session's log. Empty when unknown.
    std::function<QString()> currentChapterLabel = [] { return QString(); };
    // Applies a stored layout (session resume).
    std::function<void(const layout_model::Layout&)> applyLayout = [](const layout_model::Layout&) {};
    // Writes a study-log entry into the vault: (entry, long date, ISO day).
    std::function<void(const QString&, const QString&, const QString&)> appendStudyLog =
        [](const QString&, const QString&, const QString&) {};

    const std::optional<corpus::StudySession>& activeSession() const { return activeSession_; }
    corpus::SessionStore* store() const { return store_.open(); }
    const QStringList& visited() const { return visited_; }
    double now() const { return clock_(); }

    StartOutcome start();
    // Ends the active session with `note` stored exactly as typed, and logs it.
    void end(const QString& note);
    // The reference label ("John 3") of a chapter the reader moved to.
    void recordVisit(const QString& label);

    // The locale's short time alone ("9:41 AM") and long date alone ("December 15, 2026"), local time.
    static QString shortTime(double seconds);
    static QString longDate(double seconds);
    // The local calendar day "yyyy-MM-dd" of the study-log note.
    static QString isoDay(double seconds);

signals:
    void activeSessionChanged();
    void visitedChanged();

private:
    StoreAtFirstUse store_;
    corpus::UnixClock clock_;
    std::optional<corpus::StudySession> activeSession_;
    QStringList visited_;
};

// "59 min", "1 h 0 min", "2 h 5 min": whole minutes, a started minute counted whole (a session of
// forty seconds is "1 min", not "0 min"); no seconds.
QString formatSessionDuration(double seconds);

}  // namespace desk
