/*
 * Finds where the speaker rails, the study-word highlight and the verse mark lie in the view's
 * text, and paints them. The rails are worked out from the paragraphs each time they are drawn.
 * The highlight and the mark are found once, kept as character ranges, and turned into boxes by
 * fillRanges at paint time. The methods that change this state ask the viewport for a repaint, and
 * the draw methods only read it. The ranges are positions in the text they were found in, so new
 * text calls for new ranges.
 */
#include "DodozadAre/RailTextOverlays.h"

#include "DodozadAre/ChapterTextAttributes.h"
#include "DodozadAre/RailTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace DodozadAre {

namespace Attr = ChapterTextAttributes;

// Walks the paragraphs in order and grows the last run while the turn stays the same. Turn 5, an
// unrailed paragraph and turn 5 again give one run, whose rectangle also spans the gap. A run
// keeps the colour of its first paragraph.
QList<RailTextOverlays::RailRun> RailTextOverlays::collectRailRuns() const {
    QList<RailRun> runs;
    const int length = view_.textLength();
    const QTextDocument& document = *view_.document();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // An empty text has length 0, so its lone paragraph at 0 ends the walk at once; an empty
        // last paragraph is left out the same way.
        if (block.position() >= length) break;
        const auto color = Attr::blockRailColor(block);
        if (!color) continue;  // unrailed paragraphs neither start nor end a run
        // Railed paragraphs without a turn share -1, so neighbours of that kind merge into one
        // run.
        const std::int64_t turn = Attr::blockTurn(block).value_or(-1);
        const QRectF rect = document.documentLayout()->blockBoundingRect(block);
        if (!runs.isEmpty() && runs.last().turn == turn)
            runs.last().rect = runs.last().rect.united(rect);
        else
            runs.append({turn, *color, rect});
    }
    return runs;
}

std::pair<QRectF, QRectF> RailTextOverlays::railBars(const RailRun& run, double originX, double columnWidth,
                                                     double tokenScale) {
    const double width = 2 * tokenScale;
    // At scale 1.4 a run 20 high gives min(3.6, 3.5) = 3.5 and a bar 13 high; a run 10 high gives
    // 1.8 and 6.4. The 18% limit keeps the bar of a short run from shrinking to nothing.
    const double inset = std::min(0.18 * run.rect.height(), 2.5 * tokenScale);
    const double top = run.rect.top() + inset;
    const double height = run.rect.height() - 2 * inset;
    return {QRectF(originX, top, width, height), QRectF(originX + columnWidth - width, top, width, height)};
}

void RailTextOverlays::drawRails(QPainter& painter) const {
    const double column = view_.textContainerWidth() > 0 ? view_.textContainerWidth() : view_.width();
    for (const RailRun& run : collectRailRuns()) {
        const auto [left, right] = railBars(run, view_.textContainerOrigin().x(), column, view_.tokenScale);
        const QColor color = run.color.resolve();
        painter.fillRect(left, color);
        painter.fillRect(right, color);
    }
}

// The old highlight goes first, so an empty word list or an empty text simply leaves none.
void RailTextOverlays::highlightStudyWords(const QStringList& words, std::int64_t verse) {
    clearStudyHighlight();
    if (view_.textLength() < 1 || words.isEmpty()) return;
    QSet<QString> targets;
    for (const QString& word : words) targets.insert(word.toLower());
    static const QRegularExpression pattern(QStringLiteral("[A-Za-z'\u2019]+"));

    // The verse's stretches of text, paragraph by paragraph.
    auto search = [&](int start, const QString& text) {
        for (auto it = pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            QString candidate = match.captured();
            // One character replaces one, and the range is taken from the match itself, so
            // positions in the document stay exact.
            candidate.replace(QChar(0x2019), QChar('\''));
            if (targets.contains(candidate.toLower()))
                studyHighlightRanges_.append(
                    {start + int(match.capturedStart()), int(match.capturedLength())});
        }
    };
    for (QTextBlock block = view_.document()->begin(); block.isValid(); block = block.next()) {
        const bool whole = Attr::blockVerse(block) == verse;
        int runStart = -1;
        QString runText;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (whole || Attr::fragmentVerse(fragment) == verse) {
                if (runStart < 0) runStart = fragment.position();
                // Fragments split wherever the format changes, even inside a word. Joining them
                // lets a word set in two formats match whole.
                runText += fragment.text();
            } else if (runStart >= 0) {
                // Text of another verse must end the run: search() adds offsets in the joined text
                // to runStart, which holds only while the fragments are contiguous.
                search(runStart, runText);
                runStart = -1;
                runText.clear();
            }
        }
        if (runStart >= 0) search(runStart, runText);
    }
    view_.viewport()->update();
}

