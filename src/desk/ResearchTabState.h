#pragma once
#include "desk/ResearchScope.h"

#include <QMap>
#include <QString>
#include <optional>

namespace desk {

// What a research tab keeps in its descriptor: the question typed ("q") and the scope chosen
// ("scope", a scope's raw value).
struct ResearchTabState {
    static constexpr const char* queryKey = "q";
    static constexpr const char* scopeKey = "scope";

    // As typed, even empty; none when the tab never had a question.
    std::optional<QString> query;
    // None when never chosen or stored as no scope's raw value.
    std::optional<ResearchScope> scope;

    bool operator==(const ResearchTabState&) const = default;

    static ResearchTabState decode(const QMap<QString, QString>& state);
    // The fields written over a stored state: only those that differ from what it decodes to.
    QMap<QString, QString> encode(QMap<QString, QString> over = {}) const;
};

}  // namespace desk
