#pragma once
#include <QLoggingCategory>

namespace desk {

// The library's log: failures it swallows (a fallback instead of an error) are said here.
Q_DECLARE_LOGGING_CATEGORY(deskLog)

}  // namespace desk
