/*
 * Merges ranked id lists by summing reciprocal-rank scores in order of first appearance, then
 * sorting stably, so that order settles ties.
 */
#include "desk/RankFusion.h"

#include <QHash>
#include <algorithm>

namespace desk {

QList<std::int64_t> fuseRankedLists(const QList<RankedList>& lists, qsizetype keep) {
    return fuseRankedLists(lists, keep, {});
}

QList<std::int64_t> fuseRankedLists(const QList<RankedList>& lists, qsizetype keep,
                                    const std::function<double(std::int64_t)>& bonus) {
    struct Scored {
        std::int64_t id;
        double score;
    };
    QList<Scored> scored;
    QHash<std::int64_t, qsizetype> slot;
    for (const RankedList& list : lists) {
        for (qsizetype p = 0; p < list.ids.size(); ++p) {
            const std::int64_t id = list.ids[p];
            auto it = slot.constFind(id);
            if (it == slot.cend()) {
                it = slot.insert(id, scored.size());
                scored.append({id, 0.0});
            }
            // p counts from 0, hence the + 1. With k = 60, first place in one list and third in
            // another give 1/61 + 1/63, about 0.032, against 0.016 for a single first place.
            scored[*it].score += 1.0 / (list.k + double(p + 1));
        }
    }
    if (bonus)
        for (Scored& s : scored) s.score += bonus(s.id);
    std::stable_sort(scored.begin(), scored.end(),
                     [](const Scored& a, const Scored& b) { return a.score > b.score; });
    QList<std::int64_t> out;
    // A negative keep gives an empty list.
    const qsizetype count = std::clamp<qsizetype>(keep, 0, scored.size());
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i) out.append(scored[i].id);
    return out;
}

}  // namespace desk
