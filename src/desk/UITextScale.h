#pragma once
#include <QString>
#include <optional>

namespace platform {
class Settings;
}

namespace desk {

// The interface text scale the reader picks, kept in the setting "uiTextScale". Views read it each
// time they draw and multiply their base font sizes by its factor.
enum class UITextScale { standard, medium, large, extraLarge };

QString rawValue(UITextScale scale);
std::optional<UITextScale> uiTextScaleFromRaw(const QString& raw);
// 1.0, 1.12, 1.25, 1.4.
double factor(UITextScale scale);
// The setting's value; an absent or unknown text counts as standard.
UITextScale currentUITextScale(const platform::Settings& settings);

inline constexpr const char* uiTextScaleKey = "uiTextScale";

}  // namespace desk
