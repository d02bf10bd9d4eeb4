#pragma once
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class QFocusEvent;
class QKeyEvent;
class QMenu;
class QMimeData;
class QMouseEvent;

namespace platform {
class Popover;
}

namespace DodozadAre {

class RailTextView;

// How a reader's keys scroll the reading view's enclosing scroll area.
enum class RailKeyScroll { lineDown, lineUp, pageDown, pageUp, top, bottom };

// The reading view's interaction: the keys that scroll, the focus ring, clicks on verse numbers,
// chapter links, glosses and words (read off the text attributes and answered through the view's
// callbacks), the gloss popover, the context menu and what copying writes.
class RailTextInteraction {
public:
    explicit RailTextInteraction(RailTextView& view) : view_(view) {}
    RailTextInteraction(const RailTextInteraction&) = delete;
    RailTextInteraction& operator=(const RailTextInteraction&) = delete;

    // --- Keys and focus ---
    bool scrollByKey(RailKeyScroll step);
    // True when the key scrolled the view (and was taken).
    bool keyPressed(QKeyEvent* event);
    void focusIn(QFocusEvent* event);
    bool focusRingShown() const { return focusRingShown_; }
    // A click shows where the focus is by itself.
    void hideFocusRing();

    // --- Gestures ---
    int characterIndexForInsertionAtPoint(const QPointF& point) const;
    // The character drawn under the point; none over blank margin or past a line's end.
    std::optional<int> characterIndexAtPoint(const QPointF& point) const;
    std::pair<int, int> doubleClickAtIndex(int index) const;
    QRectF firstRectForCharacterRange(int location, int length) const;
    // True when the click was handled here (and not, or already, by the text edit).
    bool mouseDown(QMouseEvent* event, int clickCount);
    void showGlossPopover(const QString& word, const QString& definition, const QString& webster,
                          int location, int length, const QString& source);
    platform::Popover* glossPopover() const { return glossPopover_; }

    // --- Context menu and pasteboard ---
    QMenu* buildContextMenu(const QPoint& point);
    std::optional<QString> writeVerseCallout() const;
    // The first and last verse the selection touches, and their reference ("John 4:9–12").
    std::optional<std::pair<std::int64_t, std::int64_t>> selectedVerses() const;
    std::optional<QString> selectedReference() const;
    // The text edit's own data for the selection, copied into data that also carries the plain
    // text as a reader would type it and the verse callout.
    QMimeData* selectionMimeData(const QMimeData& standard) const;

private:
    RailTextView& view_;
    bool focusRingShown_ = false;  // focus arrived from the keyboard (Tab), so it is drawn
    platform::Popover* glossPopover_ = nullptr;
};

}  // namespace DodozadAre
