#pragma once
#include "DodozadAre/ChapterContent.h"

#include <QUuid>
#include <cstdint>

namespace desk {
class LayoutController;
}

namespace app {

// The scripture tab's popovers of the text: cross-references, the interlinear view and the word
// study of a verse of the chapter shown. Each gesture is offered only while its store is open, and
// holds that store from the moment it was made. What the popovers open goes to the tab's pane.
class ScriptureTabPopovers {
public:
    // Gives a chapter's reading view the gestures whose stores the desk has.
    static void attach(DodozadAre::ChapterContent& fields, desk::LayoutController& controller,
                       const QUuid& paneID, std::int64_t book, std::int64_t chapter);

    // "John 3:16" for a verse of the chapter.
    static QString reference(const desk::LayoutController& controller, std::int64_t book,
                             std::int64_t chapter, std::int64_t verse);
    // The popover outcomes: each activates the pane first.
    static void openInWorkbench(desk::LayoutController& controller, const QUuid& paneID,
                                const QString& strongs);
    static void openCrossReference(desk::LayoutController& controller, const QUuid& paneID,
                                   std::int64_t verseID);
};

}  // namespace app
