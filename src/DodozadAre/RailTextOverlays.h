#pragma once
#include "DodozadAre/Tokens.h"

#include <QList>
#include <QRectF>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <utility>

class QPainter;

namespace DodozadAre {

class RailTextView;

// What the reading view paints over its text: the speaker rails beside every run of one dialogue
// turn, computed afresh on every paint, and the study-word highlight, kept until it is replaced or
// cleared (a range that no longer fits the text is skipped).
class RailTextOverlays {
public:
    // The rail of one speaking turn: the paragraphs from its first to its last line, in view
    // coordinates.
    struct RailRun {
        std::int64_t turn = -1;
        DynamicColor color;
        QRectF rect;
        bool operator==(const RailRun&) const = default;
    };
    struct TextRange {
        int location = 0;
        int length = 0;
        bool operator==(const TextRange&) const = default;
    };

    explicit RailTextOverlays(RailTextView& view) : view_(view) {}
    RailTextOverlays(const RailTextOverlays&) = delete;
    RailTextOverlays& operator=(const RailTextOverlays&) = delete;

    QList<RailRun> collectRailRuns() const;
    // The two bars of a run at the column's edges, inset at top and bottom.
    static std::pair<QRectF, QRectF> railBars(const RailRun& run, double originX, double columnWidth,
                                              double tokenScale);
    void drawRails(QPainter& painter) const;

    void highlightStudyWords(const QStringList& words, std::int64_t verse);
    void clearStudyHighlight();
    const QList<TextRange>& studyHighlightRanges() const { return studyHighlightRanges_; }
    void drawStudyHighlights(QPainter& painter) const;

    // The text ranges of one verse (whole paragraphs it owns and its runs inside shared ones).
    QList<TextRange> verseRanges(std::int64_t verse) const;
    // The mark a jump leaves on its verse: drawn at `strength` (1 full, 0 gone) until it fades out.
    void setVerseMark(std::int64_t verse, double strength);
    std::optional<std::int64_t> markedVerse() const { return markedVerse_; }
    double verseMarkStrength() const { return markStrength_; }
    void drawVerseMark(QPainter& painter) const;

private:
    // Rounded boxes over the lines of the ranges.
    void fillRanges(QPainter& painter, const QList<TextRange>& ranges, const QColor& fill) const;

    RailTextView& view_;
    QList<TextRange> studyHighlightRanges_;
    std::optional<std::int64_t> markedVerse_;
    QList<TextRange> markRanges_;
    double markStrength_ = 0;
};

}  // namespace DodozadAre
