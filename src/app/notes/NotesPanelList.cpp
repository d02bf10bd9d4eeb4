/*
 * Stacks the list's items from top to bottom and draws them without a widget for each. A new list,
 * a new width or a new font leads to relayout(), which measures each item and stores its top in
 * tops_. Painting, hit testing and itemRect() then read that one table, so what is drawn and what
 * is clicked agree. The table must match items_, so a change of items is followed by a layout
 * before anything else reads it. A click on a row ends in onPick with that row's note.
 */
#include "app/notes/NotesPanelList.h"

#include "app/notes/NotesPanelListAccessible.h"
#include "app/notes/VaultViewStyle.h"

#include <QAccessible>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace app {

namespace {
// The list's margins and gaps, and each kind's own.
constexpr int sideMargin = 4, bottomMargin = 8, itemGap = 1;
constexpr int rowMarginX = 8, rowMarginY = 4, titleGap = 2, detailGap = 6;
constexpr int headerTop = 10, headerBottom = 2;
constexpr int snippetBottom = 4;

int lineHeight(const QFont& font) { return QFontMetrics(font).height(); }
}  // namespace

NotesPanelList::NotesPanelList(QWidget* parent) : QWidget(parent) {
    setObjectName("notesPanelRows");
    // Without tracking, moves would arrive only while a button is held, and the cursor would not
    // change on hover.
    setMouseTracking(true);
    // Its rows are read out one by one, as the labels that drew them before were.
    NotesPanelListAccessible::install();
    // Also makes the first layout: tops_ then holds the single entry 0, which the searches can run
    // over while there are no items.
    refreshFonts();
}

void NotesPanelList::refreshFonts() {
    headerFont_ = vaultstyle::font(11, QFont::DemiBold);
    detailFont_ = vaultstyle::font(10);
    rangeFont_ = vaultstyle::font(10, QFont::DemiBold);
    snippetFont_ = vaultstyle::font(9.5);
    // The width has not changed but the heights may have, so the stored width is voided to get
    // past the early return in relayout().
    laidOutWidth_ = -1;
    relayout();
}

void NotesPanelList::setItems(QList<Item> items) {
    items_ = std::move(items);
    // Raised before the accessibility event below, so that a client answering the event already
    // finds its old children out of date.
    ++generation_;
    laidOutWidth_ = -1;
    relayout();
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

// The height must add up the same margins and gaps that paintEvent() steps through; a change to
// one needs the same change in the other. The gap between items is not part of it.
int NotesPanelList::itemHeight(const Item& item, int width) const {
    switch (item.kind) {
        case Item::Kind::header:
            return headerTop + lineHeight(headerFont_) + headerBottom;
        case Item::Kind::row: {
            const int detail = item.range.isEmpty()
                                   ? lineHeight(detailFont_)
                                   : std::max(lineHeight(rangeFont_), lineHeight(detailFont_));
            return rowMarginY + lineHeight(font()) + titleGap + detail + rowMarginY;
        }
        case Item::Kind::snippet: {
            // With a line spacing of 12 the limit is 29: a wrapped height of 12 gives 16, while
            // one of 36 would give 40 and is cut to 29. The rectangle's great height only keeps
            // the measuring from being bounded.
            const QFontMetrics metrics(snippetFont_);
            const int textWidth = std::max(1, width - 2 * rowMarginX);
            const int wrapped =
                metrics.boundingRect(QRect(0, 0, textWidth, 1 << 20), Qt::TextWordWrap, item.text).height();
            // Two lines at most.
            return std::min(wrapped + snippetBottom, metrics.lineSpacing() * 2 + 5);
        }
        case Item::Kind::empty:
            return rowMarginY + lineHeight(font()) + rowMarginY;
    }
    return 0;
}

void NotesPanelList::relayout() {
    const int width = std::max(1, this->width() - 2 * sideMargin);
    // Heights depend on the width alone once items and fonts are set. This also ends the resize
    // that a new minimum height can cause, since that changes only the height.
    if (width == laidOutWidth_) return;
    laidOutWidth_ = width;
    tops_.clear();
    tops_.reserve(items_.size() + 1);
    int y = 0;
    for (const Item& item : items_) {
        tops_.append(y);
        y += itemHeight(item, width) + itemGap;
    }
    // The last item has no gap after it. Two items of heights 20 and 30 give the tops 0 and 21 and
    // the end 51, so the minimum height becomes 59.
    tops_.append(items_.isEmpty() ? 0 : y - itemGap);
    const int height = tops_.last() + bottomMargin;
    if (minimumHeight() != height) setMinimumHeight(height);
    updateGeometry();
}

QRect NotesPanelList::itemRect(qsizetype index) const {
    // An index out of range gives an empty rectangle, which contains no point.
    if (index < 0 || index >= items_.size() || index + 1 >= tops_.size()) return {};
    // The next top includes the gap, which is taken off again except for the last item: with tops
    // 0, 21 and 51 the heights come out as 20 and 30.
    const int bottom = tops_[index + 1] - (index + 1 < items_.size() ? itemGap : 0);
    return QRect(sideMargin, tops_[index], std::max(1, width() - 2 * sideMargin), bottom - tops_[index]);
}

QSize NotesPanelList::sizeHint() const {
    return QSize(300, tops_.isEmpty() ? 0 : tops_.last() + bottomMargin);
}

qsizetype NotesPanelList::itemAt(const QPoint& point) const {
    if (tops_.size() < 2) return -1;
    // The last item whose top is at or above the point.
    const auto end = tops_.begin() + items_.size();
    // The search leaves out the closing entry, which is an end and not a top. With tops 0 and 21,
    // a y of 25 finds item 1; a y of 20 finds item 0, whose rectangle ends before it, so the gap
    // answers -1.
    const auto found = std::upper_bound(tops_.begin(), end, point.y());
    if (found == tops_.begin()) return -1;
    const qsizetype index = (found - tops_.begin()) - 1;
    return itemRect(index).contains(point) ? index : -1;
}

void NotesPanelList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void NotesPanelList::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Row titles and the empty line use the widget's own font, so their heights change with it.
    if (event->type() == QEvent::FontChange) {
        laidOutWidth_ = -1;
        relayout();
    }
}

