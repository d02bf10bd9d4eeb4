#pragma once
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace app {

// The text styles the popovers draw in, as tints of the palette: the accent is the palette's
// highlight, the lesser styles the window text at decreasing opacity.
enum class TextStyle { primary, secondary, tertiary, quaternary, accent };

QColor styleColor(const QPalette& palette, TextStyle style, double alpha = 1.0);
// A plain-text label (never read as markup: store texts are shown as written) in a font and style.
QLabel* styledLabel(const QString& text, const QFont& font, TextStyle style, QWidget* parent = nullptr);
// The interface face in its serif or monospaced design.
QFont serifFont(double designSize, QFont::Weight weight = QFont::Normal);
QFont monospacedFont(double designSize, QFont::Weight weight = QFont::Normal);
// The interface text scale's factor from the setting "uiTextScale".
double interfaceFactor();

}  // namespace app
