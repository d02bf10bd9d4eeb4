#pragma once
#include "DodozadAre/ReadingNoteActions.h"

#include <cstdint>
#include <optional>

namespace desk {
class LayoutController;
}

namespace app {

// The note dots, note menus and note entries of the context menu for one chapter of a scripture
// tab, over the desk's note actions. None without a vault folder. Every action reaches the desk a
// turn of the event loop later (opening a note may replace the tab whose menu asked), and does
// nothing once the controller is gone.
struct ScriptureNoteActions {
    static std::optional<DodozadAre::ReadingNoteActions> make(desk::LayoutController& controller,
                                                              std::int64_t book, std::int64_t chapter);
};

}  // namespace app
