#pragma once
#include <cstdint>
#include <functional>

namespace desk {
class LayoutController;
}

namespace app {

// The shared verse preview as the corpus views open it from a verse link: the verse's reference
// and text by the pointer, with "Open in Reader" moving the reader there (recorded in the history).
struct VersePopoverContent {
    // `onClose` runs once, when the preview closes.
    static void present(std::int64_t verseID, desk::LayoutController& controller,
                        std::function<void()> onClose = {});
};

}  // namespace app
