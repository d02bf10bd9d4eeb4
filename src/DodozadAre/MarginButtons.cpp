#include "DodozadAre/MarginButtons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

namespace DodozadAre {

TopicTagButton::TopicTagButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void TopicTagButton::setStyle(const QFont& font, const QColor& color, Qt::Alignment alignment, bool wraps) {
    setFont(font);
    color_ = color;
    alignment_ = alignment;
    wraps_ = wraps;
    update();
}

void TopicTagButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(isDown() ? color_.darker(130) : color_);
    const QRectF area = rect();
    if (wraps_) {
        QTextOption option(alignment_ | Qt::AlignTop);
        option.setWrapMode(QTextOption::WordWrap);
        painter.drawText(area, text(), option);
    } else {
        const QString shown = QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, area.width());
        painter.drawText(area, int(alignment_ | Qt::AlignTop), shown);
    }
}

NoteDotButton::NoteDotButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void NoteDotButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(color_);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace DodozadAre
