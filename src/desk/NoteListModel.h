#pragma once
#include "desk/NoteListChange.h"

#include <QAbstractListModel>
#include <QList>

#include <cstdint>
#include <optional>

namespace desk {

// The notes a list of the notes browser shows, in order. A new list of the same kind is taken in
// place: rows that left are removed, rows that came are inserted, a note whose place changed moves
// and a changed note updates its row, so the view keeps its scroll position and draws only what
// changed. Lists that differ in too many places are taken whole (a reset), which costs the same.
class NoteListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        RelPathRole = Qt::UserRole + 1,
        SnippetRole,   // QString, or invalid without a snippet
        MTimeRole,     // double, seconds since 1970
        SelectedRole,  // bool: the browser's selected note
        NoteIDRole,    // qint64
    };
    // More places out of order than this and the new list is taken as a reset.
    static constexpr int maxSteps = 256;

    explicit NoteListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const QList<NoteListEntry>& entries() const { return entries_; }
    const NoteListEntry& entry(int row) const { return entries_.at(row); }
    // The row of the note with `id`, or -1.
    int rowOf(std::int64_t id) const;

    // Takes `entries` as an update of the list shown (by rows; a reset when too much differs).
    void update(const QList<NoteListEntry>& entries);
    // Takes a change worked out elsewhere (NoteListChange::between with maxSteps); one from a list
    // other than the one shown now is worked out again here.
    void apply(const NoteListChange& change);
    // Takes `entries` as a different list (a reset).
    void reset(const QList<NoteListEntry>& entries);

    std::optional<std::int64_t> selectedID() const { return selectedID_; }
    void setSelectedID(std::optional<std::int64_t> id);

    // How many times the list was taken whole: updates by rows leave it alone.
    int resetCount() const { return resetCount_; }

private:
    void emitChanged(int row);

    QList<NoteListEntry> entries_;
    std::optional<std::int64_t> selectedID_;
    int resetCount_ = 0;
};

}  // namespace desk
