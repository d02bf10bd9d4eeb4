#pragma once
#include "DodozadAre/ChapterApparatus.h"
#include "DodozadAre/RailMarginColumn.h"
#include "DodozadAre/RailTextGeometry.h"
#include "DodozadAre/RailTextInteraction.h"
#include "DodozadAre/RailTextOverlays.h"
#include "DodozadAre/ReadingGestures.h"
#include "DodozadAre/ReadingNoteActions.h"
#include "DodozadAre/Tokens.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QHash>
#include <QMap>
#include <QMenu>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QStringList>
#include <QTextEdit>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QMenu;
class QVariantAnimation;
class QMimeData;

namespace platform {
class Popover;
}  // namespace platform

namespace DodozadAre {

// Intervals of the reading views' deferred work, in milliseconds; tests shorten them.
struct ReadingTiming {
    int focusRetryMs = 80;       // between two focusing checks
    int visibleVerseMs = 250;    // stillness before the top visible verse is reported
    int scrollDebounceMs = 600;  // stillness before a chapter view reports its scroll offset
};

// The text view in which a chapter of Scripture is read: a read-only, selectable QTextEdit that
// shows one built chapter text (ChapterBuilder) and reads it only through ChapterTextAttributes.
//
// Geometry. The view never scrolls itself: it is as tall as its text (or given a height by its
// host) and sits inside a scroll area, the "enclosing scroll area" — as the scroll area's own
// widget (the scrolling chapter view) or deeper, as one of several chapters stacked in an outer
// scroll area (the fixed-height chapter view). Its coordinates are therefore the text's own: y
// grows downward from the top of the text, and the part the reader sees is visibleRect(). The
// text column is `measure` wide (narrowed to fit), centred with a horizontal inset of at least 24
// and a vertical inset of 48: textContainerOrigin() is (inset x, 48).
//
// Over the text it paints the speaker rails (two thin bars at the column's edges beside every run
// of one dialogue turn) and the study-word highlight; in its gutters it keeps the margin column
// (topic tags on the right, note dots on the left) as child widgets that scroll with the text.
// Clicks on verse numbers, chapter links, glossed words and words (Ctrl-click: look the word up;
// double click: study it) are read off the text attributes; the context menu puts the verse's
// note and study actions first; copying adds the selection as a Markdown verse callout under
// "app.tovramere.verse-callout" beside the plain text.
//
// A "verse" here is the chapter-local number the text carries in verseID; the view hands its host
// the whole VerseRef (chapterShown). The view knows nothing of the desk: it offers a gesture, tag or
// menu item only while its host answers that gesture (ReadingGestures), and then calls the host's
// function for it; the callout of copied verses is the host's too. Deferred work
// (focus retries, the top-visible-verse report) is owned by the view, so a closed view drops it.
// Main thread only.
//
// The view is the text edit and its public face; the work is done by its parts, one purpose each:
// RailTextGeometry (column, insets, verses and scrolling), RailTextOverlays (rails and highlight),
// RailMarginColumn (the margin's tags and dots) and RailTextInteraction (keys, clicks, menus and the
// pasteboard).
class RailTextView : public QTextEdit {
    Q_OBJECT
public:
    // The gestures the view can offer; its host answers them (ReadingGestures).
    using Request = ReadingGestures::Gesture;

    explicit RailTextView(QWidget* parent = nullptr);
    ~RailTextView() override;

    // --- Properties set by the host ---
    double bodySize = 14;     // the text's size, which a pinch magnifies
    double tokenScale = 1.4;  // design-unit scale: a tenth of the body size
    double measure = 476;     // wanted column width: 34 × body size
    QMap<std::int64_t, MarginNote> marginNotes;
    std::optional<ReadingNoteActions> noteActions;
    // The chapter the text is of: the verse numbers it carries are of this chapter (a book of 0
    // when the host gave none).
    corpus::ChapterRef chapterShown;
    corpus::VerseRef verseRef(std::int64_t verse) const {
        return {chapterShown.book, chapterShown.chapter, verse};
    }
    // The host that answers the reader's gestures; none answers nothing. It outlives the view.
    void setGestures(ReadingGestures* host) { gestures_ = host; }
    ReadingGestures* gestures() const { return gestures_; }
    // Whether the host answers a gesture: the view offers what leads to it only then.
    bool offers(Request request) const { return gestures_ && gestures_->answers(request); }

