#pragma once
#include "corpus/KJVStore.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace app {

// What the cross-reference and thread chips show of a verse.
struct CrossRefsPresenter {
    // The verse's text from the scripture store; none for a verse it does not hold or a failing query.
    static std::optional<QString> verseText(std::int64_t verseID, const corpus::KJVStore& store);
};

}  // namespace app
