/*
 * Formats a moment as local-time text: the day in fixed ISO form, the other two by the default
 * locale.
 */
#include "VaultKit/StudyLogDate.h"

#include <QLocale>
#include <QRegularExpression>

namespace VaultKit::StudyLogDate {

QString day(const QDateTime& moment) { return moment.toLocalTime().date().toString(Qt::ISODate); }

QString longDate(const QDateTime& moment) {
    // The locale's long date without its weekday.
    QString format = QLocale().dateFormat(QLocale::LongFormat);
    // Takes the weekday with its punctuation, so "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy"; the
    // single d stays.
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*|\\s*[,.]?\\s*d{4}$"));
    format.remove(weekday);
    return QLocale().toString(moment.toLocalTime().date(), format.trimmed());
}

QString shortTime(const QDateTime& moment) {
    return QLocale().toString(moment.toLocalTime().time(), QLocale::ShortFormat);
}

}  // namespace VaultKit::StudyLogDate
