/*
 * Turns a search into groups of word prefixes and finds where in a text the most groups stand
 * close together. The caller passes what termGroups returns on to best, where a keyword is known
 * only by its group's index. best first collects the matching words in text order, then tries each
 * as a cluster's start.
 */
#include "desk/MatchCluster.h"

#include "corpus/ResearchQuery.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace desk {

QList<QStringList> MatchCluster::termGroups(const QString& trimmedQuery) {
    QList<QStringList> groups;
    for (const QString& word : corpus::ResearchQuery::keywords(trimmedQuery))
        groups.append(corpus::ResearchQuery::searchForms(word) + corpus::ResearchQuery::stems(word));
    return groups;
}

std::optional<TextRange> MatchCluster::best(const QString& text, const QList<QStringList>& termGroups,
                                            qsizetype reach) {
    struct Hit {
        qsizetype start = 0;
        qsizetype end = 0;
        int group = 0;
    };
    QList<Hit> hits;
    static const QRegularExpression word(QStringLiteral("[A-Za-z0-9']+"));
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        const QString w = match.captured().toLower();
        for (int g = 0; g < termGroups.size(); ++g) {
            // An empty term is skipped because every word starts with it. The first group that
            // fits takes the word, so one word never counts for two keywords.
            const bool matches =
                std::any_of(termGroups[g].begin(), termGroups[g].end(),
                            [&](const QString& term) { return !term.isEmpty() && w.startsWith(term); });
            if (matches) {
                hits.append({match.capturedStart(), match.capturedEnd(), g});
                break;
            }
        }
    }
    if (hits.isEmpty()) return std::nullopt;

    std::optional<TextRange> best;
    int bestGroups = 0;
    qsizetype bestSpread = 0;
    for (qsizetype i = 0; i < hits.size(); ++i) {
        QSet<int> seen;
        for (qsizetype j = i; j < hits.size() && (j == i || hits[j].end - hits[i].start <= reach); ++j) {
            seen.insert(hits[j].group);
            const int groups = int(seen.size());
            // Tightness runs from word start to word start, so one word alone is as tight as another.
            const qsizetype spread = hits[j].start - hits[i].start;
            // With group 0 at 0 and 50 and group 1 at 56, the start at 0 gives two groups with
            // spread 56, then the start at 50 wins with spread 6. Strict comparisons keep the
            // earlier of equal clusters.
            if (groups > bestGroups || (groups == bestGroups && spread < bestSpread)) {
                bestGroups = groups;
                bestSpread = spread;
                best = TextRange{hits[i].start, hits[j].end - hits[i].start};
            }
        }
    }
    return best;
}

}  // namespace desk
