#pragma once
#include <QColor>
#include <QPalette>

namespace DodozadAre::chrome {

// The hierarchical colours of the window's chrome (tab strips, toolbars, rail, chips): the
// palette's text colour at falling strengths, so they follow the light or dark appearance, and the
// accent, which the window puts into the palette's highlight.
QColor accent(const QPalette& palette, double alpha = 1.0);
QColor primary(const QPalette& palette);
QColor secondary(const QPalette& palette);
QColor tertiary(const QPalette& palette);
QColor quaternaryFill(const QPalette& palette);
QColor quinaryFill(const QPalette& palette);

}  // namespace DodozadAre::chrome
