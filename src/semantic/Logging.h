#pragma once
#include <QLoggingCategory>

namespace semantic {

// The library's log: failures it swallows (a fallback instead of an error) are said here.
Q_DECLARE_LOGGING_CATEGORY(semanticLog)

}  // namespace semantic
