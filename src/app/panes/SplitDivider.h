#pragma once
#include <QPointF>
#include <QWidget>
#include "desk/SplitRatios.h"

namespace app {

// The 6-point band between the two children of a split: a 1-point separator line with 2.5 points of
// empty space on each side, the whole band taking the pointer (with the resize cursor of its axis)
// and the drag. A drag begins once the pointer has moved 10 points from the press; from then on
// every move reports the pointer in the parent split's coordinates, and the release reports the end.
class SplitDivider : public QWidget {
    Q_OBJECT
public:
    static constexpr int thickness = desk::SplitRatios::dividerThickness;
    static constexpr double dragThreshold = 10;

    explicit SplitDivider(bool horizontal, QWidget* parent = nullptr);

    // True when the split's children stand side by side (the divider is a vertical line).
    bool isHorizontal() const { return horizontal_; }
    void setHorizontal(bool horizontal);
    bool isDragging() const { return dragging_; }

signals:
    void dragMoved(QPointF positionInSplit);
    void dragFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool horizontal_;
    bool pressed_ = false;
    bool dragging_ = false;
    QPointF pressPosition_;
};

}  // namespace app
