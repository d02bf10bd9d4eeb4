/*
 * Computes a wrapping row layout twice over with the same rule: once for the total size, once for
 * the frame of each item. Qt asks for heights through heightForWidth and later calls setGeometry,
 * which applies the frames. Both sides start from itemSizes, so the wrapping rule in sizeThatFits
 * and placements must change together or the reserved height will not match the rows drawn.
 */
#include "app/popovers/FlowLayout.h"

#include <QWidget>
#include <algorithm>

namespace app {

FlowLayout::FlowLayout(int spacing, QWidget* parent) : QLayout(parent), flowSpacing_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, so whatever was not taken out is deleted here.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

QSize FlowLayout::sizeThatFits(std::optional<int> width, const QList<QSize>& sizes, int spacing) {
    const int available = width.value_or(openWidth);
    int x = 0, y = 0, rowHeight = 0;
    for (const QSize& size : sizes) {
        // With width 100, spacing 5 and items 40, 40 and 30 wide, x goes 0, 45, 90; 90 + 30 passes
        // 100, so the third item starts a new row. An exact fit stays on the row.
        if (x > 0 && x + size.width() > available) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        x += size.width() + spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    // The width is the one offered, not the one used; without items the height is 0.
    return {available, y + rowHeight};
}

QList<QRect> FlowLayout::placements(const QRect& bounds, const QList<QSize>& sizes, int spacing) {
    QList<QRect> frames;
    frames.reserve(sizes.size());
    // The right edge as an exclusive coordinate: QRect::right() is one short of it.
    const int right = bounds.x() + bounds.width();
    int x = bounds.x(), y = bounds.y(), rowHeight = 0;
    for (const QSize& size : sizes) {
        if (x + size.width() > right && x > bounds.x()) {
            x = bounds.x();
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        frames.append(QRect(QPoint(x, y), size));
        x += size.width() + spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return frames;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

// The caller becomes the owner of the item returned.
QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QList<QSize> FlowLayout::itemSizes() const {
    QList<QSize> sizes;
    sizes.reserve(items_.size());
    // An empty item, such as a hidden widget, keeps a zero-sized entry so that indices still match
    // items_; it still adds one spacing to its row.
    for (QLayoutItem* item : items_) sizes.append(item->isEmpty() ? QSize(0, 0) : item->sizeHint());
    return sizes;
}

int FlowLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    return sizeThatFits(width - m.left() - m.right(), itemSizes(), flowSpacing_).height() + m.top() +
           m.bottom();
}

QSize FlowLayout::sizeHint() const {
    const QMargins m = contentsMargins();
    return sizeThatFits(std::nullopt, itemSizes(), flowSpacing_).grownBy(m);
}

QSize FlowLayout::minimumSize() const {
    // As narrow as the widest item; the height follows the width through heightForWidth.
    QSize minimum(0, 0);
    for (const QSize& size : itemSizes()) minimum = minimum.expandedTo(size);
    return minimum.grownBy(contentsMargins());
}

void FlowLayout::setGeometry(const QRect& rect) {
    // The base class stores the rectangle that contentsRect reads on the next line, so this call
    // comes first.
    QLayout::setGeometry(rect);
    const QList<QRect> frames = placements(contentsRect(), itemSizes(), flowSpacing_);
    for (int i = 0; i < items_.size(); ++i) items_.at(i)->setGeometry(frames.at(i));
}

}  // namespace app
