#pragma once
#include "corpus/CommentaryStore.h"
#include "layout_model/TabDescriptor.h"

#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

class QMimeData;

namespace corpus {
class Canon;
}

namespace desk {

class LayoutController;
class ReaderModel;

// What a commentary tab shows and writes, read from its descriptor in one place: the commentator
// under "source", the follow switch "follow" ("1" keeps the tab on the chapter being read), the
// comparison face ("compare" "1") with its verse ("compareVerse"), its commentators
// ("compareSources", ids joined by ",") and the find text it starts from ("compareFind"); the
// chapter shown, the texts of its headings and empty states, and the forms a note is copied or
// cited in. The state's own keys are this value's fields.
struct CommentaryTabState {
    static constexpr const char* sourceKey = "source";
    static constexpr const char* followKey = "follow";
    static constexpr const char* compareKey = "compare";
    static constexpr const char* compareVerseKey = "compareVerse";
    static constexpr const char* compareSourcesKey = "compareSources";
    static constexpr const char* compareFindKey = "compareFind";

    // As chosen, even empty; none when never chosen (the store's first commentator is shown).
    std::optional<QString> source;
    // As the switch was set; none when it never was (or holds no "1", "0" or ""): off.
    std::optional<bool> following;
    bool compares = false;
    // As stored; CompareCommentaryState reads it as a verse.
    std::optional<QString> compareVerse;
    // Empty when none were chosen for the tab.
    QString compareSources;
    std::optional<QString> compareFind;

    bool operator==(const CommentaryTabState&) const = default;

    static CommentaryTabState decode(const QMap<QString, QString>& state);
    // The fields written over a stored state: only those that differ from what it decodes to.
    QMap<QString, QString> encode(QMap<QString, QString> over = {}) const;

    using Chapter = std::pair<std::int64_t, std::int64_t>;

    // The position as a verse identifier whose arithmetic cannot overflow; anything else is no number.
    static std::optional<std::int64_t> positionNumber(const std::optional<QString>& position);
    static bool follows(const layout_model::TabDescriptor& tab);
    // The verse being read while following, else the position's chapter, else the reader's.
    static Chapter shownChapter(const layout_model::TabDescriptor& tab,
                                std::optional<std::int64_t> visibleVerseID, const ReaderModel& reader);
    // The verse being read when following and it lies in the shown chapter.
    static std::optional<std::int64_t> followedVerse(const layout_model::TabDescriptor& tab,
                                                     std::optional<std::int64_t> visibleVerseID,
                                                     Chapter shown);
    static QString sourceID(const layout_model::TabDescriptor& tab, const corpus::CommentaryStore* store);
    static std::optional<corpus::CommentarySource> currentSource(const corpus::CommentaryStore* store,
                                                                 const QString& sourceID);
    static QString bookName(const ReaderModel& reader, std::int64_t book);
    static QString entryHeading(const corpus::CommentaryEntry& entry, std::int64_t chapter);
    static QString entryHelp(const corpus::CommentaryEntry& entry);
    // The note spanning the verse, else the nearest one before it.
    static std::optional<corpus::CommentaryEntry> entryCovering(
        std::int64_t verse, const QList<corpus::CommentaryEntry>& entries);
    // The text shown when the chapter has no notes.
    static QString emptyText(const corpus::CommentaryStore* store, const QString& sourceID, std::int64_t book,
                             const ReaderModel& reader);
    static QString introShownKey(const QString& sourceID, std::int64_t book);

    // --- Copy and cite ---
    static QString cleanNoteText(const QString& text);
    static QString citationName(const corpus::CommentaryStore* store, const QString& sourceID);
    static QString citationReference(const corpus::Canon& canon, const corpus::CommentaryEntry& entry,
                                     std::int64_t book, std::int64_t chapter);
    static QString quoteBlock(const QString& heading, const QString& clean);
    static QString plainCitation(const QString& heading, const QString& clean);
    static QString citeQuoteMimeType();  // "app.tovramere.cite-quote"
    // Both forms, plain text first.
    static QMimeData* citationMimeData(const QString& plain, const QString& quote);
};
}  // namespace desk
