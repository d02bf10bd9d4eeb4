#include "platform/SymbolIcon.h"

#include <gtest/gtest.h>
#include <QIcon>
#include <QImage>
#include <QPainter>

namespace {

// The icon as it was made before its looks were drawn on demand: all four drawn at once.
QIcon drawnAtOnce(const QString& name, double pointSize, const QColor& color) {
    QIcon icon;
    for (qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(platform::SymbolIcon::pixmap(name, pointSize, color,
                                                    platform::SymbolIcon::Weight::regular, ratio),
                       QIcon::Normal);
        QColor faded = color;
        faded.setAlphaF(color.alphaF() * 0.35);
        icon.addPixmap(platform::SymbolIcon::pixmap(name, pointSize, faded,
                                                    platform::SymbolIcon::Weight::regular, ratio),
                       QIcon::Disabled);
    }
    return icon;
}

QImage painted(const QIcon& icon, QSize size, qreal ratio, QIcon::Mode mode) {
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(QPoint(0, 0), size), Qt::AlignCenter, mode);
    return image;
}

}  // namespace

// Each look is drawn when first asked for; what a button gets must be what the icon holding all
// four looks gave, in every mode, at one and two device pixels a pixel, asked small or large.
TEST(SymbolIconTest, LooksDrawnOnDemandAreTheLooksDrawnAtOnce) {
    const QColor ink(40, 60, 200);
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
        for (const qreal ratio : {1.0, 2.0})
            for (const QSize size : {QSize(17, 17), QSize(12, 12), QSize(40, 24)}) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << ", ratio " << ratio << ", size "
                                                << size.width() << "x" << size.height());
                const QIcon lazy = platform::SymbolIcon::icon("chevron.left", 14, ink);
                const QIcon eager = drawnAtOnce("chevron.left", 14, ink);
                EXPECT_EQ(lazy.actualSize(size, mode), eager.actualSize(size, mode));
                EXPECT_EQ(lazy.pixmap(size, ratio, mode).toImage(),
                          eager.pixmap(size, ratio, mode).toImage());
                EXPECT_EQ(painted(lazy, size, ratio, mode), painted(eager, size, ratio, mode));
            }
}
