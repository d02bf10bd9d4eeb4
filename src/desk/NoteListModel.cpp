#include "desk/NoteListModel.h"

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

NoteListModel::NoteListModel(QObject* parent) : QAbstractListModel(parent) {}

int NoteListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant NoteListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= entries_.size()) return {};
    const NoteListEntry& entry = entries_[index.row()];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return entry.note.title;
        case RelPathRole:
            return entry.note.relPath;
        case SnippetRole:
            return entry.snippet ? QVariant(*entry.snippet) : QVariant();
        case MTimeRole:
            return entry.note.mtime;
        case SelectedRole:
            return selectedID_ && *selectedID_ == entry.note.id;
        case NoteIDRole:
            return qint64(entry.note.id);
        default:
            return {};
    }
}

int NoteListModel::rowOf(std::int64_t id) const {
    for (int row = 0; row < entries_.size(); ++row)
        if (entries_[row].note.id == id) return row;
    return -1;
}

void NoteListModel::reset(const QList<NoteListEntry>& entries) {
    beginResetModel();
    entries_ = entries;
    ++resetCount_;
    endResetModel();
}

void NoteListModel::update(const QList<NoteListEntry>& next) {
    QHash<std::int64_t, int> place;
    place.reserve(next.size());
    for (int k = 0; k < next.size(); ++k) {
        if (place.contains(next[k].note.id)) return reset(next);  // one note twice: no row identity
        place.insert(next[k].note.id, k);
    }
    qsizetype staying = 0;
    for (const NoteListEntry& entry : std::as_const(entries_)) staying += place.contains(entry.note.id);
    const qsizetype removed = entries_.size() - staying;
    const qsizetype inserted = next.size() - staying;
    if (removed + inserted > maxSteps) return reset(next);

    // Rows whose notes left, a run at a time from the end.
    for (int row = static_cast<int>(entries_.size()) - 1; row >= 0;) {
        if (place.contains(entries_[row].note.id)) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !place.contains(entries_[first - 1].note.id)) --first;
        beginRemoveRows({}, first, row);
        entries_.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }

    // The rows already in their new order stay; every other note moves (or comes) right behind the
    // note before it in the new list, which by then is in place.
    QList<int> keys;
    keys.reserve(entries_.size());
    for (const NoteListEntry& entry : std::as_const(entries_)) keys.append(place.value(entry.note.id));
    const QList<bool> kept = longestRisingRun(keys);
    const qsizetype moving = std::count(kept.cbegin(), kept.cend(), false);
    if (moving + inserted > maxSteps) return reset(next);
    QSet<std::int64_t> placed;
    for (int row = 0; row < entries_.size(); ++row)
        if (kept[row]) placed.insert(entries_[row].note.id);
    for (int k = 0; k < next.size(); ++k) {
        const std::int64_t id = next[k].note.id;
        if (placed.contains(id)) continue;
        const int to = k == 0 ? 0 : rowOf(next[k - 1].note.id) + 1;
        const int from = rowOf(id);
        if (from < 0) {
            beginInsertRows({}, to, to);
            entries_.insert(to, next[k]);
            endInsertRows();
        } else if (from != to) {
            beginMoveRows({}, from, from, {}, to);
            entries_.move(from, from < to ? to - 1 : to);
            endMoveRows();
        }
        placed.insert(id);
    }

    // Changed titles, paths, times and snippets, a run at a time.
    int runStart = -1;
    for (int row = 0; row <= entries_.size(); ++row) {
        const bool changed = row < entries_.size() && entries_[row] != next[row];
        if (changed) {
            entries_[row] = next[row];
            if (runStart < 0) runStart = row;
        } else if (runStart >= 0) {
            emit dataChanged(index(runStart), index(row - 1));
            runStart = -1;
        }
    }
}

void NoteListModel::setSelectedID(std::optional<std::int64_t> id) {
    if (id == selectedID_) return;
    const auto old = selectedID_;
    selectedID_ = id;
    if (old) emitChanged(rowOf(*old));
    if (id) emitChanged(rowOf(*id));
}

void NoteListModel::emitChanged(int row) {
    if (row >= 0) emit dataChanged(index(row), index(row), {SelectedRole});
}

}  // namespace desk
