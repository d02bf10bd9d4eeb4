#pragma once
#include "VaultKit/NoteConflict.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace VaultKit {

// The note open beside the reader: what the file held when it was last read or written (`savedText`
// and its `stamp`, the expectation of the next save's conflict check) and the text being edited.
// It has unsaved edits exactly when `text` differs from `savedText`.
struct NoteDocument {
    std::int64_t id = -1;  // the index row; -1 for a note created since the last pass
    QString url;           // the note's file path
    QString relPath;
    QString title;  // as the index had it when the note was opened
    QString text;
    QString savedText;
    std::optional<NoteWriter::Stamp> loadedMtime;
    bool missing = false;      // the file was deleted or moved away under the clean note
    bool diskChanged = false;  // the file changed on disk under unsaved edits: the reader chooses
    bool linked = false;       // the file was a symbolic link when read (NoteFileState::linked)

    bool isEdited() const { return text != savedText; }
    NoteFileState fileState() const {
        NoteFileState state{text, savedText, loadedMtime, missing, diskChanged};
        state.linked = linked;
        return state;
    }
    void setFileState(const NoteFileState& state) {
        text = state.text;
        savedText = state.savedText;
        loadedMtime = state.stamp;
        missing = state.missing;
        diskChanged = state.diskChanged;
        linked = state.linked;
    }
    bool operator==(const NoteDocument&) const = default;
};

}  // namespace VaultKit
