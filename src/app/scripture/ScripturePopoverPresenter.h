#pragma once
#include "DodozadAre/ReadingGestures.h"
#include "corpus/VerseRef.h"

#include <QUuid>
#include <cstdint>
#include <functional>

namespace desk {
class LayoutController;
}
namespace platform {
class Settings;
}

namespace app {

// The popovers of a scripture tab's text, for a verse the text names: a verse number opens the
// commentary peek and "All Commentators…" the commentary hub (both only while the commentary is
// installed; the store opens at the first such gesture, not with the text); the context menu's
// cross-references (while the apparatus store is open) and interlinear view, and a double click's
// word study (both while the lexicon is installed, opened at their first use); a topic tag the
// topic's chain and a tag of several topics the list of them (while the apparatus store is open).
// What the popovers open goes to the tab's pane, a turn of the event loop later.
//
// A value made for each gesture from the tab's context: it keeps nothing between gestures.
class ScripturePopoverPresenter {
public:
    using Gesture = DodozadAre::ReadingGestures::Gesture;
    using TextAnchor = DodozadAre::TextAnchor;
    using Topic = DodozadAre::MarginNote::Topic;

    // The tab the popovers are of: its desk, its pane and the reader's settings.
    struct Context {
        desk::LayoutController& controller;
        QUuid paneID;
        platform::Settings& settings;
    };

    explicit ScripturePopoverPresenter(Context context) : context_(context) {}

    // Whether the stores a popover gesture reads are there; false for the gestures of no popover.
    bool answers(Gesture gesture) const;

    void peekCommentary(const corpus::VerseRef& verse, const TextAnchor& anchor) const;
    void showCommentaries(const corpus::VerseRef& verse, const TextAnchor& anchor) const;
    void showCrossReferences(const corpus::VerseRef& verse, const TextAnchor& anchor) const;
    void showInterlinear(const corpus::VerseRef& verse, const TextAnchor& anchor) const;
    void studyWord(const corpus::VerseRef& verse, const QString& word, const TextAnchor& anchor) const;
    void openTopic(const corpus::VerseRef& verse, const Topic& topic, QWidget* tag) const;
    void listTopics(const corpus::VerseRef& verse, const QList<Topic>& topics, QWidget* tag) const;

    // Runs a desk call a turn of the event loop later, while the controller lives: what the call
    // publishes may replace the tab whose view asked.
    static void later(desk::LayoutController& controller, std::function<void(desk::LayoutController&)> then);
    // "John 3:16".
    static QString reference(const desk::LayoutController& controller, const corpus::VerseRef& verse);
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

private:
    void showCommentary(const corpus::VerseRef& verse, const TextAnchor& anchor, bool hub) const;

    Context context_;
};

}  // namespace app
