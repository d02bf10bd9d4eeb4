#pragma once
#include <QStyledItemDelegate>

class QTreeView;

namespace app {

// Rows of a one-column tree that wrap their text to at most the number of lines kept under
// `maxLinesRole` (one line, elided, without it), the last line elided. The rows are measured at the
// column's width and measured again when it changes. Spans of a row's text listed under
// `emphasisRole` (a list of QPoint(start, length) into the item text) are drawn bold in the accent.
class WrappedRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int maxLinesRole = Qt::UserRole + 40;
    static constexpr int emphasisRole = Qt::UserRole + 41;
    // Extra height of a row whose text wraps, shared above and below it, so that a list of wrapped
    // rows does not read as one block of text.
    static constexpr int wrappedRowGap = 6;

    explicit WrappedRowDelegate(QTreeView* view);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Lines `text` takes at `width` in `font`, each "\n" starting a new one, at most `maxLines`.
    static int lineCount(const QString& text, const QFont& font, qreal width, int maxLines);

private:
    QTreeView* view_;
};

}  // namespace app
