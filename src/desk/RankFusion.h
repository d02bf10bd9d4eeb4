#pragma once
#include <QList>
#include <cstdint>
#include <functional>

namespace desk {

// One ranked list of verse identifiers, best first, with its reciprocal-rank constant: a smaller k
// weighs the list's top places more.
struct RankedList {
    QList<std::int64_t> ids;
    double k = 60;
    bool operator==(const RankedList&) const = default;
};

// Reciprocal-rank fusion: every id scores the sum of 1 / (k + p) over each place p (1, 2, …) it
// holds in each list; returns the ids by score, highest first, at most `keep` of them. Ids of equal
// score keep the order in which the lists first named them.
QList<std::int64_t> fuseRankedLists(const QList<RankedList>& lists, qsizetype keep);
// The same, with `bonus(id)` added to each id's score before the ordering: a small bonus orders ids
// whose lists placed them about equally well.
QList<std::int64_t> fuseRankedLists(const QList<RankedList>& lists, qsizetype keep,
                                    const std::function<double(std::int64_t)>& bonus);

}  // namespace desk
