#pragma once
#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>
#include <optional>

namespace app {

// Places its items left to right at their ideal sizes and wraps them onto further rows: a new row
// begins only when the next item would cross the right edge and the row already holds something,
// so an item wider than the flow sits alone on its row. Items of a row are aligned at their tops.
// The flow is as wide as it is offered (320 when nothing is offered) and as tall as its rows.
class FlowLayout : public QLayout {
    Q_OBJECT
public:
    explicit FlowLayout(int spacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    static constexpr int openWidth = 320;

    // The size of a flow of items with these ideal sizes; no width means the width is left open.
    static QSize sizeThatFits(std::optional<int> width, const QList<QSize>& sizes, int spacing);
    // The frame of each item inside `bounds`.
    static QList<QRect> placements(const QRect& bounds, const QList<QSize>& sizes, int spacing);

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QSize> itemSizes() const;
    int flowSpacing_;
    QList<QLayoutItem*> items_;
};

}  // namespace app
