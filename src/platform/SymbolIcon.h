#pragma once
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QPainter;
class QRectF;

namespace platform {

// The interface's symbols by their designed names ("book", "chevron.backward", "plus.circle.fill"),
// drawn from the SVGs bundled with the application in any colour, size and stroke weight. The
// drawings are line art on a 24-unit grid; a symbol of point size s is drawn s × 1.2 pixels square
// (device-independent), so it sits on a line of text of that size like a glyph would.
class SymbolIcon {
public:
    enum class Weight { regular, medium, semibold, bold };

    // Whether a drawing exists for the name.
    static bool exists(const QString& name);
    static QStringList names();
    // The square side in device-independent pixels for a point size.
    static int sideFor(double pointSize);

    // The symbol drawn at a point size; an unknown name gives a transparent pixmap of that size.
    static QPixmap pixmap(const QString& name, double pointSize, const QColor& color,
                          Weight weight = Weight::regular, qreal devicePixelRatio = 1.0);
    // An icon with its normal and disabled looks (the disabled one at 35 % opacity).
    static QIcon icon(const QString& name, double pointSize, const QColor& color,
                      Weight weight = Weight::regular);
    // Draws the symbol into a rectangle of a painter (centred, keeping its square shape).
    static void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color,
                      Weight weight = Weight::regular);
};

}  // namespace platform
