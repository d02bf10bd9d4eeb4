#include "app/reference/WrappedRowDelegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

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
    return QSize(column, oneLine + int(std::ceil((lines - 1) * spacing)) + (lines > 1 ? wrappedRowGap : 0));
}

void WrappedRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const QVariantList marks = index.data(emphasisRole).toList();
    if (marks.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString text = opt.text;
    const int maxLines = std::max(index.data(maxLinesRole).toInt(), 1);
    // The style draws the row's background, selection and focus; the text is drawn here, laid out as
    // the style would lay it (its margins, wrapped, vertically centred, the last line elided).
    opt.text.clear();
    const QWidget* widget = opt.widget ? opt.widget : view_;
    const QStyle* style = widget->style() ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect box =
        style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(margin, 0, -margin, 0);

    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                            : QPalette::Inactive;
    const QColor ink = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    QTextCharFormat emphasis;
    emphasis.setFontWeight(QFont::Bold);
    // On a selected row the accent is the fill: the match stays bold in the selection's text colour.
    if (!selected) emphasis.setForeground(opt.palette.color(group, QPalette::Highlight));

    const QFontMetricsF metrics(opt.font);
    const qreal spacing = metrics.lineSpacing();
    const qreal ellipsis = metrics.horizontalAdvance(QStringLiteral("…"));
    // Each paragraph ("\n" starts one) is a layout of its own; lines are placed one under another.
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    std::optional<QPointF> ellipsisAt;
    int lines = 0;
    const QStringList paragraphs = text.split(u'\n');
    qsizetype offset = 0;
    for (qsizetype p = 0; p < paragraphs.size() && lines < maxLines; ++p) {
        const QString& paragraph = paragraphs[p];
        QList<QTextLayout::FormatRange> formats;
        for (const QVariant& mark : marks) {
            const QPoint span = mark.toPoint();
            const qsizetype start = std::max<qsizetype>(span.x(), offset);
            const qsizetype end = std::min<qsizetype>(span.x() + span.y(), offset + paragraph.size());
            if (end > start) formats.append({int(start - offset), int(end - start), emphasis});
        }
        auto& layout = layouts.emplace_back(std::make_unique<QTextLayout>(paragraph, opt.font));
        layout->setFormats(formats);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(box.width());
            line.setPosition(QPointF(0, lines * spacing));
            ++lines;
            const bool more =
                line.textStart() + line.textLength() < paragraph.size() || p + 1 < paragraphs.size();
            if (lines == maxLines) {
                if (more) {
                    // The last line kept is laid again narrower, so that the ellipsis fits after it.
                    line.setLineWidth(std::max<qreal>(box.width() - ellipsis, 1));
                    ellipsisAt = QPointF(line.naturalTextWidth(), line.y() + line.ascent());
                }
                break;
            }
        }
        layout->endLayout();
        offset += paragraph.size() + 1;
    }

    const QPointF origin(box.left(), box.top() + std::max<qreal>(0, (box.height() - spacing * lines) / 2));
    painter->save();
    painter->setClipRect(box.adjusted(-margin, 0, margin, 0));
    painter->setPen(ink);
    for (const auto& layout : layouts) layout->draw(painter, origin);
    if (ellipsisAt) {
        painter->setFont(opt.font);
        painter->drawText(origin + *ellipsisAt, QStringLiteral("…"));
    }
    painter->restore();
}

}  // namespace app