    void setTiming(ReadingTiming timing);
    ReadingTiming timing() const { return timing_; }

    // Whether the view's height follows its text (at least the enclosing scroll area's visible
    // height when it is that area's widget). On for the scrolling chapter view, off when the host
    // sizes the view.
    void setTracksTextHeight(bool on);
    bool tracksTextHeight() const { return tracksTextHeight_; }
    // Resizes the view to its text's height when it tracks it.
    void fitHeightToText();

    // Lays the view's document out again with the current column and insets; call after
    // replacing the document's content.
    void textReplaced();

    // --- Layout ---
    // Recomputes the column width and the insets from the current width.
    void layoutMeasure();
    // The column that fits a width: the measure, narrowed in 16-point steps, never below 100.
    static double fittedMeasure(double width, double measure);
    QPointF textContainerInset() const { return geometry_->inset(); }
    QPointF textContainerOrigin() const { return geometry_->inset(); }
    double textContainerWidth() const { return geometry_->containerWidth(); }

    // --- Verses ---
    // The top edge of the paragraph that holds the verse's first character; none when the verse
    // is not in the text.
    std::optional<double> rectForVerse(std::int64_t verse) const;
    bool isVerseVisible(std::int64_t verse, bool clip) const;
    // The verse's top edge in the upper third of what the reader sees (or visible at the end).
    bool isVerseInPlace(std::int64_t verse, bool clip) const {
        return geometry_->isVerseInPlace(verse, clip);
    }
    // Scrolls the enclosing scroll area so the verse's top edge is 16 points below the top.
    void scrollToVerse(std::int64_t verse);
    void scrollClipToVerse(std::int64_t verse);
    // Scrolls (own mode) so the view's point y is at the top of the visible area.
    void scrollPoint(double y);
    // Re-asserts a verse's position while layout settles: ends once the verse has been seen in
    // place on four checks in a row or the attempts are spent.
    void focusVerse(std::int64_t verse, bool clip, int attemptsLeft, int stableChecks);
    void retryFocusScroll(std::int64_t verse, bool clip, int attemptsLeft, int stableChecks);
    // The next focusing step, after the focus interval, unless a newer focus came meanwhile.
    void scheduleFocusRetry(std::int64_t verse, bool clip, int attemptsLeft, int stableChecks);
    // Drops the focusing steps still to come (a newer focus, or a jump that lands elsewhere).
    void cancelFocus();
    // Counts the cancellations: a step scheduled before one is stale.
    int focusGeneration() const;
    // The first verse at or after the point (inset + 2, y).
    std::optional<std::int64_t> verseAtY(double y) const;
    // How far below the top of the visible area the line read there is taken: a sliver of the line
    // above, cut by the edge, is not what the reader reads.
    static constexpr double readingLineDepth = 24;

    // Scrolls the enclosing scroll area as a reader's keys do: by lines, by pages less a line of
    // overlap, or to either end. False when there is nothing to scroll.
    using KeyScroll = RailKeyScroll;
    bool scrollByKey(KeyScroll step);
    bool focusRingShown() const { return interaction_->focusRingShown(); }

    // The part of the view the reader sees (its whole rect without an enclosing scroll area).
    QRectF visibleRect() const;
    // The nearest scroll area this view scrolls in; none when it stands alone.
    QAbstractScrollArea* enclosingScrollArea() const;
    // True when the view is the enclosing scroll area's own widget.
    bool isDocumentView() const;
    // The text's length: its characters and paragraph breaks, without the final break.
    int textLength() const;

    // --- Rails and highlights ---
    // The rail of one speaking turn: the paragraphs from its first to its last line, in view
    // coordinates. Computed afresh on every paint.
    using RailRun = RailTextOverlays::RailRun;
    QList<RailRun> collectRailRuns() const;
    // The two bars of a run at the column's edges, inset at top and bottom.
    static std::pair<QRectF, QRectF> railBars(const RailRun& run, double originX, double columnWidth,
                                              double tokenScale);

