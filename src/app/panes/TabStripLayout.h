#pragma once
#include <QLayout>
#include <QList>

namespace app {

// The row of a pane's tab chips. Too narrow for every whole title, it shares the room fairly: the
// active chip keeps its whole title, and the others give way evenly, the longest titles first, each
// down to its readable least width (TabChip::minimumSizeHint). Narrower still, the chips keep those
// widths and the strip scrolls.
class TabStripLayout : public QLayout {
public:
    explicit TabStripLayout(QWidget* parent = nullptr);
    ~TabStripLayout() override;

    void insertWidget(int index, QWidget* widget);
    // The least width the row can be given: its readable widths, or for a lone chip its narrowest
    // (one chip is never scrolled: it gives way instead).
    int leastWidth() const;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override;

    // Widths for chips whose whole and least widths are given, in `room` (spacing excluded): every
    // whole width when they fit, every least width when not even those fit, else the chip at
    // `active` whole (when it can be) and the rest cut to one common cap, never below their least.
    static QList<int> fairWidths(const QList<int>& wholes, const QList<int>& floors, int active, int room);

private:
    int activeIndex() const;
    QList<QLayoutItem*> items_;
};

}  // namespace app
