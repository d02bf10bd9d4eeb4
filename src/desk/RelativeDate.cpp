/*
 * Phrases the gap between two moments, measuring elapsed seconds below one day and calendar dates
 * from there on. The tests run from the shortest span to the longest, and each relies on the
 * earlier ones having returned.
 */
#include "desk/RelativeDate.h"

#include <cstdint>

namespace desk {

static QString amount(std::int64_t count, const char* unit, bool past) {
    const QString phrase = QString::number(count) + ' ' + unit + (count == 1 ? "" : "s");
    return past ? phrase + " ago" : "in " + phrase;
}

// Both moments should carry the same time zone: secsTo compares instants, but date() is read in
// each one's own zone.
QString relativeDate(const QDateTime& moment, const QDateTime& now) {
    const std::int64_t seconds = moment.secsTo(now);
    const bool past = seconds >= 0;
    const std::int64_t span = past ? seconds : -seconds;
    if (span < 60) return QStringLiteral("now");
    if (span < 3600) return amount(span / 60, "minute", past);
    if (span < 86400) return amount(span / 3600, "hour", past);
    // Days and beyond count calendar days, as a reader does: late yesterday evening is "yesterday".
    const std::int64_t days = past ? moment.date().daysTo(now.date()) : now.date().daysTo(moment.date());
    // Zero days is possible too, when a clock change makes a day 25 hours long.
    if (days <= 1) return past ? QStringLiteral("yesterday") : QStringLiteral("tomorrow");
    if (days < 7) return amount(days, "day", past);
    if (days < 30) {
        // Division rounds down: 13 days are "last week", 14 are "2 weeks ago".
        const std::int64_t weeks = days / 7;
        if (weeks == 1) return past ? QStringLiteral("last week") : QStringLiteral("next week");
        return amount(weeks, "week", past);
    }
    if (days < 365) {
        // 59 days are still "last month"; 364 give "12 months ago".
        const std::int64_t months = days / 30;
        if (months == 1) return past ? QStringLiteral("last month") : QStringLiteral("next month");
        return amount(months, "month", past);
    }
    const std::int64_t years = days / 365;
    if (years == 1) return past ? QStringLiteral("last year") : QStringLiteral("next year");
    return amount(years, "year", past);
}

}  // namespace desk
