#pragma once
#include <QRect>
#include <optional>

namespace platform {
class Settings;
}

namespace desk {

// The arithmetic of where study windows sit, apart from the windows themselves: the size of the very
// first window, pulling a frame back inside a screen's available area (the screen without panels and
// docks), the frame of a window opened from another, and the last frame as saved in the settings.
// Frames are outer frames, window decorations included, in screen coordinates.
namespace WindowFrames {

inline constexpr int firstLaunchInset = 24;
inline constexpr const char* sizedOnFirstLaunchKey = "window.sizedOnFirstLaunch";
// The last study window's outer frame, {"x", "y", "width", "height"} and "maximized": Linux
// restores no window frames by itself, so the application does.
inline constexpr const char* geometryKey = "window.geometry";
// How far a new window stands from the one it was opened from.
inline constexpr int newWindowOffset = 28;

// The available area inset by 24 on each side.
QRect firstLaunchFrame(const QRect& available);
// None when `frame` lies inside `available`; otherwise the frame shrunk to fit and moved the least
// distance that brings it inside.
std::optional<QRect> keptOnScreen(const QRect& frame, const QRect& available);

// The frame of a window opened from another: offset down and right (up and left when that would
// leave the area), the same size, inside the area.
QRect newWindowFrame(const QRect& from, const QRect& available);

struct SavedFrame {
    QRect frame;
    bool maximized = false;
    bool operator==(const SavedFrame&) const = default;
};
// The saved frame; none when nothing usable is saved (missing, not whole numbers, too small).
std::optional<SavedFrame> savedFrame(const platform::Settings& settings);
void saveFrame(platform::Settings& settings, const SavedFrame& saved);

}  // namespace WindowFrames
}  // namespace desk
