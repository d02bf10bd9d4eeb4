#pragma once
#include <QColor>
#include <QString>

class QFrame;
class QScrollArea;
class QToolButton;
class QWidget;

namespace app {

// Small pieces the tab bodies share.
// A frameless area scrolling vertically, its page as wide as the area.
QScrollArea* verticalScrollArea(QWidget* parent, const QString& objectName);
// The thin line between the parts of a tab.
QFrame* horizontalDivider(QWidget* parent);
// The colour of a widget's text (labels and buttons).
void setTextColor(QWidget* widget, const QColor& color);
// The widget's text in one of the chrome's colours taken from `source`'s palette, now and again
// whenever the appearance changes.
enum class TextTone { primary, secondary, tertiary, accent };
void setTextTone(QWidget* widget, TextTone tone, const QWidget* source);
// A borderless button that opens its menu at once, its symbol after the title.
QToolButton* menuButton(QWidget* parent, const QString& objectName);

}  // namespace app
