#pragma once
#include "corpus/SQLiteDB.h"
#include "corpus/UnixTime.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace corpus {

// One stretch of study. Times are seconds since 1970; `ended` is absent while the session is open.
struct StudySession {
    std::int64_t id = 0;
    double started = 0;
    std::optional<double> ended;
    QString layoutJSON;
    QString note;

    // (ended, or `now` while open) minus started.
    double duration(double now) const { return ended.value_or(now) - started; }
    double duration() const { return duration(secondsSince1970()); }

    bool operator==(const StudySession&) const = default;
};

// The per-user study-session database ("sessions.sqlite"), created on first open.
class SessionStore {
public:
    // Creates the parent folders, the file and the table; an existing table is left as it is.
    // Throws FileSystemError or SQLiteError. `clock` gives "now" (tests pass a fixed one).
    explicit SessionStore(const QString& path, UnixClock clock = secondsSince1970);

    // Closes every open session with zero duration and opens a new one, in one transaction; returns its id.
    std::int64_t start(const QString& layoutJSON);
    // Sets the end to now and replaces the note; an unknown id changes nothing.
    void end(std::int64_t id, const QString& note);
    // Newest first; `openOnly` keeps the sessions not yet ended.
    QList<StudySession> recent(std::int64_t limit, bool openOnly) const;
    std::optional<StudySession> openSession() const;

    const std::shared_ptr<SQLiteDB>& db() const { return db_; }

private:
    std::shared_ptr<SQLiteDB> db_;
    UnixClock clock_;
};

}  // namespace corpus
