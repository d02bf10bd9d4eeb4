#pragma once
#include "corpus/VerseRef.h"
#include "layout_model/TabDescriptor.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace desk {

class ReaderModel;

// What a scripture tab keeps in its descriptor, read and written in one place: the position (the
// chapter it shows and the verse it is asked to show), the follow switch "sync" and the scroll
// offset of one chapter under "scroll" ("<book>.<chapter>:<offset>").
namespace ScriptureTabState {

inline constexpr const char* scrollKey = "scroll";
inline constexpr const char* syncKey = "sync";
// The verse at the top of the view as last read in the tab (a verse identifier); a move of the tab
// drops it.
inline constexpr const char* topKey = "top";

// The chapter being read in the tab: the top verse's when one was read since the tab last moved,
// else the position's (chapter 0 read as 1), else the reader's when the position is no verse
// identifier.
corpus::ChapterRef chapter(const layout_model::TabDescriptor& tab, const ReaderModel& reader);
// The same for any tab that may carry a verse position ("Start Passage Study"); the reader's
// chapter without a tab.
corpus::ChapterRef chapter(const std::optional<layout_model::TabDescriptor>& tab, const ReaderModel& reader);
// The position's verse when it names one past the first: the verse a move of the tab scrolls to.
std::optional<std::int64_t> focusVerseID(const layout_model::TabDescriptor& tab);
// The verse a jump to the position shows: the position's, its first verse included (chapter and
// verse 0 read as 1).
std::optional<std::int64_t> jumpVerseID(const layout_model::TabDescriptor& tab);
// The top verse read last, when there is one.
std::optional<std::int64_t> topVerseID(const layout_model::TabDescriptor& tab);
// What a new view of the tab shows at its top: the top verse read last, else focusVerseID.
std::optional<std::int64_t> readingVerseID(const layout_model::TabDescriptor& tab);
// The top visible verse is reported to the desk unless "sync" is "0".
bool syncEnabled(const layout_model::TabDescriptor& tab);
// The saved offset when it was saved for this very chapter.
std::optional<double> savedScrollOffset(const layout_model::TabDescriptor& tab, corpus::ChapterRef chapter);
// The "scroll" value for an offset (its fraction dropped toward zero); none for a non-finite one.
std::optional<QString> scrollValue(corpus::ChapterRef chapter, double offset);

}  // namespace ScriptureTabState
}  // namespace desk
