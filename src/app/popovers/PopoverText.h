#pragma once
#include <QFont>
#include <QString>

class QLabel;
class QScrollArea;
class QWidget;

namespace app {

class FlowLayout;

// The text styles the popovers draw in, as tints of the palette: the accent is the palette's
// highlight, the lesser styles the window text at decreasing opacity.
enum class TextStyle { primary, secondary, tertiary, quaternary, accent };

QColor styleColor(const QPalette& palette, TextStyle style, double alpha = 1.0);
// Draws the widget's text (WindowText) in `style`, tinted from the palette it inherits, now and again
// after each change of appearance.
void followStyleColor(QWidget* widget, TextStyle style);
// A plain-text label (never read as markup: store texts are shown as written) in a font and style.
QLabel* styledLabel(const QString& text, const QFont& font, TextStyle style, QWidget* parent = nullptr);
// The interface face in its serif or monospaced design.
QFont serifFont(double designSize, QFont::Weight weight = QFont::Normal);
QFont monospacedFont(double designSize, QFont::Weight weight = QFont::Normal);
// A frameless vertical scroll list around `content` (laid out by a flow of `spacing`, inset 2 above
// and below), as tall as the flow at `width` up to `maxHeight`. The flow is returned to be filled
// first: call fitFlowList once it is.
QScrollArea* flowList(FlowLayout*& flow, int spacing, const QString& objectName, QWidget* parent);
void fitFlowList(QScrollArea* list, int width, int maxHeight);
// The interface text scale's factor from the setting "uiTextScale".
double interfaceFactor();

}  // namespace app
