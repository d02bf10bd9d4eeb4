#include "app/panes/reference/WrappedRowDelegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QTextLayout>
#include <QTreeView>
#include <algorithm>
#include <cmath>

namespace app {

WrappedRowDelegate::WrappedRowDelegate(QTreeView* view) : QStyledItemDelegate(view), view_(view) {
    view->setWordWrap(true);
    // A tree keeps the row heights it measured: a new column width must measure them again.
    connect(view->header(), &QHeaderView::sectionResized, view, [view] { view->doItemsLayout(); });
}

int WrappedRowDelegate::lineCount(const QString& text, const QFont& font, qreal width, int maxLines) {
    int lines = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid() && lines < maxLines;
             line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
        if (lines >= maxLines) break;
    }
    return std::max(lines, 1);
}

QSize WrappedRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int maxLines = index.data(maxLinesRole).toInt();
    if (maxLines <= 1) return QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QStyle* style = view_->style() ? view_->style() : QApplication::style();
    // The style's text margin on either side of a view item's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1;
    const int column = view_->columnWidth(index.column());
    const int lines = lineCount(opt.text, opt.font, std::max(column - 2 * margin, 40), maxLines);
    // The style's padding around one line of text, then the further lines; the row fills its column.
    QStyleOptionViewItem single(opt);
    single.text = QStringLiteral("X");
    single.features &= ~QStyleOptionViewItem::WrapText;
    const int oneLine = style->sizeFromContents(QStyle::CT_ItemViewItem, &single, QSize(), view_).height();
    const qreal spacing = QFontMetricsF(opt.font).lineSpacing();
    return QSize(column, oneLine + int(std::ceil((lines - 1) * spacing)));
}

}  // namespace app
