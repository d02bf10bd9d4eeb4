#pragma once
#include <cstdint>

namespace semantic {

// One nearest vector of a corpus: for the corpus "verses" the id is a verse identifier.
struct SemanticHit {
    std::int32_t id = 0;
    float score = 0;
    bool operator==(const SemanticHit&) const = default;
};

}  // namespace semantic
