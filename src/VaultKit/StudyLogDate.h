#pragma once
#include <QDateTime>
#include <QString>

namespace VaultKit {

// How the study log names a moment, all in the reader's local time: the day's file
// ("2026-12-15"), the header's long date without weekday ("December 15, 2026") and an entry's time
// ("3:45 PM"), the last two in the reader's locale. Captures, session entries and "Open Today’s Note"
// all name the day this way, so they meet in one file.
namespace StudyLogDate {

QString day(const QDateTime& moment);
QString longDate(const QDateTime& moment);
QString shortTime(const QDateTime& moment);

}  // namespace StudyLogDate
}  // namespace VaultKit