void NotesPanelList::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect exposed = event->rect();
    const QColor text = palette().color(QPalette::WindowText);
    const QColor accent = vaultstyle::accent(this), secondary = vaultstyle::secondary(this),
                 tertiary = vaultstyle::tertiary(this);
    const auto end = tops_.begin() + items_.size();
    // Only the items that meet the exposed part.
    auto first = std::upper_bound(tops_.begin(), end, exposed.top());
    // The item before the first top below the exposed edge may still reach into the exposed part,
    // so painting starts there.
    qsizetype index = first == tops_.begin() ? 0 : (first - tops_.begin()) - 1;
    // One line of text in a font and colour, at the left of its box and centred in its height.
    const auto drawLine = [&painter](const QFont& font, const QColor& color, const QRect& box,
                                     const QString& line) {
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
    };
    for (; index < items_.size() && tops_[index] <= exposed.bottom(); ++index) {
        const Item& item = items_[index];
        const QRect box = itemRect(index);
        const int left = box.left() + rowMarginX;
        const int width = std::max(0, box.width() - 2 * rowMarginX);
        switch (item.kind) {
            case Item::Kind::header:
                drawLine(headerFont_, secondary,
                         QRect(left, box.top() + headerTop, width, lineHeight(headerFont_)), item.text);
                break;
            case Item::Kind::row: {
                int y = box.top() + rowMarginY;
                drawLine(font(), text, QRect(left, y, width, lineHeight(font())), item.text);
                y += lineHeight(font()) + titleGap;
                // QRect::bottom() is the last pixel inside, hence the 1. For a box of height 39 at
                // 0 with text heights 16 and 13, y is 22 and 39 - 4 - 22 leaves 13.
                const int detail = box.bottom() + 1 - rowMarginY - y;
                int x = left;
                // The range and the kind of reference as wide as they are, the path in what is left.
                const auto drawRun = [&](const QFont& font, const QColor& color, const QString& run) {
                    const int runWidth = QFontMetrics(font).horizontalAdvance(run);
                    drawLine(font, color, QRect(x, y, runWidth, detail), run);
                    x += runWidth + detailGap;
                };
                // Without a range the kind is not drawn either, and the path starts at the left
                // edge.
                if (!item.range.isEmpty()) {
                    drawRun(rangeFont_, accent, item.range);
                    drawRun(detailFont_, tertiary, item.refKind);
                }
                drawLine(detailFont_, tertiary, QRect(x, y, std::max(0, left + width - x), detail),
                         item.path);
                break;
            }
            case Item::Kind::snippet:
                painter.setFont(snippetFont_);
                painter.setPen(secondary);
                painter.drawText(QRect(left, box.top(), width, box.height() - snippetBottom),
                                 Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, item.text);
                break;
            case Item::Kind::empty:
                painter.setFont(font());
                painter.setPen(secondary);
                painter.drawText(QRect(left, box.top() + rowMarginY, width, lineHeight(font())),
                                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item.text);
                break;
        }
    }
}

void NotesPanelList::mouseMoveEvent(QMouseEvent* event) {
    const qsizetype index = itemAt(event->position().toPoint());
    const bool overRow = index >= 0 && items_[index].kind == Item::Kind::row;
    if (overRow)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void NotesPanelList::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const qsizetype index = itemAt(event->position().toPoint());
    // Headers, snippets and the empty line do not answer clicks, and onPick may be unset.
    if (index < 0 || items_[index].kind != Item::Kind::row || !onPick) return;
    // The pick may rebuild this list: it runs with a copy of the note.
    const VaultKit::NoteRow note = items_[index].note;
    onPick(note);
}

}  // namespace app
