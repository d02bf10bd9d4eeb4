#pragma once
#include <QList>
#include <QString>
#include <optional>

namespace platform {
class Settings;
}

namespace desk {

// The interface text scale the reader picks, kept in the setting "uiTextScale", and the sizing rule
// of the window's views: a size a view sets itself is a base value at the standard scale times the
// scale's factor. Views read it each time they draw. It enlarges the window's content, not the menu
// bar nor the reading text ("bodySize").
enum class UITextScale { standard, medium, large, extraLarge };

QString rawValue(UITextScale scale);
std::optional<UITextScale> uiTextScaleFromRaw(const QString& raw);
// 1.0, 1.12, 1.25, 1.4.
double factor(UITextScale scale);
// The setting's value; an absent or unknown text counts as standard.
UITextScale currentUITextScale(const platform::Settings& settings);
// Any text that is not a raw value counts as standard ("Large", "xl", "").
UITextScale resolveUITextScale(const QString& raw);
// The picker label: "Standard", "Medium", "Large", "Extra Large".
QString label(UITextScale scale);
const QList<UITextScale>& allUITextScales();
double scaled(double base, UITextScale scale);

inline constexpr const char* uiTextScaleKey = "uiTextScale";

}  // namespace desk
