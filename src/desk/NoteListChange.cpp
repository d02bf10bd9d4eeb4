#include "desk/NoteListChange.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace desk {

namespace {
// The rows of `keys` that form a longest strictly rising run (not necessarily adjacent): those stay
// where they are while the others move around them.
QList<bool> longestRisingRun(const QList<int>& keys) {
    QList<int> tails;  // tails[k]: the row ending the best run of length k + 1 found so far
    QList<int> before(keys.size(), -1);
    for (int row = 0; row < keys.size(); ++row) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), keys[row],
                                         [&](int tailRow, int key) { return keys[tailRow] < key; });
        const auto length = at - tails.begin();
        if (length > 0) before[row] = tails[length - 1];
        if (at == tails.end())
            tails.append(row);
        else
            *at = row;
    }
    QList<bool> kept(keys.size(), false);
    for (int row = tails.isEmpty() ? -1 : tails.last(); row >= 0; row = before[row]) kept[row] = true;
    return kept;
}
}  // namespace

NoteListChange NoteListChange::between(const QList<NoteListEntry>& current, const QList<NoteListEntry>& next,
                                       int maxSteps) {
    NoteListChange change{current, next, false, {}, {}, {}};
    const auto whole = [&] {
        change.whole = true;
        change.removals.clear();
        change.steps.clear();
        change.changed.clear();
        return change;
    };
    if (current == next) return change;  // the common answer after a pass: nothing moved
    QHash<std::int64_t, int> place;
    place.reserve(next.size());
    for (int k = 0; k < next.size(); ++k) {
        if (place.contains(next[k].note.id)) return whole();  // one note twice: no row identity
        place.insert(next[k].note.id, k);
    }
    qsizetype staying = 0;
    for (const NoteListEntry& entry : current) staying += place.contains(entry.note.id);
    const qsizetype inserted = next.size() - staying;
    if ((current.size() - staying) + inserted > maxSteps) return whole();

    // The ids row by row as the steps leave them, and each staying note's entry as it was.
    QList<std::int64_t> rows;
    QHash<std::int64_t, int> was;
    rows.reserve(staying);
    was.reserve(staying);
    for (int row = static_cast<int>(current.size()) - 1; row >= 0;) {
        if (place.contains(current[row].note.id)) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !place.contains(current[first - 1].note.id)) --first;
        change.removals.append({first, row});
        row = first - 1;
    }
    for (int row = 0; row < current.size(); ++row)
        if (place.contains(current[row].note.id)) {
            rows.append(current[row].note.id);
            was.insert(current[row].note.id, row);
        }

    QList<int> keys;
    keys.reserve(rows.size());
    for (std::int64_t id : std::as_const(rows)) keys.append(place.value(id));
    const QList<bool> kept = longestRisingRun(keys);
    const qsizetype moving = std::count(kept.cbegin(), kept.cend(), false);
    if (moving + inserted > maxSteps) return whole();
    QSet<std::int64_t> placed;
    for (int row = 0; row < rows.size(); ++row)
        if (kept[row]) placed.insert(rows[row]);
    for (int k = 0; k < next.size(); ++k) {
        const std::int64_t id = next[k].note.id;
        if (placed.contains(id)) continue;
        const int to = k == 0 ? 0 : int(rows.indexOf(next[k - 1].note.id)) + 1;
        const int from = int(rows.indexOf(id));
        if (from < 0) {
            change.steps.append({-1, to, k});
            rows.insert(to, id);
        } else if (from != to) {
            change.steps.append({from, to, k});
            rows.move(from, from < to ? to - 1 : to);
        }
        placed.insert(id);
    }

    // Now row k holds next[k]'s note, as it was before: the rows that show something else.
    int runStart = -1;
    for (int row = 0; row <= next.size(); ++row) {
        const auto old = row < next.size() ? was.constFind(next[row].note.id) : was.constEnd();
        const bool differs = old != was.constEnd() && current[*old] != next[row];
        if (differs) {
            if (runStart < 0) runStart = row;
        } else if (runStart >= 0) {
            change.changed.append({runStart, row - 1});
            runStart = -1;
        }
    }
    return change;
}

}  // namespace desk
