#pragma once
#include <QProxyStyle>

namespace platform {

// The application's style with the interface symbols in place of the style's own pictures for the
// toolbar and menu bar extension buttons. Every tool bar and menu bar makes that button when it is
// built, and the style's picture is a PNG from the icon theme: asking for it reads the theme's index
// files and loads every image-format plugin before the window's first frame. The symbol draws from
// the SVGs compiled in, in the palette's text colour.
//
// Menus (and the popups drawn as menus) get a visible edge in the dark appearance: the wrapped
// style outlines them in a shade darker than the window, which vanishes against a dark window.
class SymbolStyle : public QProxyStyle {
public:
    // Wraps the style the application would use (the one QApplication makes by default).
    SymbolStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

    // The edge of a menu drawn on `palette`: in the dark appearance, a third of the way from the
    // window's colour to its text's.
    static QColor menuEdge(const QPalette& palette);
};

}  // namespace platform
