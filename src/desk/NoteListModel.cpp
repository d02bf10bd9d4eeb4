/*
 * Holds the rows of a note list and tells the view about each change to them. update() has
 * NoteListChange work out the steps and apply() carries them out, each edit of entries_ standing
 * between its begin and end call as Qt requires. The selection is kept as a note id, not a row, so
 * it survives moves and resets.
 */
#include "desk/NoteListModel.h"

namespace desk {

NoteListModel::NoteListModel(QObject* parent) : QAbstractListModel(parent) {}

int NoteListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: rows have no children, so a valid parent has none to count.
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
    // The change shares the buffer of entries_, so the check in apply() passes and a stale change
    // is worked out again just once.
    apply(NoteListChange::between(entries_, next, maxSteps));
}

void NoteListModel::apply(const NoteListChange& change) {
    // The steps count rows of the list they were worked out from: the same buffer, which any edit
    // since would have detached from the change's copy.
    if (change.current.constData() != entries_.constData() || change.current.size() != entries_.size())
        return update(change.next);
    if (change.whole) return reset(change.next);
    // Ranges come from the end of the list, so earlier row numbers stay valid: removing 5 to 6
    // first leaves row 1 where it was.
    for (const NoteListChange::Range& gone : change.removals) {
        beginRemoveRows({}, gone.first, gone.last);
        entries_.remove(gone.first, gone.last - gone.first + 1);
        endRemoveRows();
    }
    for (const NoteListChange::Step& step : change.steps) {
        if (step.from < 0) {
            beginInsertRows({}, step.to, step.to);
            entries_.insert(step.to, change.next[step.entry]);
            endInsertRows();
        } else {
            // Qt counts the target before the row leaves, QList::move after: from 2 to 5 the note
            // ends at row 4, from 5 to 2 at row 2.
            beginMoveRows({}, step.from, step.from, {}, step.to);
            entries_.move(step.from, step.from < step.to ? step.to - 1 : step.to);
            endMoveRows();
        }
    }
    // Every row holds its next note now; those that show something new say so.
    entries_ = change.next;
    for (const NoteListChange::Range& run : change.changed)
        emit dataChanged(index(run.first), index(run.last));
}

void NoteListModel::setSelectedID(std::optional<std::int64_t> id) {
    if (id == selectedID_) return;
    const auto old = selectedID_;
    // Set before the signals, since a view may call data() at once and both rows must answer with
    // the new selection.
    selectedID_ = id;
    if (old) emitChanged(rowOf(*old));
    if (id) emitChanged(rowOf(*id));
}

void NoteListModel::emitChanged(int row) {
    // An id that is not in the list gives row -1 and no signal.
    if (row >= 0) emit dataChanged(index(row), index(row), {SelectedRole});
}

}  // namespace desk
