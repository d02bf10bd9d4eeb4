#pragma once
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace platform {

// A small panel shown beside a rectangle of a widget (a word, a button), in a frameless tool
// window of its own. Not a Qt::Popup: a popup grabs the mouse and the wheel, so the text beneath
// could not scroll while it is open. A transient popover closes itself instead when the reader
// clicks anywhere outside it or presses Escape; an application-defined one only when told.
class Popover : public QWidget {
    Q_OBJECT
public:
    enum class Behavior { transient, applicationDefined };
    // The side of the anchor rectangle the popover prefers, in the anchor's top-down coordinates:
    // maxY is below the rectangle, minY above it.
    enum class Edge { minY, maxY, minX, maxX };

    explicit Popover(QWidget* parent = nullptr);
    ~Popover() override;

    void setBehavior(Behavior behavior) { behavior_ = behavior; }
    Behavior behavior() const { return behavior_; }

    // Takes the content over; an earlier content is deleted.
    void setContentWidget(QWidget* content);
    QWidget* contentWidget() const { return content_; }

    // Shows the popover beside `anchorRect` (in `anchor`'s coordinates), on the preferred edge
    // when there is room there, else on the opposite one. The room is the content area of the
    // anchor's main window (below its toolbar) on the screen, or the room of the popover the anchor
    // is in; a popover taller than it is shortened to fit. While shown it follows
    // the anchor as the text under it scrolls, and closes once the anchor is scrolled out of
    // view, hidden or gone: it never speaks of a verse the reader can no longer see.
    void showRelativeTo(const QRect& anchorRect, QWidget* anchor, Edge preferredEdge);
    bool isShown() const { return isVisible(); }

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Moves with the anchor, or hides when none of the anchor rectangle is visible any more.
    void followAnchor();
    // Places the popover beside the anchor, inside the room.
    void place();
    QRect roomFor(const QWidget* anchor) const;
    bool isAnchorOrAncestor(const QObject* object) const;

    Behavior behavior_ = Behavior::transient;
    QPointer<QWidget> anchor_;
    QRect anchorRect_;
    QPoint anchorAt_;  // the anchor rectangle's global top-left when last placed
    Edge preferredEdge_ = Edge::maxY;
    QRect room_;  // the room it was last placed in, global
    bool followPending_ = false;
    bool followsAnchor_ = false;
    QMetaObject::Connection anchorGone_;
    QPointer<QWidget> content_;
    bool filtering_ = false;
};

}  // namespace platform
