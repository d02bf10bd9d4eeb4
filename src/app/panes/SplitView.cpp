/*
 * Places two child widgets and a divider along one axis and lets the divider change the ratio
 * between them. A changed split, new children, a resize and a drag move all lead to relayout,
 * which works from shownRatio and records length_. During a drag, the pointer position divided by
 * length_ becomes dragRatio_, which overrides ratio_. When the drag ends, a queued call moves that
 * value into ratio_ and writes it into the controller's layout.
 */
#include "app/panes/SplitView.h"

#include "app/panes/SplitDivider.h"
#include "desk/LayoutController.h"
#include "desk/SplitRatios.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

namespace app {

using layout_model::Axis;

using namespace desk::SplitRatios;

SplitView::SplitView(desk::LayoutController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(spaceName({}));
    divider_ = new SplitDivider(true, this);
    connect(divider_, &SplitDivider::dragMoved, this, &SplitView::dragMoved);
    connect(divider_, &SplitDivider::dragFinished, this, &SplitView::dragFinished);
}

double SplitView::shownRatio() const { return dragRatio_ ? *dragRatio_ : drawableRatio(ratio_); }

void SplitView::setSplit(Axis axis, double ratio, const QList<bool>& path) {
    // NaN never equals itself, so without the isnan pair an unchanged NaN ratio would count as a
    // change and cause a relayout on every call.
    const bool same =
        axis == axis_ && path == path_ && (ratio == ratio_ || (std::isnan(ratio) && std::isnan(ratio_)));
    axis_ = axis;
    ratio_ = ratio;
    path_ = path;
    setObjectName(spaceName(path));
    divider_->setHorizontal(isHorizontal());
    if (!same) relayout();
}

void SplitView::setChildren(QWidget* first, QWidget* second) {
    for (QWidget* child : {first, second}) {
        if (child && child->parentWidget() != this) {
            // setParent hides the widget, hence the show that follows.
            child->setParent(this);
            child->show();
        }
    }
    first_ = first;
    second_ = second;
    // Newly parented children are stacked on top of their siblings, so the divider is raised above
    // them again.
    divider_->raise();
    relayout();
}

void SplitView::resizeEvent(QResizeEvent*) { relayout(); }

void SplitView::relayout() {
    const int width = this->width();
    const int height = this->height();
    length_ = isHorizontal() ? width : height;
    const auto [firstLength, secondLength] = childLengths(shownRatio(), length_);
    // The row (or column) is centred in the area; it fills it whenever both children have room.
    const int total = firstLength + SplitDivider::thickness + secondLength;
    const int start = (length_ - total) / 2;
    if (isHorizontal()) {
        if (first_) first_->setGeometry(start, 0, firstLength, height);
        divider_->setGeometry(start + firstLength, 0, SplitDivider::thickness, height);
        if (second_)
            second_->setGeometry(start + firstLength + SplitDivider::thickness, 0, secondLength, height);
    } else {
        if (first_) first_->setGeometry(0, start, width, firstLength);
        divider_->setGeometry(0, start + firstLength, width, SplitDivider::thickness);
        if (second_)
            second_->setGeometry(0, start + firstLength + SplitDivider::thickness, width, secondLength);
    }
}

void SplitView::dragMoved(QPointF position) {
    const double along = isHorizontal() ? position.x() : position.y();
    // The max avoids a division by zero while length_ is still 0. At length 1000, position 300
    // gives 0.3 before clamping.
    dragRatio_ = clampedDragRatio(along / std::max(1, length_));
    relayout();
}

void SplitView::dragFinished() {
    if (!dragRatio_) return;
    const double ratio = *dragRatio_;
    // The view may be gone when the timer fires, so path and ratio are copied and the view is
    // reached through a guarded pointer. With the controller as context object, Qt drops the call
    // if the controller is destroyed first.
    QPointer<SplitView> self(this);
    QPointer<desk::LayoutController> controller(&controller_);
    const QList<bool> path = path_;
    QTimer::singleShot(0, &controller_, [self, controller, path, ratio] {
        if (self) {
            // The controller stores the same clamped value; drawing it now avoids a flash of the old one.
            self->ratio_ = ratio;
            // This has to come before setLayout: while dragRatio_ is set, shownRatio ignores any
            // ratio that setSplit stores.
            self->dragRatio_.reset();
        }
        if (!controller) return;
        layout_model::Layout layout = controller->layout();
        layout.root = desk::LayoutController::setSplitRatio(layout.root, path, ratio);
        // Assigning the layout publishes it and schedules the save one interval later.
        controller->setLayout(std::move(layout));
    });
}

}  // namespace app