    using TextRange = RailTextOverlays::TextRange;
    // Marks, in one verse, every occurrence of the words (compared lower-cased, curly apostrophes
    // read as straight ones).
    void highlightStudyWords(const QStringList& words, std::int64_t verse);
    void clearStudyHighlight();
    const QList<TextRange>& studyHighlightRanges() const { return overlays_->studyHighlightRanges(); }
    // Marks the verse a jump brought the reader to: the accent over its text, held a moment and
    // faded out (markHoldMs, then markFadeMs).
    void markVerse(std::int64_t verse);
    void clearVerseMark();
    std::optional<std::int64_t> markedVerse() const { return overlays_->markedVerse(); }
    // 1 while the mark is held, falling to 0 as it fades.
    double verseMarkStrength() const { return overlays_->verseMarkStrength(); }
    static constexpr int markHoldMs = 900;
    static constexpr int markFadeMs = 1600;

    // --- Margin column ---
    using Anchor = RailMarginColumn::Anchor;
    using LabelSpec = RailMarginColumn::LabelSpec;
    // Forgets the cached layout walk and tag widths, so the next build walks and recreates.
    void invalidateMarginCaches();
    // The page and ink of the appearance in force.
    void applyPaperAndInk();
    // One rebuild on the next turn of the event loop, however many are asked for before it; a view
    // outside the visible part of its scroll area rebuilds once it comes into it.
    void scheduleMarginRebuild();
    bool marginRebuildPending() const { return margin_->rebuildPending(); }
    void buildMarginColumn();
    const QList<QWidget*>& marginLabelViews() const { return margin_->labelViews(); }
    // The font of the topic tags.
    QFont tagFont() const;

    // --- Gestures, menus and pasteboard ---
    // The position where a click at a point would put the insertion point.
    int characterIndexForInsertionAtPoint(const QPointF& point) const;
    // The word around a character (letters, digits, apostrophes), else the character alone.
    std::pair<int, int> doubleClickAtIndex(int index) const;
    // The rectangle of the first line of a range, in view coordinates.
    QRectF firstRectForCharacterRange(int location, int length) const;
    // The context menu for a click at a point: the verse items first, then the standard ones.
    QMenu* buildContextMenu(const QPoint& point);
    // The selection as a Markdown verse callout; none when nothing but white space is selected.
    std::optional<QString> writeVerseCallout() const;
    static QString verseCalloutPasteboardType();  // "app.tovramere.verse-callout"
    // What copying the selection writes: the standard types and the verse callout.
    QMimeData* selectionMimeData() const { return createMimeDataFromSelection(); }
    // The gloss's word, short definition (with the source it comes from, when known) and Webster
    // entry, below the glossed range.
    void showGlossPopover(const QString& word, const QString& definition, const QString& webster,
                          int location, int length, const QString& source = {});
    // Made on first use.
    platform::Popover* glossPopover() const { return interaction_->glossPopover(); }
    // The menu of the last note dot clicked, while it is open.
    QMenu* noteMenu() const { return margin_->noteMenu(); }

signals:
    // One focusing step ran (diagnostics and tests): the attempts left after it and the stable
    // checks counted so far.
    void focusStepped(qint64 verse, int attemptsLeft, int stableChecks);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    friend class RailTextInteraction;
    // The text edit's own double-click handling: selects the word under the pointer.
    void selectWordAsUsual(QMouseEvent* event);

    ReadingTiming timing_;
    ReadingGestures* gestures_ = nullptr;
    bool tracksTextHeight_ = false;
    // Made in the constructor, in this order; each keeps a reference to the view.
    std::unique_ptr<RailTextGeometry> geometry_;
    std::unique_ptr<RailTextOverlays> overlays_;
    QPointer<QVariantAnimation> markFade_;
    std::unique_ptr<RailMarginColumn> margin_;
    std::unique_ptr<RailTextInteraction> interaction_;
};

}  // namespace DodozadAre
