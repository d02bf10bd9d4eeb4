#pragma once
#include "layout_model/Axis.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <utility>

namespace desk {
class LayoutController;
}

namespace app {

class SplitDivider;

// One split of the desk's layout tree: its first child, the divider and its second child in a row
// (horizontal axis) or a column (vertical axis). The divider's centre stands at ratio × length: the
// first child ends 3 points before it and the second begins 3 points after it, each clipped to its
// own frame. The split is addressed by its path from the root (true = first child).
//
// Dragging the divider moves it at once, with the ratio clamped to 0.15 … 0.85 as the controller
// clamps it; the ratio is written into the layout once, when the drag ends, through
// LayoutController::setSplitRatio (which also schedules the layout's save). The write is deferred to
// the next turn of the event loop, so the rebuild it triggers never runs inside the divider's own
// event handler.
class SplitView : public QWidget {
    Q_OBJECT
public:
    SplitView(desk::LayoutController& controller, QWidget* parent = nullptr);

    // The stored values of the split; its children are set by the tree.
    void setSplit(layout_model::Axis axis, double ratio, const QList<bool>& path);
    void setChildren(QWidget* first, QWidget* second);

    layout_model::Axis axis() const { return axis_; }
    bool isHorizontal() const { return axis_ == layout_model::Axis::horizontal; }
    const QList<bool>& path() const { return path_; }
    double storedRatio() const { return ratio_; }
    // The ratio the split is drawn with: the drag's while one is under way.
    double shownRatio() const;
    QWidget* firstChild() const { return first_; }
    QWidget* secondChild() const { return second_; }
    SplitDivider* divider() const { return divider_; }
    // The length along the axis measured at the last layout.
    int measuredLength() const { return length_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void dragMoved(QPointF position);
    void dragFinished();

    desk::LayoutController& controller_;
    layout_model::Axis axis_ = layout_model::Axis::horizontal;
    double ratio_ = 0.5;
    QList<bool> path_;
    QPointer<QWidget> first_;
    QPointer<QWidget> second_;
    SplitDivider* divider_;
    int length_ = 0;
    // The ratio being dragged, kept until the controller has taken it.
    std::optional<double> dragRatio_;
};

}  // namespace app
