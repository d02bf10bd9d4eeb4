#pragma once
#include "DodozadAre/ChapterView.h"

#include <QUuid>
#include <cstdint>

namespace desk {
class LayoutController;
}
namespace platform {
class Settings;
}

namespace app {

// The popovers of a scripture tab's text: a verse number opens the commentary peek, "All
// Commentators…" the commentary hub (both only while the commentary is installed; the store opens
// at the first such gesture, not with the text), a topic tag the topic's chain and a tag of several
// topics the list of them (only while the apparatus store is open, which each holds from the moment
// it was made).
struct ScripturePopovers {
    static void install(DodozadAre::ChapterContent& fields, desk::LayoutController& controller,
                        const QUuid& paneID, std::int64_t book, std::int64_t chapter,
                        platform::Settings& settings);
};

}  // namespace app
