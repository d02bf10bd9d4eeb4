/*
 * Overrides two hooks of the wrapped style and lets it handle the rest. standardIcon swaps in a
 * symbol for two extension buttons, while drawPrimitive lets the wrapped style paint first and
 * then outlines menus in the colour menuEdge works out.
 */
#include "platform/SymbolStyle.h"

#include "platform/SymbolIcon.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStyleOption>
#include <QWidget>

namespace platform {

SymbolStyle::SymbolStyle() = default;

QIcon SymbolStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                const QWidget* widget) const {
    const char* symbol = nullptr;
    if (standardIcon == SP_ToolBarHorizontalExtensionButton)
        symbol = "chevron.right";
    else if (standardIcon == SP_ToolBarVerticalExtensionButton)
        symbol = "chevron.down";
    // A null symbol means the picture is not replaced.
    if (!symbol) return QProxyStyle::standardIcon(standardIcon, option, widget);
    const QPalette palette = widget ? widget->palette() : QApplication::palette();
    return SymbolIcon::icon(QString::fromLatin1(symbol), 10, palette.color(QPalette::ButtonText));
}

void SymbolStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // The palette and rectangle come from the option, so without one no edge can be drawn.
    if ((element != PE_FrameMenu && element != PE_PanelMenu) || !option) return;
    const QColor edge = menuEdge(option->palette);
    if (!edge.isValid()) return;
    painter->save();
    painter->setPen(edge);
    painter->setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than the rectangle's width and height; shrunk to
    // 99, a 100-pixel menu gets its right edge on its last column.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

QColor SymbolStyle::menuEdge(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Window);
    // The invalid colour tells drawPrimitive to add nothing.
    if (window.lightness() >= 128) return {};  // the light appearance keeps the style's own edge
    const QColor text = palette.color(QPalette::WindowText);
    // Integer arithmetic per channel: 30 towards 240 gives 30 + 210 / 3 = 100.
    const auto mix = [](int a, int b) { return a + (b - a) / 3; };
    return QColor(mix(window.red(), text.red()), mix(window.green(), text.green()),
                  mix(window.blue(), text.blue()));
}

}  // namespace platform
