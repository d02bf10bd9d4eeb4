#pragma once
#include "VaultKit/InlineMarkdown.h"
#include "corpus/CommentaryStore.h"
#include "layout_model/TabDescriptor.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace corpus {
class Canon;
class KJVStore;
}  // namespace corpus
namespace platform {
class Settings;
}

namespace desk {

class LayoutController;

// What the comparison of several commentators on one verse shows, read from the commentary tab's
// state ("compareVerse", "compareSources") and the setting "commentary.compareSources": the verse,
// the commentators and their notes, the find's matches and the exported Markdown.
namespace CompareCommentaryState {

inline const QString compareSourcesSetting = QStringLiteral("commentary.compareSources");

struct Column {
    corpus::CommentarySource source;
    QList<corpus::CommentaryEntry> entries;
    bool operator==(const Column&) const = default;
};

// A state value that names a verse that can be stepped from: a whole decimal number whose
// neighbouring chapters still fit the identifier arithmetic.
std::optional<std::int64_t> readableVerse(const std::optional<QString>& text);
std::int64_t comparedVerse(const layout_model::TabDescriptor& tab, std::int64_t readerBook,
                           std::int64_t readerChapter);
QString referenceLabel(const corpus::Canon& canon, std::int64_t verseID);
QList<corpus::CommentaryEntry> entriesForSource(const corpus::CommentaryStore& store, const QString& sourceID,
                                                std::int64_t verseID);
QStringList comparedSourceIDs(const layout_model::TabDescriptor& tab, const corpus::CommentaryStore& store,
                              const platform::Settings& settings, std::int64_t verseID);
QList<Column> columns(const corpus::CommentaryStore& store, const QStringList& ids, std::int64_t verseID);
QString columnText(const Column& column);
QString cleanedText(const Column& column);
std::optional<QString> verseRangeLabel(const Column& column);

// The narrowest a column is laid out, at the standard interface scale (times the scale's factor).
inline constexpr int minimumColumnWidth = 240;
struct ColumnFit {
    qsizetype shown = 0;  // side by side in the area
    int width = 0;        // each
    bool operator==(const ColumnFit&) const = default;
};
// The columns laid out within an area `areaWidth` wide (padded 14 on each side): all of them when
// each keeps the minimum width, else as many as keep it (at least one); they share the width.
ColumnFit columnFit(int areaWidth, qsizetype columnCount, double factor = 1.0);
// The verse one step away inside the book, none when the stepper stays put.
std::optional<std::int64_t> steppedVerse(std::int64_t verseID, int delta, const corpus::KJVStore& kjv);
// The commentators after toggling one, store order; none when the last one would go.
std::optional<QStringList> toggledSources(const QStringList& compared, const QString& id,
                                          const corpus::CommentaryStore& store);

// --- Find ---
QStringList findTerms(const QString& find);
int matchCount(const QString& cleanedText, const QStringList& terms);
QList<VaultKit::InlineRun> highlightMatches(const QList<VaultKit::InlineRun>& runs, const QStringList& terms);
QString matchLabel(int count);  // "1 match", "<n> matches"

// --- Export ---
QString comparisonMarkdown(const QString& referenceLabel, const std::optional<QString>& verseText,
                           const QList<Column>& columns);
QString proposedFileName(const QString& referenceLabel);

}  // namespace CompareCommentaryState
}  // namespace desk
