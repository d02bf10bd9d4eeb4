#pragma once
#include <QProxyStyle>

namespace platform {

// The application's style with the interface symbols in place of the style's own pictures for the
// toolbar and menu bar extension buttons. Every tool bar and menu bar makes that button when it is
// built, and the style's picture is a PNG from the icon theme: asking for it reads the theme's index
// files and loads every image-format plugin before the window's first frame. The symbol draws from
// the SVGs compiled in, in the palette's text colour.
class SymbolStyle : public QProxyStyle {
public:
    // Wraps the style the application would use (the one QApplication makes by default).
    SymbolStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace platform
