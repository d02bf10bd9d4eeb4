#pragma once
#include <QLoggingCategory>

namespace DodozadAre {

// The library's log: failures it swallows (a fallback instead of an error) are said here.
Q_DECLARE_LOGGING_CATEGORY(readingLog)

}  // namespace DodozadAre
