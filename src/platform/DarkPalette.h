#pragma once
#include <QPalette>

namespace platform {

// The application palette of the dark appearance: warm near-black surfaces under light text, the
// page colour of scripture as the base. The screenshot mode and the appearance tests switch to it.
QPalette darkPalette();

}  // namespace platform
