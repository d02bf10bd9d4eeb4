#pragma once
#include "corpus/CommentaryStore.h"
#include "layout_model/TabDescriptor.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

class QMimeData;

namespace desk {

class LayoutController;
class ReaderModel;

// What a commentary tab shows and writes, read from its descriptor in one place: the commentator
// under "source", the follow switch "follow" ("1" keeps the tab on the chapter being read), the
// chapter shown, the texts of its headings and empty states, and the forms a note is copied or cited in.
namespace CommentaryTabState {

using Chapter = std::pair<std::int64_t, std::int64_t>;

// The position as a verse identifier whose arithmetic cannot overflow; anything else is no number.
std::optional<std::int64_t> positionNumber(const std::optional<QString>& position);
bool follows(const layout_model::TabDescriptor& tab);
// The verse being read while following, else the position's chapter, else the reader's.
Chapter shownChapter(const layout_model::TabDescriptor& tab, std::optional<std::int64_t> visibleVerseID,
                     const ReaderModel& reader);
// The verse being read when following and it lies in the shown chapter.
std::optional<std::int64_t> followedVerse(const layout_model::TabDescriptor& tab,
                                          std::optional<std::int64_t> visibleVerseID, Chapter shown);
QString sourceID(const layout_model::TabDescriptor& tab, const corpus::CommentaryStore* store);
std::optional<corpus::CommentarySource> currentSource(const corpus::CommentaryStore* store,
                                                      const QString& sourceID);
QString bookName(const ReaderModel& reader, std::int64_t book);
QString entryHeading(const corpus::CommentaryEntry& entry, std::int64_t chapter);
QString entryHelp(const corpus::CommentaryEntry& entry);
// The note spanning the verse, else the nearest one before it.
std::optional<corpus::CommentaryEntry> entryCovering(std::int64_t verse,
                                                     const QList<corpus::CommentaryEntry>& entries);
// The text shown when the chapter has no notes.
QString emptyText(const corpus::CommentaryStore* store, const QString& sourceID, std::int64_t book,
                  const ReaderModel& reader);
QString introShownKey(const QString& sourceID, std::int64_t book);

// --- Copy and cite ---
QString cleanNoteText(const QString& text);
QString citationName(const corpus::CommentaryStore* store, const QString& sourceID);
QString citationReference(const LayoutController& controller, const corpus::CommentaryEntry& entry,
                          std::int64_t book, std::int64_t chapter);
QString quoteBlock(const QString& heading, const QString& clean);
QString plainCitation(const QString& heading, const QString& clean);
QString citeQuoteMimeType();  // "app.tovramere.cite-quote"
// Both forms, plain text first.
QMimeData* citationMimeData(const QString& plain, const QString& quote);

}  // namespace CommentaryTabState
}  // namespace desk
