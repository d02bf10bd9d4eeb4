#pragma once
#include "desk/ResearchResults.h"

#include <QList>
#include <QString>
#include <optional>

namespace desk {

// The scopes of the research tab's chips, in chip order; the raw value is what the tab state keeps.
enum class ResearchScope {
    all,
    scripture,
    commentary,
    dictionaries,
    lexicon,
    people,
    topics,
    library,
    notes
};

const QList<ResearchScope>& allResearchScopes();
QString rawValue(ResearchScope scope);
std::optional<ResearchScope> researchScopeFromRaw(const QString& raw);
// "All", "Scripture", …, "People & Places", "Your Notes".
QString chipName(ResearchScope scope);
// The research search's own limit for that kind, where it has one: a full list reads "30+".
std::optional<qsizetype> scopeCap(ResearchScope scope);

// How many hits the results hold for a scope (scripture counts the threads' verses too; all is 0).
qsizetype hitCount(ResearchScope scope, const desk::ResearchResults& results);
// The count, or the cap and "+" once the count reaches it.
QString countLabel(ResearchScope scope, const desk::ResearchResults& results);

}  // namespace desk
