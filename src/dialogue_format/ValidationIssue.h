#pragma once
#include <QString>
#include <cstdint>
#include <optional>

namespace dialogue_format {

// One finding of Chapter::validate.
struct ValidationIssue {
    enum class Severity { error, warning };

    Severity severity = Severity::error;
    std::optional<std::int64_t> verse;  // absent for issues of the chapter as a whole
    QString message;

    // "[error v3] message", "[warning v7] message", "[error] message".
    QString description() const;

    bool operator==(const ValidationIssue&) const = default;
};

inline std::size_t qHash(ValidationIssue::Severity s, std::size_t seed = 0) noexcept {
    return std::hash<int>{}(static_cast<int>(s)) ^ seed;
}

}  // namespace dialogue_format
