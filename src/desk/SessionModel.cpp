#include "desk/SessionModel.h"

#include "VaultKit/NoteScaffold.h"
#include "VaultKit/StudyLogDate.h"
#include "corpus/SQLiteDB.h"
#include "desk/Logging.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace desk {
namespace {

QDateTime localTime(double seconds) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(seconds * 1000.0)), Qt::LocalTime);
}

}  // namespace

SessionModel::SessionModel(corpus::SessionStore* store, corpus::UnixClock clock, QObject* parent)
    : SessionModel(StoreAtFirstUse{[store] { return store; }}, std::move(clock), parent) {}

SessionModel::SessionModel(StoreAtFirstUse store, corpus::UnixClock clock, QObject* parent)
    : QObject(parent), store_(std::move(store)), clock_(std::move(clock)) {}

SessionModel::StartOutcome SessionModel::start() {
    corpus::SessionStore* store = this->store();
    if (!store) return StartOutcome::noStore;
    if (activeSession_) return StartOutcome::alreadyActive;
    const QString snapshot = currentLayoutJSON ? currentLayoutJSON() : QStringLiteral("{}");
    std::optional<corpus::StudySession> session;
    try {
        const std::int64_t id = store->start(snapshot);
        try {
            const auto newest = store->recent(1, false);
            if (!newest.isEmpty() && newest.first().id == id) session = newest.first();
        } catch (const corpus::SQLiteError& e) {
            // The row exists but cannot be read back: no session becomes active.
            qCWarning(deskLog) << "new study session not read back:" << e.what();
        }
    } catch (const std::exception& e) {
        qCWarning(deskLog) << "study session not started:" << e.what();
        return StartOutcome::failed;
    }
    activeSession_ = session;
    visited_.clear();
    // The chapter on the desk when the session starts is the first one read in it.
    if (activeSession_)
        if (const QString label = currentChapterLabel ? currentChapterLabel() : QString(); !label.isEmpty())
            visited_.append(label);
    emit activeSessionChanged();
    emit visitedChanged();
    return activeSession_ ? StartOutcome::started : StartOutcome::failed;
}

void SessionModel::end(const QString& note) {
    if (!activeSession_) return;
    corpus::SessionStore* store = this->store();
    if (!store) return;
    const corpus::StudySession session = *activeSession_;
    try {
        store->end(session.id, note);
    } catch (const std::exception& e) {
        // The end time and note are lost, but the log entry is still written and the session ends.
        qCWarning(deskLog) << "end of study session not stored:" << e.what();
    }
    const QString entry = VaultKit::NoteScaffold::studyLogEntry(
        shortTime(session.started), formatSessionDuration(session.duration(clock_())), note, visited_);
    // Both the heading's date and the note's day are local: an evening session west of Greenwich
    // belongs to the day the reader lived it.
    if (appendStudyLog) appendStudyLog(entry, longDate(session.started), isoDay(session.started));
    activeSession_.reset();
    visited_.clear();
    emit activeSessionChanged();
    emit visitedChanged();
}

void SessionModel::recordVisit(const QString& label) {
    if (!activeSession_) return;
    if (!visited_.isEmpty() && visited_.last() == label) return;
    visited_.removeAll(label);
    visited_.append(label);
    emit visitedChanged();
}

QString SessionModel::shortTime(double seconds) {
    return VaultKit::StudyLogDate::shortTime(localTime(seconds));
}

QString SessionModel::longDate(double seconds) {
    return VaultKit::StudyLogDate::longDate(localTime(seconds));
}

QString SessionModel::isoDay(double seconds) { return VaultKit::StudyLogDate::day(localTime(seconds)); }

QString formatSessionDuration(double seconds) {
    // A clock that jumped can give anything; never let it reach the integer conversion.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15) seconds = 0;
    const auto minutes = static_cast<long long>(std::ceil(std::max(0.0, seconds) / 60.0));
    if (minutes <= 59) return QString::number(minutes) + QStringLiteral(" min");
    return QString::number(minutes / 60) + QStringLiteral(" h ") + QString::number(minutes % 60) +
           QStringLiteral(" min");
}

}  // namespace desk
