#pragma once
#include <QString>

namespace VaultKit {

// One edit of a note's text: `removed` units at `position` replaced by `inserted` (UTF-16 units of
// the note's text, its own line ends included). Edits travel between a note's views and its model
// as these, so a key costs the size of the key, not of the note.
struct TextChange {
    qsizetype position = 0;
    qsizetype removed = 0;
    QString inserted;

    // Whether the change lies inside a text of `length` units.
    bool fits(qsizetype length) const {
        return position >= 0 && removed >= 0 && position <= length && removed <= length - position;
    }
    // Applies the change in place; false (and `text` untouched) when it does not fit.
    bool applyTo(QString& text) const {
        if (!fits(text.size())) return false;
        text.replace(position, removed, inserted);
        return true;
    }
    bool operator==(const TextChange&) const = default;
};

}  // namespace VaultKit
