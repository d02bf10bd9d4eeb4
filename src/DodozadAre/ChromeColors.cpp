/*
 * Each colour is read afresh from the palette passed in and nothing is cached, so a changed
 * palette takes effect at the next call.
 */
#include "DodozadAre/ChromeColors.h"

namespace DodozadAre::chrome {
namespace {

QColor text(const QPalette& palette, double alpha) {
    QColor c = palette.color(QPalette::WindowText);
    // Replaces the alpha the palette's colour came with instead of multiplying it; valid values
    // run from 0 to 1.
    c.setAlphaF(alpha);
    return c;
}

}  // namespace

QColor accent(const QPalette& palette, double alpha) {
    QColor c = palette.color(QPalette::Highlight);
    c.setAlphaF(alpha);
    return c;
}

QColor primary(const QPalette& palette) { return text(palette, 0.88); }
QColor secondary(const QPalette& palette) { return text(palette, 0.55); }
QColor tertiary(const QPalette& palette) { return text(palette, 0.3); }
QColor quaternaryFill(const QPalette& palette) { return text(palette, 0.11); }
QColor quinaryFill(const QPalette& palette) { return text(palette, 0.05); }

}  // namespace DodozadAre::chrome
