#pragma once
#include "DodozadAre/ChapterApparatus.h"
#include "DodozadAre/ReadingNoteActions.h"

#include <QAbstractScrollArea>
#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTextEdit>
#include <cstdint>
#include <functional>
#include <optional>

namespace platform {
class Debouncer;
}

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
// A "verse" here is the chapter-local number the text carries in verseID. The view knows nothing
// of the desk: every reaction to the reader is an optional callback set by the host. Deferred work
// (focus retries, the top-visible-verse report) is owned by the view, so a closed view drops it.
// Main thread only.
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

    explicit RailTextView(QWidget* parent = nullptr);
    ~RailTextView() override;

    // --- Properties set by the host ---
    double tokenScale = 1.4;  // design-unit scale: a tenth of the body size
    double measure = 476;     // wanted column width: 34 × body size
    MagnifyCallback onMagnify;
    QMap<std::int64_t, MarginNote> marginNotes;
    WordLookupCallback onWordLookup;
    TopicClickCallback onTopicClick;
    TopicListCallback onTopicList;
    WordStudyCallback onWordStudy;
    VerseRectCallback onInterlinear;
    VerseRectCallback onCommentaryHub;
    VerseRectCallback onVersePeek;
    VerseRectCallback onCrossRefs;
    std::optional<ReadingNoteActions> noteActions;
    ChapterNavCallback onChapterNav;
    VerseCallback onTopVisibleVerse;
    ReferenceLabel referenceLabel;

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
    QPointF textContainerInset() const { return inset_; }
    QPointF textContainerOrigin() const { return inset_; }
    double textContainerWidth() const { return containerWidth_; }

    // --- Verses ---
    // The top edge of the paragraph that holds the verse's first character; none when the verse
    // is not in the text.
    std::optional<double> rectForVerse(std::int64_t verse) const;
    bool isVerseVisible(std::int64_t verse, bool clip) const;
    // Scrolls the enclosing scroll area so the verse's top edge is 16 points below the top.
    void scrollToVerse(std::int64_t verse);
    void scrollClipToVerse(std::int64_t verse);
    // Scrolls (own mode) so the view's point y is at the top of the visible area.
    void scrollPoint(double y);
    // Re-asserts a verse's position while layout settles: ends once the verse has been seen in
    // place on four checks in a row or the attempts are spent.
    void focusVerse(std::int64_t verse, bool clip, int attemptsLeft, int stableChecks);
    void retryFocusScroll(std::int64_t verse, bool clip, int attemptsLeft, int stableChecks);
    // The first verse at or after the point (inset + 2, y).
    std::optional<std::int64_t> verseAtY(double y) const;

    // The part of the view the reader sees (its whole rect without an enclosing scroll area).
    QRectF visibleRect() const;
    // The nearest scroll area this view scrolls in; none when it stands alone.
    QAbstractScrollArea* enclosingScrollArea() const;
    // True when the view is the enclosing scroll area's own widget.
    bool isDocumentView() const;
    // The text's length: its characters and paragraph breaks, without the final break.
    int textLength() const;

    // --- Margin column hooks ---
    void invalidateMarginCaches();
    void scheduleMarginRebuild();
    void buildMarginColumn();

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

private:
    void applyGeometryToDocument();
    void scheduleFocusRetry(std::int64_t verse, bool clip, int attemptsLeft, int stableChecks);
    void attachClipObserver();
    void debounceTopVisibleVerse();
    void reportTopVisibleVerse();
    // The view's top-left in the enclosing scroll area's content coordinates, and that area's
    // visible rectangle in the same coordinates.
    std::optional<QRectF> frameInClip() const;
    std::optional<QRectF> clipBounds() const;

    ReadingTiming timing_;
    bool tracksTextHeight_ = false;
    QPointF inset_{0, 0};
    double containerWidth_ = 0;
    QPointer<QAbstractScrollArea> observedClip_;
    QMetaObject::Connection clipConnection_;
    platform::Debouncer* visibleVerseDebounce_;
    bool marginRebuildScheduled_ = false;
};

}  // namespace DodozadAre
