#pragma once
#include "desk/ResearchRowSpec.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;

namespace app {

// One research hit: caption, optional title and up to three lines of passage with the query's
// words in bold, and beside it the caller's cite button, faint until the pointer is over the row.
// The texts are painted, never read as markup: corpus text is always plain text.
class ResearchRow : public QWidget {
public:
    // `cite` (may be null) is reparented into the row; without one, a spec's `cite` gives the row a
    // compact cite menu headed by the caption. `scale` is the interface text factor.
    ResearchRow(desk::ResearchRowSpec spec, double scale, QWidget* cite = nullptr, QWidget* parent = nullptr);

    void setHovering(bool hovering);
    bool hovering() const { return hovering_; }
    double citeOpacity() const;

    QFont captionFont() const;
    QFont titleFont() const;
    QFont passageFont() const;
    QColor passageColor() const;
    bool showsPassage() const;
    // The rectangle that takes clicks: the whole text column, not only its glyphs.
    QRect contentRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int maxPassageLines = 3;
    int textWidth(int rowWidth) const;
    int passageHeight(int width) const;
    void placeCite();

    desk::ResearchRowSpec spec_;
    double scale_ = 1.0;
    bool hovering_ = false;
    QPointer<QWidget> cite_;
    QGraphicsOpacityEffect* citeEffect_ = nullptr;
};

}  // namespace app
