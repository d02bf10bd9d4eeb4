/*
 * Gives each research scope its two names and its hit count. The stored name and the chip's
 * wording come from separate switches, so a chip can be reworded without changing what saved state
 * holds. Reading a stored name back searches the scope list with the same function that writes it.
 * The count shown for a scope joins two independent facts: how many hits the results hold and the
 * limit its search stops at.
 */
#include "desk/ResearchScope.h"

namespace desk {

// A scope missing from this list could still be written by rawValue but never read back, since
// researchScopeFromRaw tries only what is listed here. The static is built once, on the first
// call, so the returned reference stays valid.
const QList<ResearchScope>& allResearchScopes() {
    static const QList<ResearchScope> scopes{
        ResearchScope::all,          ResearchScope::scripture, ResearchScope::commentary,
        ResearchScope::dictionaries, ResearchScope::lexicon,   ResearchScope::people,
        ResearchScope::topics,       ResearchScope::library,   ResearchScope::notes};
    return scopes;
}

QString rawValue(ResearchScope scope) {
    switch (scope) {
        case ResearchScope::all:
            return QStringLiteral("all");
        case ResearchScope::scripture:
            return QStringLiteral("scripture");
        case ResearchScope::commentary:
            return QStringLiteral("commentary");
        case ResearchScope::dictionaries:
            return QStringLiteral("dictionaries");
        case ResearchScope::lexicon:
            return QStringLiteral("lexicon");
        case ResearchScope::people:
            return QStringLiteral("people");
        case ResearchScope::topics:
            return QStringLiteral("topics");
        case ResearchScope::library:
            return QStringLiteral("library");
        case ResearchScope::notes:
            return QStringLiteral("notes");
    }
    return QStringLiteral("all");
}

// The match is exact and case-sensitive: "notes" gives the notes scope, while "Notes" or an
// unknown word gives nullopt, leaving the choice of a default to the caller.
std::optional<ResearchScope> researchScopeFromRaw(const QString& raw) {
    for (ResearchScope scope : allResearchScopes())
        if (rawValue(scope) == raw) return scope;
    return std::nullopt;
}

QString chipName(ResearchScope scope) {
    switch (scope) {
        case ResearchScope::all:
            return QStringLiteral("All");
        case ResearchScope::scripture:
            return QStringLiteral("Scripture");
        case ResearchScope::commentary:
            return QStringLiteral("Commentary");
        case ResearchScope::dictionaries:
            return QStringLiteral("Dictionaries");
        case ResearchScope::lexicon:
            return QStringLiteral("Lexicon");
        case ResearchScope::people:
            return QStringLiteral("People & Places");
        case ResearchScope::topics:
            return QStringLiteral("Topics");
        case ResearchScope::library:
            return QStringLiteral("Library");
        case ResearchScope::notes:
            return QStringLiteral("Your Notes");
    }
    return {};
}

// These numbers repeat the limits in ResearchSearch.cpp (scriptureLimit and fusedVersesKept,
// commentaryLimit, dictionaryKept, libraryLimit, strongsLimit) and must change along with them, or
// the "+" appears at the wrong count.
std::optional<qsizetype> scopeCap(ResearchScope scope) {
    switch (scope) {
        case ResearchScope::scripture:
        case ResearchScope::commentary:
            return 30;
        case ResearchScope::dictionaries:
        case ResearchScope::library:
            return 12;
        case ResearchScope::lexicon:
            return 8;
        default:
            return std::nullopt;
    }
}

qsizetype hitCount(ResearchScope scope, const desk::ResearchResults& results) {
    switch (scope) {
        case ResearchScope::all:
            return 0;
        case ResearchScope::scripture: {
            // ResearchSearch::threads skips verses already in the main list, so adding the two
            // does not count those again.
            qsizetype n = results.verses.size();
            for (const desk::ThreadVerses& thread : results.threads) n += thread.verses.size();
            return n;
        }
        case ResearchScope::commentary:
            return results.commentary.size();
        case ResearchScope::dictionaries:
            return results.dictionary.size();
        case ResearchScope::lexicon:
            return results.lexicon.size();
        case ResearchScope::people:
            return results.people.size() + results.places.size();
        case ResearchScope::topics:
            return results.topics.size();
        case ResearchScope::library:
            return results.library.size();
        case ResearchScope::notes:
            return results.notes.size();
    }
    return 0;
}

QString countLabel(ResearchScope scope, const desk::ResearchResults& results) {
    const qsizetype n = hitCount(scope, results);
    const std::optional<qsizetype> cap = scopeCap(scope);
    // Reaching the cap is enough, because a search stopped at its limit cannot tell whether more
    // exists: 12 dictionary entries read "12+", 11 read "11". Scripture can pass its cap through
    // threads: 28 verses and a thread of 5 make 33, shown as "30+".
    if (cap && n >= *cap) return QString::number(*cap) + "+";
    return QString::number(n);
}

}  // namespace desk
