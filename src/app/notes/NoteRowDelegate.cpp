/*
 * Lays out and paints one row of a note list, and tells the view how tall that row is. layout()
 * turns the model's roles into finished texts, fonts and rectangles, and paint() draws that result
 * without measuring again. sizeHint() adds up the same margins and line heights on its own, so a
 * change to the vertical steps in one must be made in the other. Both take their fonts from the
 * pair that refreshFonts() stores.
 */
#include "app/notes/NoteRowDelegate.h"

#include "app/notes/VaultViewStyle.h"
#include "desk/NoteListModel.h"
#include "desk/RelativeDate.h"

#include <QPainter>
#include <QWidget>

namespace app {

namespace {
// The widest line the row can hold: the list's viewport when the option does not say.
int rowWidth(const QStyleOptionViewItem& option) {
    if (option.rect.width() > 0) return option.rect.width();
    if (const auto* view = qobject_cast<const QWidget*>(option.widget)) return view->width();
    return 300;
}
}  // namespace

NoteRowDelegate::NoteRowDelegate(QObject* parent) : QStyledItemDelegate(parent) { refreshFonts(); }

void NoteRowDelegate::refreshFonts() {
    titleFont_ = vaultstyle::font(12);
    smallFont_ = vaultstyle::font(9.5);
}

int NoteRowDelegate::snippetHeight(const QString& snippet, int width) const {
    const QFontMetrics metrics(smallFont_);
    // The box is 1 << 20 high so that only the width limits the wrapping, and a width of zero or
    // less is measured as one pixel.
    const int wrapped =
        metrics.boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Qt::TextWordWrap, snippet).height();
    // Two lines at most.
    return std::min(wrapped, metrics.lineSpacing() * 2 + 1);
}

NoteRowDelegate::Layout NoteRowDelegate::layout(const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const {
    Layout look;
    const QRect row(option.rect.left(), option.rect.top(), rowWidth(option), option.rect.height());
    // For a row 300 wide at x 0 the box starts at 8 and is 284 wide, while the texts start at 14
    // and get 272. It leaves one pixel above and three below, of which two are rowGap.
    look.fill =
        QRect(row.left() + 6 + 2, row.top() + 1, row.width() - 2 * (6 + 2), row.height() - rowGap - 2);
    const int left = row.left() + marginX;
    const int width = std::max(1, row.width() - 2 * marginX);
    int y = row.top() + marginY;

    look.selected = index.data(desk::NoteListModel::SelectedRole).toBool();
    look.title = index.data(Qt::DisplayRole).toString();
    look.titleFont = titleFont_;
    // The weight is set before measuring because semibold text is wider and would otherwise be
    // elided too late.
    look.titleFont.setWeight(look.selected ? QFont::DemiBold : QFont::Normal);
    const QFontMetrics titleMetrics(look.titleFont);
    look.title = titleMetrics.elidedText(look.title, Qt::ElideRight, width);
    look.titleRect = QRect(left, y, width, titleMetrics.height());
    y += look.titleRect.height() + lineGap;

    look.smallFont = smallFont_;
    const QFontMetrics small(smallFont_);
    look.snippet = index.data(desk::NoteListModel::SnippetRole).toString();
    if (!look.snippet.isEmpty()) {
        look.snippetRect = QRect(left, y, width, snippetHeight(look.snippet, width));
        y += look.snippetRect.height() + lineGap;
    }
    int pathLeft = left;
    if (showsDate_) {
        const double mtime = index.data(desk::NoteListModel::MTimeRole).toDouble();
        // The model gives seconds and Qt wants milliseconds: 1.5 becomes 1500.
        const auto moment = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(mtime * 1000.0));
        look.date = desk::relativeDate(moment, now_.value_or(QDateTime::currentDateTime()));
        look.dateRect = QRect(left, y, small.horizontalAdvance(look.date), small.height());
        // right() is the last pixel inside the rectangle, hence the + 1. A date 40 wide at 14 has
        // right() 53, so the path starts at 62.
        pathLeft = look.dateRect.right() + 1 + dateGap;
    }
    const int pathWidth = std::max(0, left + width - pathLeft);
    look.path =
        small.elidedText(index.data(desk::NoteListModel::RelPathRole).toString(), Qt::ElideMiddle, pathWidth);
    look.pathRect = QRect(pathLeft, y, pathWidth, small.height());
    return look;
}

QSize NoteRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Measured semibold whether or not the row is selected, so that selecting it does not change
    // the height.
    QFont title = titleFont_;
    title.setWeight(QFont::DemiBold);
    int height = marginY + QFontMetrics(title).height() + lineGap;
    const QString snippet = index.data(desk::NoteListModel::SnippetRole).toString();
    if (!snippet.isEmpty()) height += snippetHeight(snippet, rowWidth(option) - 2 * marginX) + lineGap;
    // Date and path share one line, so the small font is counted once, dates shown or not.
    height += QFontMetrics(smallFont_).height() + marginY + rowGap;
    return {rowWidth(option), height};
}

void NoteRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const Layout look = layout(option, index);
    const auto* widget = option.widget;
    painter->save();
    const bool hovered = option.state & QStyle::State_MouseOver;
    // A list without the keyboard focus does not mark its current row.
    const bool current = (option.state & QStyle::State_HasFocus) && widget && widget->hasFocus();
    if (look.selected || hovered || current) {
        painter->setRenderHint(QPainter::Antialiasing);
        QColor fill = vaultstyle::accent(widget);
        fill.setAlphaF(look.selected ? 0.14 : 0.06);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(QRectF(look.fill), 6, 6);
    }
    const QColor text = option.palette.color(QPalette::WindowText);
    painter->setFont(look.titleFont);
    painter->setPen(text);
    painter->drawText(look.titleRect, Qt::AlignLeft | Qt::AlignVCenter, look.title);
    painter->setFont(look.smallFont);
    if (!look.snippet.isEmpty()) {
        painter->setPen(vaultstyle::secondary(widget));
        // snippetHeight() allows two lines at most, so the clip hides further wrapped ones; the
        // inner restore lifts it before the date and path are drawn.
        painter->save();
        painter->setClipRect(look.snippetRect);
        painter->drawText(look.snippetRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, look.snippet);
        painter->restore();
    }
    if (!look.date.isEmpty()) {
        painter->setPen(vaultstyle::accent(widget));
        painter->drawText(look.dateRect, Qt::AlignLeft | Qt::AlignVCenter, look.date);
    }
    painter->setPen(vaultstyle::tertiary(widget));
    painter->drawText(look.pathRect, Qt::AlignLeft | Qt::AlignVCenter, look.path);
    painter->restore();
}

}  // namespace app
