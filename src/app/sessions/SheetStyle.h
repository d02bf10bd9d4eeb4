#pragma once
#include <QFont>
#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

namespace platform {
class Settings;
}

namespace app::sessions {

// The sheets' base font sizes in points, multiplied by the interface text scale when drawn.
inline constexpr double titleSize = 13;
inline constexpr double bodySize = 12;
inline constexpr double captionSize = 10.5;

// The system font at `baseSize` times the current interface text scale.
QFont scaledFont(const platform::Settings& settings, double baseSize, QFont::Weight weight = QFont::Normal);
// Draws the label's text in the secondary (dimmed) colour.
void useSecondaryColour(QLabel* label);

// `text` broken into the lines `font` gives it at `width` pixels, at most `maxLines` of them; a cut
// last line ends with "…". The note's own line breaks are kept.
QStringList clampedLines(const QString& text, const QFont& font, int width, int maxLines);

// The locale's abbreviated date with its short time ("Dec 15, 2026, 9:41 AM"), local time.
QString abbreviatedDateTime(double secondsSince1970);

}  // namespace app::sessions
