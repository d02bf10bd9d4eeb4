#pragma once
#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

#include <optional>

class QObject;
class QWidget;
class QLabel;
class QToolButton;

namespace app::vaultstyle {

// The vault views' text sizes: a base size times the interface text scale ("uiTextScale", read
// each time a piece is built; absent or unknown counts as standard).
double scaled(double base);
// The interface font at a scaled base size.
QFont font(double base, QFont::Weight weight = QFont::Normal);

// The colours of the vault views, following the widget's light or dark palette.
QColor accent(const QWidget* widget);
QColor secondary(const QWidget* widget);
QColor tertiary(const QWidget* widget);
void setTextColor(QLabel* label, const QColor& color);
// The label's text in one of those colours, taken from the text around it, now and again whenever
// the appearance changes.
enum class Tone { accent, secondary, tertiary };
void setTextTone(QLabel* label, Tone tone);

// The reading size "bodySize" as text is laid out at it (absent, 0 or out of range read as the
// reading preferences say).
double bodySize();
// Calls `apply` with that size each time the setting changes, for as long as `owner` lives.
void followBodySize(QObject* owner, std::function<void(double)> apply);
// Calls `apply` each time the interface text scale changes, for as long as `owner` lives: the vault
// views size their pieces as they make them, so they make them again.
void followScale(QObject* owner, std::function<void()> apply);
// The reading family for the editors and previews: none (the system font) for "Source Sans 3".
std::optional<QString> editorFamily();

// A borderless button showing a symbol in the secondary colour (no symbol: set later). The pieces
// below keep their colours when the appearance changes.
QToolButton* symbolButton(const QString& symbol, const QString& objectName, QWidget* parent,
                          double size = 13);
// The 7-point accent dot that marks unsaved edits.
QWidget* unsavedDot(const QString& objectName, QWidget* parent);

// A horizontal hairline between the parts of a view.
QWidget* divider(QWidget* parent = nullptr);

}  // namespace app::vaultstyle
