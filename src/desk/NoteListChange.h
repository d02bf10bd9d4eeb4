#pragma once
#include "VaultKit/VaultIndex.h"

#include <QList>
#include <QString>

#include <optional>

namespace desk {

// One row of a note list: the note and, for a search hit, its snippet.
struct NoteListEntry {
    VaultKit::NoteRow note;
    std::optional<QString> snippet;
    bool operator==(const NoteListEntry&) const = default;
};

// How a note list shown becomes the next one, row by row: worked out from the two lists alone, so
// that a list of 100,000 notes can be compared on a worker thread and only the steps taken on the
// window's. Rows whose notes left are removed (ranges, from the end), then every note not in a
// longest run already in order moves, or comes, right behind the note before it in the next list;
// after that each row holds the next list's note and the runs of `changed` differ in what it shows.
// Too many steps and the next list is taken whole.
struct NoteListChange {
    struct Range {
        int first = 0, last = 0;
        bool operator==(const Range&) const = default;
    };
    struct Step {
        int from = -1;  // -1: the note comes (next[entry])
        int to = 0;     // the row it goes to, counted before it leaves `from`
        int entry = 0;  // its place in the next list
        bool operator==(const Step&) const = default;
    };

    QList<NoteListEntry> current;  // the list the steps start from
    QList<NoteListEntry> next;
    bool whole = false;
    QList<Range> removals;
    QList<Step> steps;
    QList<Range> changed;

    // The change from `current` to `next`, taken whole past `maxSteps` removals, moves and insertions.
    static NoteListChange between(const QList<NoteListEntry>& current, const QList<NoteListEntry>& next,
                                  int maxSteps);
};

}  // namespace desk
