#pragma once
#include <QRect>
#include <optional>

class QWidget;

namespace platform {
class Settings;
}

namespace app {

// Where the study windows sit: the size of the very first window, and pulling windows back inside
// their screen's available area (the screen without panels and docks). Frames are outer frames,
// window decorations included, in screen coordinates.
namespace WindowPlacement {

inline constexpr int firstLaunchInset = 24;
inline constexpr const char* sizedOnFirstLaunchKey = "window.sizedOnFirstLaunch";

// The available area inset by 24 on each side.
QRect firstLaunchFrame(const QRect& available);
// None when `frame` lies inside `available`; otherwise the frame shrunk to fit and moved the least
// distance that brings it inside.
std::optional<QRect> keptOnScreen(const QRect& frame, const QRect& available);

// Sets a window's outer frame, allowing for its decorations.
void setFrame(QWidget* window, const QRect& frame);
// The first visible study window takes its screen's available area less the inset, is centred and
// "window.sizedOnFirstLaunch" becomes true. Nothing (and the setting stays unset) without a visible
// window or a screen. Returns whether it sized one.
bool sizeWindowOnFirstLaunch(platform::Settings& settings);
// Every visible top-level window that does not lie inside its screen's available area is pulled back.
void keepWindowsOnScreen();
// Queues both on the event loop — sizing first, only while the setting is unset — as each window's
// content is shown.
void scheduleFirstLaunchSizing(platform::Settings& settings);
void scheduleKeepOnScreen();

}  // namespace WindowPlacement
}  // namespace app
