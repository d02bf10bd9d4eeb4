#include "platform/SymbolStyle.h"

#include "platform/SymbolIcon.h"

#include <QApplication>
#include <QPalette>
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
    if (!symbol) return QProxyStyle::standardIcon(standardIcon, option, widget);
    const QPalette palette = widget ? widget->palette() : QApplication::palette();
    return SymbolIcon::icon(QString::fromLatin1(symbol), 10, palette.color(QPalette::ButtonText));
}

}  // namespace platform
