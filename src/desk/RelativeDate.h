#pragma once
#include <QDateTime>
#include <QString>

namespace desk {

// Short English phrases for how long ago a moment was, relative to `now`: "now", "5 minutes ago",
// "1 hour ago", "yesterday", "3 days ago", "last week", "2 months ago", "last year", and the same
// forward in time ("in 2 hours", "tomorrow") for a moment still to come.
QString relativeDate(const QDateTime& moment, const QDateTime& now);

}  // namespace desk
