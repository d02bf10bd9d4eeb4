/*
 * Lays out tab chips in one row and decides how wide each may be when the room runs short.
 * setGeometry collects every item's preferred and minimum width, asks fairWidths to divide the
 * room left after the gaps, and places the items from left to right. A lone chip is handled apart,
 * since it may shrink below its minimum size. The layout owns its QLayoutItem objects, while the
 * widgets belong to the parent widget.
 */
#include "app/panes/TabStripLayout.h"

#include "app/panes/TabChip.h"

#include <QWidget>
#include <algorithm>
#include <numeric>

namespace app {

TabStripLayout::TabStripLayout(QWidget* parent) : QLayout(parent) {}

TabStripLayout::~TabStripLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void TabStripLayout::insertWidget(int index, QWidget* widget) {
    addChildWidget(widget);
    // Out-of-range indexes are clamped: -1 inserts at the front and a too large index appends.
    items_.insert(std::clamp<qsizetype>(index, 0, items_.size()), new QWidgetItem(widget));
    invalidate();
}

void TabStripLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* TabStripLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* TabStripLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

QSize TabStripLayout::sizeHint() const {
    int width = 0, height = 0;
    for (QLayoutItem* item : items_) {
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const int gaps = items_.isEmpty() ? 0 : spacing() * int(items_.size() - 1);
    const QMargins m = contentsMargins();
    return {width + gaps + m.left() + m.right(), height + m.top() + m.bottom()};
}

QSize TabStripLayout::minimumSize() const {
    int width = 0, height = 0;
    for (QLayoutItem* item : items_) {
        width += item->minimumSize().width();
        // Only the width gives way, so the height still comes from the preferred size.
        height = std::max(height, item->sizeHint().height());
    }
    const int gaps = items_.isEmpty() ? 0 : spacing() * int(items_.size() - 1);
    const QMargins m = contentsMargins();
    return {width + gaps + m.left() + m.right(), height + m.top() + m.bottom()};
}

int TabStripLayout::leastWidth() const {
    if (items_.size() == 1)
        if (auto* chip = qobject_cast<TabChip*>(items_.first()->widget()))
            return chip->narrowestWidth() + contentsMargins().left() + contentsMargins().right();
    return minimumSize().width();
}

int TabStripLayout::activeIndex() const {
    for (qsizetype i = 0; i < items_.size(); ++i)
        if (auto* chip = qobject_cast<TabChip*>(items_[i]->widget()); chip && chip->look().active)
            return int(i);
    return -1;
}

// Example: wholes 100, 200, 120, 60, floors 50, 60, 60, 40, active 0 and room 351. The floors take
// 210, leaving 141. The active chip takes 50 to become whole, leaving 91. A cap of 95 costs 35 +
// 35 + 20 = 90, and the last pixel goes to the second chip, which gives 100, 96, 95, 60.
QList<int> TabStripLayout::fairWidths(const QList<int>& wholes, const QList<int>& floors, int active,
                                      int room) {
    const qsizetype n = wholes.size();
    QList<int> widths(n);
    QList<int> least(n);
    // A missing floor counts as the whole width, and a floor above the whole is lowered to it, so
    // no chip has a negative amount to grow by.
    for (qsizetype i = 0; i < n; ++i) least[i] = std::min(floors.value(i, wholes[i]), wholes[i]);
    const long long sumWhole = std::accumulate(wholes.begin(), wholes.end(), 0LL);
    const long long sumLeast = std::accumulate(least.begin(), least.end(), 0LL);
    if (sumWhole <= room) return wholes;
    // With no chips both sums are 0, so one of these two tests returns for any room and
    // max_element below never sees an empty list.
    if (sumLeast >= room) return least;

    long long budget = room - sumLeast;
    widths = least;
    if (active >= 0 && active < n) {
        const long long grow = std::min<long long>(wholes[active] - least[active], budget);
        widths[active] += int(grow);
        budget -= grow;
    }
    // One cap for the others: each shows min(whole, max(least, cap)); the largest cap that fits.
    const auto total = [&](int cap) {
        long long sum = 0;
        for (qsizetype i = 0; i < n; ++i)
            if (i != active) sum += std::min(wholes[i], std::max(least[i], cap)) - least[i];
        return sum;
    };
    // total never falls as the cap rises, and a cap of 0 costs nothing, so a binary search from 0
    // finds the largest cap that fits. mid is rounded up because with lo 94 and hi 95 a mid of 94
    // would repeat forever.
    int lo = 0, hi = *std::max_element(wholes.begin(), wholes.end());
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (total(mid) <= budget)
            lo = mid;
        else
            hi = mid - 1;
    }
    // The next cap step would overrun the budget, so fewer pixels are left than there are cut
    // chips. One pass hands them all out and the widths add up to exactly room.
    long long left = budget - total(lo);
    for (qsizetype i = 0; i < n; ++i) {
        if (i == active) continue;
        widths[i] = std::min(wholes[i], std::max(least[i], lo));
    }
    // The pixels a whole cap step could not share go one each to the chips still cut.
    for (qsizetype i = 0; i < n && left > 0; ++i)
        if (i != active && widths[i] < wholes[i]) {
            ++widths[i];
            --left;
        }
    return widths;
}

void TabStripLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    QList<int> wholes, floors;
    for (QLayoutItem* item : items_) {
        wholes.append(item->sizeHint().width());
        floors.append(item->minimumSize().width());
    }
    const int gaps = items_.isEmpty() ? 0 : spacing() * int(items_.size() - 1);
    QList<int> widths = fairWidths(wholes, floors, activeIndex(), area.width() - gaps);
    // fairWidths would stop at the readable minimum, but a lone chip goes on shrinking to its
    // narrowest width. The inner min keeps the lower bound from passing the upper one, which
    // std::clamp requires.
    if (items_.size() == 1)
        widths[0] = std::clamp(area.width(), std::min(leastWidth(), wholes[0]), wholes[0]);
    int x = area.left();
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const int height = std::min(area.height(), items_[i]->sizeHint().height());
        const int y = area.top() + (area.height() - height) / 2;
        items_[i]->setGeometry(QRect(x, y, widths[i], height));
        x += widths[i] + spacing();
    }
}

}  // namespace app
