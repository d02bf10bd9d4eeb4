#pragma once
#include "desk/Logging.h"

#include <exception>

namespace desk {

// Runs one store query; an error makes it give nothing (an empty list, an absent value), and says
// so in the log with what was asked: a locked or damaged database must not pass for "nothing found"
// without a trace.
template <typename Query>
auto orNothing(const char* what, Query&& query) -> decltype(query()) {
    try {
        return query();
    } catch (const std::exception& e) {
        qCWarning(deskLog) << what << "failed, nothing shown:" << e.what();
        return {};
    }
}

}  // namespace desk
