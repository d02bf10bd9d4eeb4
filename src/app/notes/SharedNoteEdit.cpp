/*
 * Applies the change in place, then compares only the two text lengths, a cheap test that reports
 * an editor whose length differs from the note's.
 */
#include "app/notes/SharedNoteEdit.h"

#include "VaultKit/LargeNote.h"
#include "VaultKitEditor/MarkdownEditor.h"
#include "desk/SharedNote.h"

namespace app {

bool takeOthersEdit(VaultKit::MarkdownEditor& editor, const desk::SharedNote& note,
                    const VaultKit::TextChange& change, bool shownLarge) {
    if (shownLarge || VaultKit::LargeNote::isLarge(note.text())) return false;
    return editor.applyChange(change) && editor.text().size() == note.text().size();
}

}  // namespace app
