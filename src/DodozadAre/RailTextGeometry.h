#pragma once
#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <cstdint>
#include <functional>
#include <optional>

class QAbstractScrollArea;

namespace platform {
class Debouncer;
}

namespace DodozadAre {

class RailTextView;

// The reading view's text and geometry: the column and its insets, the scroll area the view sits
// in, where a verse is and scrolling to it (with the focusing retries), and the report of the verse
// at the top of the visible area. The view's coordinates are its text's own (see RailTextView).
class RailTextGeometry {
public:
    explicit RailTextGeometry(RailTextView& view);
    ~RailTextGeometry();
    RailTextGeometry(const RailTextGeometry&) = delete;
    RailTextGeometry& operator=(const RailTextGeometry&) = delete;

    void setVisibleVerseInterval(int ms);

    // --- Column ---
    void layoutMeasure();
    static double fittedMeasure(double width, double measure);
    // Writes the column and the insets into the document's root frame and wrap width.
    void applyToDocument();
    QPointF inset() const { return inset_; }
    double containerWidth() const { return containerWidth_; }

    // --- Scroll areas ---
    QAbstractScrollArea* enclosingScrollArea() const;
    bool isDocumentView() const;
    QRectF visibleRect() const;
    // The view's top-left in the enclosing scroll area's content coordinates, and that area's
    // visible rectangle in the same coordinates.
    std::optional<QRectF> frameInClip() const;
    std::optional<QRectF> clipBounds() const;

    // --- Verses ---
    std::optional<double> rectForVerse(std::int64_t verse) const;
    bool isVerseVisible(std::int64_t verse, bool clip) const;
    // Where a jump leaves its verse: its top edge in the upper third of what the reader sees, or
    // visible with the scroll area at its end (a verse near the end cannot come higher).
    bool isVerseInPlace(std::int64_t verse, bool clip) const;
    void scrollPoint(double y);
    void scrollToVerse(std::int64_t verse);
    void scrollClipToVerse(std::int64_t verse);
    void focusVerse(std::int64_t verse, bool clip, int attemptsLeft, int stableChecks);
    // Drops the focusing steps still to come.
    void cancelFocus() { ++focusGeneration_; }
    int focusGeneration() const { return focusGeneration_; }
    void scheduleFocusRetry(std::int64_t verse, bool clip, int attemptsLeft, int stableChecks);
    void retryFocusScroll(std::int64_t verse, bool clip, int attemptsLeft, int stableChecks);
    std::optional<std::int64_t> verseAtY(double y) const;

    // --- Visible verse ---
    void attachClipObserver();
    // Called when the enclosing scroll area scrolls or its range changes (the content or the
    // visible height changed), so parts waiting for the view to come near the visible area can go.
    std::function<void()> onClipMoved;

private:
    // Where scrolling to a verse puts the view's top, in the view's coordinates.
    std::optional<double> scrollTargetForVerse(std::int64_t verse) const;
    void debounceTopVisibleVerse();
    void reportTopVisibleVerse();

    RailTextView& view_;
    QPointF inset_{0, 0};
    double containerWidth_ = 0;
    QPointer<QAbstractScrollArea> observedClip_;
    QMetaObject::Connection clipConnection_;
    QMetaObject::Connection rangeConnection_;
    platform::Debouncer* visibleVerseDebounce_;
    int focusGeneration_ = 0;
};

}  // namespace DodozadAre
