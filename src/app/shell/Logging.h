#pragma once
#include <QLoggingCategory>

namespace app {

// The application's log: failures it swallows (a command or sheet with no effect) are said here.
Q_DECLARE_LOGGING_CATEGORY(appLog)

}  // namespace app
