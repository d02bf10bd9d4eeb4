#pragma once
#include "DodozadAre/ChapterApparatus.h"
#include "DodozadAre/RailMarginColumn.h"
#include "DodozadAre/RailTextGeometry.h"
#include "DodozadAre/RailTextInteraction.h"
#include "DodozadAre/RailTextOverlays.h"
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
// A "verse" here is the chapter-local number the text carries in verseID. The view knows nothing
// of the desk: it offers a gesture, tag or menu item only when the host says it answers that request
// (setOffered), and then asks with the request's signal; the text's labels and callouts are the
// host's functions. Deferred work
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
    using MagnifyCallback = std::function<void(double)>;
    using WordLookupCallback = std::function<void(std::int64_t verse, const QString& word)>;
    using TopicClickCallback = std::function<void(const QString& topicID, const QString& topicName,
                                                  std::int64_t verse, QWidget* anchor)>;
    using TopicListCallback =
        std::function<void(std::int64_t verse, const QList<MarginNote::Topic>& topics, QWidget* anchor)>;
    using WordStudyCallback = std::function<void(std::int64_t verse, const QString& word,
                                                 const QRectF& anchor, RailTextView* view)>;
    using VerseRectCallback =
        std::function<void(std::int64_t verse, const QRectF& anchor, RailTextView* view)>;
    using ChapterNavCallback = std::function<void(std::int64_t delta)>;
    using VerseCallback = std::function<void(std::int64_t verse)>;
    using ReferenceLabel = std::function<QString(std::int64_t first, std::int64_t last)>;
    // Writes a labelled verse callout from the reference label and the quoted lines; the host
    // gives the notes' own callout form.
    using CalloutFormatter = std::function<QString(const QString& label, const QStringList& lines)>;

    // The requests the view can make of its host, one signal each.
    enum class Request {
        magnify,
        wordLookup,
        topicClick,
        topicList,
        wordStudy,
        interlinear,
        commentaryHub,
        versePeek,
        crossRefs,
        chapterNav,
        topVisibleVerse,
    };

    explicit RailTextView(QWidget* parent = nullptr);
    ~RailTextView() override;

    // --- Properties set by the host ---
    double tokenScale = 1.4;  // design-unit scale: a tenth of the body size
    double measure = 476;     // wanted column width: 34 × body size
    QMap<std::int64_t, MarginNote> marginNotes;
    std::optional<ReadingNoteActions> noteActions;
    ReferenceLabel referenceLabel;
    CalloutFormatter calloutFormatter;
    // Whether the host answers a request: the view offers what leads to it only then.
    void setOffered(Request request, bool offered);
    bool offers(Request request) const { return offered_ & bit(request); }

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
    // A pinch, with its magnification.
    void magnifyRequested(double magnification);
    // Ctrl-click on a word.
    void wordLookupRequested(qint64 verse, const QString& word);
    void topicClicked(const QString& topicID, const QString& topicName, qint64 verse, QWidget* anchor);
    void topicListRequested(qint64 verse, const QList<MarginNote::Topic>& topics, QWidget* anchor);
    // A double click on a word, a turn after the word was selected.
    void wordStudyRequested(qint64 verse, const QString& word, const QRectF& anchor, RailTextView* view);
    // The context menu's verse items and a click on a verse number, a turn later.
    void interlinearRequested(qint64 verse, const QRectF& anchor, RailTextView* view);
    void commentaryHubRequested(qint64 verse, const QRectF& anchor, RailTextView* view);
    void versePeekRequested(qint64 verse, const QRectF& anchor, RailTextView* view);
    void crossRefsRequested(qint64 verse, const QRectF& anchor, RailTextView* view);
    // A click on the previous (-1) or next (+1) chapter link.
    void chapterNavRequested(qint64 delta);
    // The verse at the top of what the reader sees, once scrolling has settled.
    void topVisibleVerseChanged(qint64 verse);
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

    static std::uint32_t bit(Request request) { return std::uint32_t{1} << int(request); }

    ReadingTiming timing_;
    std::uint32_t offered_ = 0;  // a bit per Request
    bool tracksTextHeight_ = false;
    // Made in the constructor, in this order; each keeps a reference to the view.
    std::unique_ptr<RailTextGeometry> geometry_;
    std::unique_ptr<RailTextOverlays> overlays_;
    QPointer<QVariantAnimation> markFade_;
    std::unique_ptr<RailMarginColumn> margin_;
    std::unique_ptr<RailTextInteraction> interaction_;
};

}  // namespace DodozadAre
