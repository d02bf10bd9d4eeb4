#pragma once
#include "DodozadAre/ChapterApparatus.h"
#include "DodozadAre/RailTextView.h"
#include "DodozadAre/ReadingGestures.h"
#include "DodozadAre/ReadingNoteActions.h"
#include "corpus/VerseRef.h"
#include "dialogue_format/Chapter.h"

#include <optional>

namespace DodozadAre {

// What a chapter view shows and the host that answers its reader's gestures, shared by the
// scrolling and the fixed-height chapter views.
struct ChapterContent {
    dialogue_format::Chapter chapter;
    // The chapter's book number, given with the chapter by the host (0 when it has none to give).
    std::int64_t bookNum = 0;
    double bodySize = 14;
    // The reader's "showRedLetter", read by the host with its other reading preferences.
    bool showRedLetter = true;
    std::optional<ChapterApparatus> apparatus;
    std::optional<ReadingNoteActions> noteActions;
    // The host that answers the text's gestures; none answers nothing. It outlives the view.
    ReadingGestures* gestures = nullptr;

    // Whether a full verse identifier lies in this chapter. Without a book number only the
    // chapter number can be compared.
    bool holdsVerse(std::int64_t verseID) const {
        const corpus::VerseRef ref = corpus::VerseRef::decode(verseID);
        return ref.chapter == chapter.chapter && (bookNum == 0 || ref.book == bookNum);
    }
};

}  // namespace DodozadAre
