/*
 * Draws a toolbar menu button as one centred row of symbol, title and chevron, and reports the
 * size that row needs. The title and the active flag come in through setLabel(), the sizes through
 * the constructor and setScale(). sizeHint() and paintEvent() add up the same widths, so a change
 * to one has to be made in the other.
 */
#include "app/atlas/MapMenuButton.h"

#include "app/popovers/UIFont.h"
#include "platform/SymbolIcon.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionToolButton>

namespace app {

MapMenuButton::MapMenuButton(const QString& symbol, double symbolSize, double scale, QWidget* parent)
    : QToolButton(parent),
      symbol_(symbol),
      baseSymbolSize_(symbolSize),
      symbolSize_(symbolSize * scale),
      chevronSize_(8 * scale) {
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFont(uiFont(12 * scale, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
}

void MapMenuButton::setScale(double scale) {
    // Always worked out from the unscaled size; multiplying the current one would add up over
    // repeated changes.
    symbolSize_ = baseSymbolSize_ * scale;
    chevronSize_ = 8 * scale;
    setFont(uiFont(12 * scale, QFont::Medium));
    // The symbol and the chevron grow apart from the font, so the layout has to be told here and
    // not only through the font change.
    updateGeometry();
    update();
}

void MapMenuButton::setLabel(const QString& title, bool active) {
    // Called at every evaluation of the tab, so an unchanged label must cost no layout or repaint.
    if (title == text() && active == active_) return;
    active_ = active;
    setText(title);
    updateGeometry();
    update();
}

QColor MapMenuButton::tint() const {
    return active_ ? palette().color(QPalette::Highlight) : palette().color(QPalette::PlaceholderText);
}

QSize MapMenuButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // With a symbol of 12, a title of 40 and a chevron of 10 this is 12 + 3 + 40 + 3 + 10 + 8 =
    // 76. paintEvent() then centres a content of 68 and starts at 4, the padding.
    const int width = platform::SymbolIcon::sideFor(symbolSize_) + spacing +
                      metrics.horizontalAdvance(text()) + spacing +
                      platform::SymbolIcon::sideFor(chevronSize_) + 2 * padding;
    const int height = std::max({metrics.height(), platform::SymbolIcon::sideFor(symbolSize_),
                                 platform::SymbolIcon::sideFor(chevronSize_)}) +
                       2 * padding;
    return {width, height};
}

void MapMenuButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The hover and pressed backing of a borderless button.
    if (isDown() || underMouse()) {
        QColor backing = palette().color(QPalette::WindowText);
        backing.setAlphaF(isDown() ? 0.12 : 0.06);
        painter.setPen(Qt::NoPen);
        painter.setBrush(backing);
        // Pulled in by half a pixel on each side so that the smoothed edge stays inside the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    }
    const QColor colour = isEnabled() ? tint() : palette().color(QPalette::Disabled, QPalette::WindowText);
    const QFontMetrics metrics(font());
    const int symbolSide = platform::SymbolIcon::sideFor(symbolSize_);
    const int chevronSide = platform::SymbolIcon::sideFor(chevronSize_);
    const int textWidth = metrics.horizontalAdvance(text());
    const int contentWidth = symbolSide + spacing + textWidth + spacing + chevronSide;
    // Can be negative when the button is narrower than its content; the row then runs over both
    // edges evenly.
    double x = (width() - contentWidth) / 2.0;
    const double mid = height() / 2.0;
    platform::SymbolIcon::paint(painter, QRectF(x, mid - symbolSide / 2.0, symbolSide, symbolSide), symbol_,
                                colour);
    x += symbolSide + spacing;
    painter.setPen(colour);
    painter.setFont(font());
    painter.drawText(QRectF(x, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    x += textWidth + spacing;
    platform::SymbolIcon::paint(painter, QRectF(x, mid - chevronSide / 2.0, chevronSide, chevronSide),
                                QStringLiteral("chevron.down"), colour);
}

void MapMenuButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    // The title's width depends on the font, so a font set from outside also has to renew the size
    // hint.
    if (event->type() == QEvent::FontChange) updateGeometry();
}

}  // namespace app
