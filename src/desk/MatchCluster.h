#pragma once
#include "desk/ResearchExcerpt.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace desk {

// Where a found text answers its search best. A long section holds the searched words many times
// over, most of them alone; the reader wants the place where they stand together, as the search's
// snippet showed it. Pure, callable from any thread.
class MatchCluster {
public:
    // The words of a search as groups of lower-case prefixes, one group per keyword: the keyword,
    // its spellings, its word forms and its stems ("waters" also matches "water").
    static QList<QStringList> termGroups(const QString& trimmedQuery);
    // The stretch of `text` from the first to the last word of the best cluster: the one holding
    // words of the most groups, then the tightest, then the first. Words are runs of ASCII letters,
    // digits and "'" matched by prefix, as `ResearchExcerpt::emphasised` marks them; a cluster
    // spans at most `reach` UTF-16 units. None when no word matches.
    static std::optional<TextRange> best(const QString& text, const QList<QStringList>& termGroups,
                                         qsizetype reach = 240);
};

}  // namespace desk
