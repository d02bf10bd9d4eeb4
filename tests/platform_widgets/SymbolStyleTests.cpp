#include "platform/SymbolStyle.h"

#include "platform/DarkPalette.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <cstdlib>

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

// A menu in the dark appearance shows its edge against the dark window; in the light one the
// style's own edge stays.
TEST(SymbolStyleTest, MenuEdgeShowsAgainstADarkWindow) {
    const struct {
        const char* name;
        QPalette palette;
        bool dark;
    } cases[] = {{"dark", platform::darkPalette(), true}, {"light", QPalette(QColor("#f4f1ec")), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::SymbolStyle style;
        QMenu menu;
        menu.setStyle(&style);
        menu.setPalette(c.palette);
        menu.addAction("Close Tab");
        menu.addAction("Split Right");
        menu.popup(QPoint(40, 40));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        const QImage image = menu.grab().toImage();
        const QColor window = c.palette.color(QPalette::Window);
        const auto contrast = [&](const QColor& px) {
            return std::abs(px.red() - window.red()) + std::abs(px.green() - window.green()) +
                   std::abs(px.blue() - window.blue());
        };
        // Every side's outermost pixels, half-way along.
        const int w = image.width(), h = image.height();
        const QColor sides[] = {image.pixelColor(0, h / 2), image.pixelColor(w - 1, h / 2),
                                image.pixelColor(w / 2, 0), image.pixelColor(w / 2, h - 1)};
        for (const QColor& px : sides) {
            if (c.dark) {
                EXPECT_GE(contrast(px), 120) << qPrintable(px.name()) << " on " << qPrintable(window.name());
                EXPECT_EQ(px, platform::SymbolStyle::menuEdge(c.palette));
            } else {
                EXPECT_FALSE(platform::SymbolStyle::menuEdge(c.palette).isValid());
                EXPECT_GE(contrast(px), 30) << "the light style's own edge";
            }
        }
        menu.close();
    }
}