void RailTextOverlays::clearStudyHighlight() {
    if (studyHighlightRanges_.isEmpty()) return;
    studyHighlightRanges_.clear();
    view_.viewport()->update();
}

void RailTextOverlays::drawStudyHighlights(QPainter& painter) const {
    if (studyHighlightRanges_.isEmpty()) return;
    QColor fill = Tokens::accent().resolve();
    fill.setAlphaF(0.22);
    fillRanges(painter, studyHighlightRanges_, fill);
}

QList<RailTextOverlays::TextRange> RailTextOverlays::verseRanges(std::int64_t verse) const {
    QList<TextRange> ranges;
    const int length = view_.textLength();
    for (QTextBlock block = view_.document()->begin(); block.isValid() && block.position() < length;
         block = block.next()) {
        const bool whole = Attr::blockVerse(block) == verse;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!whole && Attr::fragmentVerse(fragment) != verse) continue;
            const int end = std::min(fragment.position() + fragment.length(), length);
            // Fragments at 10 (length 5) and 15 (length 3) become one range {10, 8}. Ranges do not
            // join across paragraphs, because the paragraph break takes up a position between
            // them.
            if (!ranges.isEmpty() && ranges.last().location + ranges.last().length == fragment.position())
                ranges.last().length = end - ranges.last().location;
            else
                ranges.append({fragment.position(), end - fragment.position()});
        }
    }
    return ranges;
}

void RailTextOverlays::setVerseMark(std::int64_t verse, double strength) {
    // The fade calls this on every tick with the same verse, so the ranges are looked up only when
    // the verse changes. The comparison has to come before markedVerse_ is overwritten.
    if (markedVerse_ != verse) markRanges_ = verseRanges(verse);
    markedVerse_ = verse;
    markStrength_ = std::clamp(strength, 0.0, 1.0);
    // Strength 0 drops the mark altogether, so the last tick of a fade cleans up after itself.
    if (markStrength_ <= 0) {
        markedVerse_.reset();
        markRanges_.clear();
    }
    view_.viewport()->update();
}

void RailTextOverlays::drawVerseMark(QPainter& painter) const {
    if (!markedVerse_ || markRanges_.isEmpty()) return;
    QColor fill = Tokens::accent().resolve();
    fill.setAlphaF(0.30 * markStrength_);
    fillRanges(painter, markRanges_, fill);
}

// Leaves its pen and brush set on the painter; whoever paints next has to choose its own.
void RailTextOverlays::fillRanges(QPainter& painter, const QList<TextRange>& ranges,
                                  const QColor& fill) const {
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const int length = view_.textLength();
    const QTextDocument& document = *view_.document();
    for (const TextRange& range : ranges) {
        // A range that no longer fits the text is skipped.
        if (range.location < 0 || range.length <= 0 || range.location + range.length > length) continue;
        const int end = range.location + range.length;
        for (QTextBlock block = document.findBlock(range.location); block.isValid() && block.position() < end;
             block = block.next()) {
            QTextLayout* layout = block.layout();
            const QPointF origin = document.documentLayout()->blockBoundingRect(block).topLeft();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const int lineStart = block.position() + line.textStart();
                const int lineEnd = lineStart + line.textLength();
                // The part of the range on this line: for range 10 to 30, a line of 0 to 18 gives
                // 10 to 18 and the next, of 18 to 35, gives 18 to 30.
                const int a = std::max(range.location, lineStart), b = std::min(end, lineEnd);
                if (a >= b) continue;
                // cursorToX counts from the start of the paragraph, not of the document. In
                // right-to-left text x2 can be less than x1, hence the min and abs below.
                const double x1 = line.cursorToX(a - block.position()),
                             x2 = line.cursorToX(b - block.position());
                const QRectF segment(origin.x() + std::min(x1, x2), origin.y() + line.y(), std::abs(x2 - x1),
                                     line.height());
                painter.drawRoundedRect(segment.adjusted(-2.5, -1, 2.5, 1), 3, 3);
            }
        }
    }
}

}  // namespace DodozadAre
