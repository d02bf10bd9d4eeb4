#pragma once
#include <functional>

namespace platform {

// The system alert sound ("you cannot go further"). This library has no GUI, so the application
// installs the real sound (QApplication::beep) at start-up; until then, and in headless tools, an
// alert makes no sound. Tests install a counter. Main thread only.
class Beep {
public:
    using Handler = std::function<void()>;

    static void play();
    // Replaces the sound; an empty handler silences alerts. Returns the handler it replaced.
    static Handler setHandler(Handler handler);
};

}  // namespace platform
