#pragma once
#include "DodozadAre/ChapterContent.h"

#include <QUuid>
#include <cstdint>
#include <functional>

namespace desk {
class LayoutController;
}

namespace app {

// The scripture tab's popovers of the text: cross-references, the interlinear view and the word
// study of a verse of the chapter shown, and what the popovers open. Each gesture is offered only
// while its store is there: the cross-references hold the apparatus store from the moment they were
// made, the interlinear and the word study open the lexicon at their first use. What the popovers
// open goes to the tab's pane.
class ScriptureTabPopovers {
public:
    // Gives a chapter's reading view the gestures whose stores the desk has.
    static void attach(DodozadAre::ChapterContent& fields, desk::LayoutController& controller,
                       const QUuid& paneID, std::int64_t book, std::int64_t chapter);

    // Runs a desk call a turn of the event loop later, while the controller lives: what the call
    // publishes may replace the tab whose view asked.
    static void later(desk::LayoutController& controller, std::function<void(desk::LayoutController&)> then);
    // "John 3:16" for a verse of the chapter.
    static QString reference(const desk::LayoutController& controller, std::int64_t book,
                             std::int64_t chapter, std::int64_t verse);
    // The popover outcomes, each a turn of the event loop later (what they publish may replace the
    // tab that asked). All but the topic index activate the pane first.
    static void openVerse(desk::LayoutController& controller, const QUuid& paneID, std::int64_t verseID);
    static void openTopicInTab(desk::LayoutController& controller, const QUuid& paneID,
                               const QString& topicID);
    static void openInWorkbench(desk::LayoutController& controller, const QUuid& paneID,
                                const QString& strongs);
    // Verse 0 reads as verse 1 and a chapter past the book's end as its last; an identifier
    // outside the canon only activates the pane.
    static void openCrossReference(desk::LayoutController& controller, const QUuid& paneID,
                                   std::int64_t verseID);
    // A Ctrl-click on a word: its Strong's number in the word workbench of the active pane.
    static void lookUpWord(desk::LayoutController& controller, const QString& word, std::int64_t verseID);
};

}  // namespace app
