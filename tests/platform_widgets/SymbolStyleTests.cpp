#include "platform/SymbolStyle.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace {

// The colour of an icon's most opaque pixel, drawn at 16 × 16 (a thin symbol has few whole ones).
QColor inkOf(const QIcon& icon) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, image.rect());
    painter.end();
    QColor ink(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.alpha() > ink.alpha()) ink = c;
    ink.setAlpha(255);
    return ink;
}

}  // namespace

// The tool bar's extension button draws the interface symbol in the widget's text colour; every
// other picture is the wrapped style's.
TEST(SymbolStyleTest, ExtensionButtonsGetTheSymbolAndTheRestIsTheStylesOwn) {
    platform::SymbolStyle style;
    QWidget widget;
    QPalette palette = widget.palette();
    palette.setColor(QPalette::ButtonText, QColor(200, 30, 40));
    widget.setPalette(palette);
    for (const auto pixmap :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon icon = style.standardIcon(pixmap, nullptr, &widget);
        ASSERT_FALSE(icon.isNull()) << pixmap;
        EXPECT_EQ(inkOf(icon), QColor(200, 30, 40)) << pixmap;
    }
    EXPECT_FALSE(style.standardIcon(QStyle::SP_DialogOkButton).isNull());  // the wrapped style's
}
