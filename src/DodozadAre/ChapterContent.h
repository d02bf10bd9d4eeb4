#pragma once
#include "DodozadAre/ChapterApparatus.h"
#include "DodozadAre/RailTextView.h"
#include "DodozadAre/ReadingNoteActions.h"
#include "corpus/VerseRef.h"
#include "dialogue_format/Chapter.h"

#include <optional>

namespace DodozadAre {

// What a chapter view shows and the callbacks its text view answers with, shared by the scrolling
// and the fixed-height chapter views.
struct ChapterContent {
    dialogue_format::Chapter chapter;
    // The chapter's book number, given with the chapter by the host (0 when it has none to give).
    std::int64_t bookNum = 0;
    double bodySize = 14;
    // The reader's "showRedLetter", read by the host with its other reading preferences.
    bool showRedLetter = true;
    RailTextView::MagnifyCallback onMagnify;
    std::optional<ChapterApparatus> apparatus;
    RailTextView::WordLookupCallback onWordLookup;
    RailTextView::TopicClickCallback onTopicClick;
    RailTextView::TopicListCallback onTopicList;
    RailTextView::WordStudyCallback onWordStudy;
    RailTextView::VerseRectCallback onInterlinear;
    RailTextView::VerseRectCallback onCrossRefs;
    RailTextView::VerseRectCallback onCommentaryHub;
    RailTextView::VerseRectCallback onVersePeek;
    std::optional<ReadingNoteActions> noteActions;
    RailTextView::ReferenceLabel referenceLabel;
    RailTextView::CalloutFormatter calloutFormatter;
    RailTextView::VerseCallback onVisibleVerse;

    // Whether a full verse identifier lies in this chapter. Without a book number only the
    // chapter number can be compared.
    bool holdsVerse(std::int64_t verseID) const {
        const corpus::VerseRef ref = corpus::VerseRef::decode(verseID);
        return ref.chapter == chapter.chapter && (bookNum == 0 || ref.book == bookNum);
    }
};

}  // namespace DodozadAre
