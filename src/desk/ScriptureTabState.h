#pragma once
#include "corpus/VerseRef.h"
#include "layout_model/TabDescriptor.h"

#include <QMap>
#include <QString>
#include <cstdint>
#include <optional>

namespace desk {

class ReaderModel;

// What a scripture tab keeps in its descriptor, read and written in one place: the position (the
// chapter it shows and the verse it is asked to show), the follow switch "sync", the verse read
// last at the top under "top" and the scroll offset of one chapter under "scroll"
// ("<book>.<chapter>:<offset>"). The state's own keys are this value's fields.
struct ScriptureTabState {
    static constexpr const char* scrollKey = "scroll";
    static constexpr const char* syncKey = "sync";
    // The verse at the top of the view as last read in the tab (a verse identifier); a move of the
    // tab drops it.
    static constexpr const char* topKey = "top";

    // The scroll offset of one chapter.
    struct Scroll {
        corpus::ChapterRef chapter;
        std::int64_t offset = 0;
        bool operator==(const Scroll&) const = default;
    };

    // An acceptable verse identifier; none for anything else under the key.
    std::optional<std::int64_t> top;
    std::optional<Scroll> scroll;
    // The top visible verse is reported to the desk unless "sync" is "0".
    bool sync = true;

    bool operator==(const ScriptureTabState&) const = default;

    static ScriptureTabState decode(const QMap<QString, QString>& state);
    // The fields written over a stored state: only those that differ from what it decodes to.
    QMap<QString, QString> encode(QMap<QString, QString> over = {}) const;

    // The chapter being read in the tab: the top verse's when one was read since the tab last moved,
    // else the position's (chapter 0 read as 1), else the reader's when the position is no verse
    // identifier.
    static corpus::ChapterRef chapter(const layout_model::TabDescriptor& tab, const ReaderModel& reader);
    // The same for any tab that may carry a verse position ("Start Passage Study"); the reader's
    // chapter without a tab.
    static corpus::ChapterRef chapter(const std::optional<layout_model::TabDescriptor>& tab,
                                      const ReaderModel& reader);
    // The position's verse when it names one past the first: the verse a move of the tab scrolls to.
    static std::optional<std::int64_t> focusVerseID(const layout_model::TabDescriptor& tab);
    // The verse a jump to the position shows: the position's, its first verse included (chapter and
    // verse 0 read as 1).
    static std::optional<std::int64_t> jumpVerseID(const layout_model::TabDescriptor& tab);
    // The top verse read last, when there is one.
    static std::optional<std::int64_t> topVerseID(const layout_model::TabDescriptor& tab);
    // What a new view of the tab shows at its top: the top verse read last, else focusVerseID.
    static std::optional<std::int64_t> readingVerseID(const layout_model::TabDescriptor& tab);
    static bool syncEnabled(const layout_model::TabDescriptor& tab);
    // The saved offset when it was saved for this very chapter.
    static std::optional<double> savedScrollOffset(const layout_model::TabDescriptor& tab,
                                                   corpus::ChapterRef chapter);
    // The scroll mark for an offset (its fraction dropped toward zero); none for a non-finite one.
    static std::optional<Scroll> scrollAt(corpus::ChapterRef chapter, double offset);
    // Its text under "scroll".
    static QString scrollText(const Scroll& scroll);
};

}  // namespace desk
