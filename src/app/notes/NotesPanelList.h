#pragma once
#include "VaultKit/VaultIndex.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QWidget>

#include <functional>

namespace app {

// The notes panel's list, drawn by itself: section headers, one row per note reference (its title
// over a line of range, kind and path), search snippets and the empty-chapter line. A chapter that
// thousands of notes cite is as cheap to show as one: nothing is made per row, only what is exposed
// is painted, and a new list replaces the old in place.
class NotesPanelList : public QWidget {
    Q_OBJECT
public:
    struct Item {
        enum class Kind { header, row, snippet, empty };
        Kind kind = Kind::row;
        QString text;  // the header, snippet or empty line; a row's title
        QString range, refKind, path;
        VaultKit::NoteRow note;
    };

    explicit NotesPanelList(QWidget* parent = nullptr);

    void setItems(QList<Item> items);
    const QList<Item>& items() const { return items_; }
    // Counts the lists set: what assistive technology was told of an older list is stale.
    quint64 itemsGeneration() const { return generation_; }
    // Where the item at `index` is drawn, in this widget.
    QRect itemRect(qsizetype index) const;
    // The item drawn at `point`, or -1.
    qsizetype itemAt(const QPoint& point) const;
    // The rows' clicks: the note of the row clicked.
    std::function<void(const VaultKit::NoteRow&)> onPick;

    QSize sizeHint() const override;
    // The fonts follow the interface scale.
    void refreshFonts();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void relayout();
    int itemHeight(const Item& item, int width) const;

    QList<Item> items_;
    QList<int> tops_;  // each item's top; one more entry: the end of the last
    int laidOutWidth_ = -1;
    quint64 generation_ = 0;
    QFont headerFont_, detailFont_, rangeFont_, snippetFont_;
};

}  // namespace app
