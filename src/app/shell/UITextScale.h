#pragma once
#include <QList>
#include <QString>
#include <optional>

namespace platform {
class Settings;
}

namespace app {

// The interface text scale the reader picks in the View menu, kept in the setting "uiTextScale".
// It enlarges the window's content (not the menu bar, not the reading text, which has "bodySize").
enum class UITextScale { standard, medium, large, extraLarge };

inline constexpr const char* uiTextScaleKey = "uiTextScale";

QString rawValue(UITextScale scale);
// Exact, case-sensitive: "Large", "xl" and "" give none.
std::optional<UITextScale> uiTextScaleFromRaw(const QString& raw);
// The picker label: "Standard", "Medium", "Large", "Extra Large".
QString label(UITextScale scale);
const QList<UITextScale>& allUITextScales();
// 1.0, 1.12, 1.25, 1.4.
double factor(UITextScale scale);
// A size a view sets itself, given at the standard scale.
double scaled(double base, UITextScale scale);
// Any text that is not a raw value, and a missing setting, count as standard.
UITextScale resolveUITextScale(const QString& raw);
UITextScale currentUITextScale(const platform::Settings& settings);

}  // namespace app
