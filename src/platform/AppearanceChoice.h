#pragma once
#include <QObject>
#include <QPalette>
#include <QString>

#include <functional>

namespace platform {

class Settings;

// The reader's choice of appearance, kept in the setting "appearance": the desktop's own (the
// palette the platform gives, which follows the desktop's colour scheme where Qt hears of it), or
// light or dark whatever the desktop says. Some desktops never tell Qt that they are dark; the
// explicit choices are for them.
enum class AppearanceMode { system, light, dark };

inline constexpr const char* appearanceKey = "appearance";

// "system", "light", "dark".
QString rawValue(AppearanceMode mode);
// Any other text, the empty one included, is "system".
AppearanceMode appearanceModeFromRaw(const QString& raw);
// The menu label: "System", "Light", "Dark".
QString label(AppearanceMode mode);

// The application palette of the light appearance: the style's own when it is light, else a plain
// light palette (a style may ship dark colours as its standard).
QPalette lightPalette();

// Applies the setting to the application now and whenever it changes, for as long as it lives. The
// views follow through their appearance followers, which the palette change starts. With Light or
// Dark chosen, dialogs made from then on are Qt's own rather than the desktop's (which would keep the
// desktop's colours).
//
// `tint` adjusts every application palette, whoever set it (the choice, the desktop, a test): the
// application's accent goes into its highlight there, so that windows of their own (popovers,
// sheets, menus) draw accents as the main window does, in the colours of the appearance.
class AppearanceChoice : public QObject {
    Q_OBJECT
public:
    using Tint = std::function<void(QPalette&)>;
    explicit AppearanceChoice(Settings& settings, Tint tint = {}, QObject* parent = nullptr);

    AppearanceMode mode() const { return mode_; }
    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyTint();

    Settings& settings_;
    Tint tint_;
    AppearanceMode mode_ = AppearanceMode::system;
    bool applied_ = false;
};

}  // namespace platform
