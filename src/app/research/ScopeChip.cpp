/*
 * Paints a two-state capsule button whose font weight, fill and text colour all follow one flag. A
 * click leaves that flag alone, so the owner has to call setOn, which asks for a new layout and a
 * repaint. sizeHint and paintEvent both take their font from labelFont, so the text measured is
 * the text drawn.
 */
#include "app/research/ScopeChip.h"

#include "DodozadAre/Fonts.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace app {
namespace {

constexpr double labelSize = 10.5;
constexpr double sidePadding = 9;
constexpr double verticalPadding = 3.5;
constexpr double onFill = 0.22;
constexpr double offFill = 0.06;

}  // namespace

ScopeChip::ScopeChip(const QString& label, bool isOn, double scale, QWidget* parent)
    : QAbstractButton(parent), on_(isOn), scale_(scale) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ScopeChip::setOn(bool on) {
    if (on_ == on) return;
    on_ = on;
    // The weight changes with the state and the label's width with it; a repaint alone would keep
    // the old size.
    updateGeometry();
    update();
}

QFont ScopeChip::labelFont() const {
    QFont font = QApplication::font();
    font.setPointSizeF(DodozadAre::Fonts::qtPointSize(labelSize * scale_));
    font.setWeight(on_ ? QFont::DemiBold : QFont::Normal);
    return font;
}

QColor ScopeChip::fillColor() const {
    QColor c = on_ ? palette().color(QPalette::Highlight) : palette().color(QPalette::WindowText);
    c.setAlphaF(on_ ? onFill : offFill);
    return c;
}

QColor ScopeChip::textColor() const {
    if (on_) return palette().color(QPalette::Highlight);
    return palette().color(QPalette::PlaceholderText);
}

QSize ScopeChip::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    // Rounded up so a fraction cannot cut the text: a label 40.3 wide gives 40.3 + 18 = 58.3,
    // hence 59.
    return {int(std::ceil(metrics.horizontalAdvance(text()) + 2 * sidePadding)),
            int(std::ceil(metrics.height() + 2 * verticalPadding))};
}

void ScopeChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side keeps the focus outline, 1 wide, inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    QColor fill = fillColor();
    // Halves the state's own alpha, 0.22 to 0.11 while on; the text below is set to 0.5 outright.
    if (!isEnabled()) fill.setAlphaF(fill.alphaF() * 0.5);
    painter.fillPath(capsule, fill);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        painter.drawPath(capsule);
    }
    painter.setFont(labelFont());
    QColor text = textColor();
    if (!isEnabled()) text.setAlphaF(0.5);
    painter.setPen(text);
    painter.drawText(rect(), Qt::AlignCenter, this->text());
}

}  // namespace app
