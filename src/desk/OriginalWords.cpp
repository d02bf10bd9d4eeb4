#include "desk/OriginalWords.h"

#include "corpus/ResearchQuery.h"
#include "corpus/StrongsRenderings.h"

namespace desk::OriginalWords {
namespace {

// An entry says a keyword when at least this share of its rendering words are the keyword's forms:
// the Greek word rendered "prepared" in Heb 11:7 is rendered "built" or "builded" in a quarter of
// its places, the pronoun the KJV once renders "life" far less (chosen on the tuning half of
// data/research-eval).
constexpr double mostlyRendered = 0.2;

QStringList entriesSaying(const corpus::StrongsStore& strongs, const QStringList& forms) {
    QStringList ids;
    for (const corpus::StrongsRenderings::Rendering& r :
         corpus::StrongsRenderings::entriesRenderedBy(strongs, forms))
        if (r.share >= mostlyRendered) ids.append(r.id);
    return ids;
}

}  // namespace

QList<std::int64_t> versesSayingAll(const corpus::StrongsStore& strongs, const QStringList& keywords,
                                    qsizetype limit) {
    if (keywords.size() < 2 || limit < 1) return {};
    QList<QStringList> groups;
    for (const QString& keyword : keywords) {
        QStringList ids = entriesSaying(strongs, corpus::ResearchQuery::searchForms(keyword));
        for (const QString& stem : corpus::ResearchQuery::stems(keyword)) {
            if (!ids.isEmpty()) break;
            ids = entriesSaying(strongs, {stem});
        }
        if (ids.isEmpty()) return {};
        groups.append(ids);
    }
    const QList<std::int64_t> verses =
        corpus::StrongsRenderings::versesHoldingAll(strongs, groups, limit + 1);
    return verses.size() > limit ? QList<std::int64_t>{} : verses;
}

}  // namespace desk::OriginalWords
