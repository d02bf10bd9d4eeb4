#pragma once
#include "DodozadAre/ChapterApparatus.h"
#include "DodozadAre/RailTextView.h"
#include "DodozadAre/ReadingNoteActions.h"
#include "dialogue_format/Chapter.h"

#include <optional>

namespace DodozadAre {

// What a chapter view shows and the callbacks its text view answers with, shared by the scrolling
// and the fixed-height chapter views.
struct ChapterContent {
    dialogue_format::Chapter chapter;
    double bodySize = 14;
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
};

}  // namespace DodozadAre
