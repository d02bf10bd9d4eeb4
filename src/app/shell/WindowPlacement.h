#pragma once
#include "desk/WindowFrames.h"

#include <QRect>
#include <optional>

class QScreen;
class QWidget;

namespace app {

// Where the study windows sit: the size of the very first window, and pulling windows back inside
// their screen's available area (the screen without panels and docks). Frames are outer frames,
// window decorations included, in screen coordinates.
namespace WindowPlacement {

// The frame arithmetic lives with the desk; the window code here applies it.
using namespace desk::WindowFrames;

// Watches a study window. While the window manager frames it after it is shown, the window takes
// `frame` (when given) as its outer frame and is kept inside its screen's available area, frame
// included. With `persist`, its frame is saved (debounced) as it moves and resizes, and when it
// closes.
void watch(QWidget* window, platform::Settings* settings, bool persist, std::optional<QRect> frame = {});
// Pulls one window back inside its screen's available area; false when it was inside.
bool keepWindowOnScreen(QWidget* window);

// Sets a window's outer frame, allowing for its decorations.
void setFrame(QWidget* window, const QRect& frame);
// The first visible study window takes its screen's available area less the inset, is centred and
// "window.sizedOnFirstLaunch" becomes true. Nothing (and the setting stays unset) without a visible
// window or a screen. Returns whether it sized one.
bool sizeWindowOnFirstLaunch(platform::Settings& settings);
// The frame the first-launch sizing gives a window on `screen`; none once it has run. A window
// given it before it is shown is laid out once, at the size it keeps.
std::optional<QRect> pendingFirstLaunchFrame(const platform::Settings& settings, QScreen* screen);
// Every visible top-level window but `placing` that does not lie inside its screen's available area
// is pulled back.
void keepWindowsOnScreen(const QWidget* placing);
// Queues both on the event loop — sizing first, only while the setting is unset — as each window's
// content is shown. The window just shown is left to its own placing: a request made before the
// window manager has framed it can be answered after the framed one, leaving the frame off screen.
void scheduleFirstLaunchSizing(platform::Settings& settings);
void scheduleKeepOnScreen(const QWidget* placing);

}  // namespace WindowPlacement
}  // namespace app
