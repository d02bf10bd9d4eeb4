#pragma once
#include <cstdint>

namespace desk {
class LayoutController;
}

namespace app {

// The shared verse preview that verse links in the reference tabs open: the verse's reference and
// text by the pointer, with "Open in Reader".
void presentVersePreview(std::int64_t verseID, desk::LayoutController& controller);

}  // namespace app
