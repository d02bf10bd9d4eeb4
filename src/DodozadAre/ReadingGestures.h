#pragma once
#include "DodozadAre/ChapterApparatus.h"
#include "corpus/VerseRef.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class QWidget;

namespace DodozadAre {

class RailTextView;

// Where in a text a gesture was made: the rectangle of the word or verse number, in the text
// view's coordinates, and the view itself (popovers anchor to its viewport).
struct TextAnchor {
    QRectF rect;
    RailTextView* view = nullptr;
};

// What the reader's gestures on a chapter's text ask of the host that shows it, one function each,
// with the verse as the text knows it. The text view offers a gesture (a click that answers, a menu
// item, a topic tag's button) only while the host answers() it, and then calls the function itself:
// a click is followed from the view into the host by reading one function into the next. The host
// outlives the views it is given to. The defaults do nothing, so a host writes only what it answers.
class ReadingGestures {
public:
    enum class Gesture {
        magnify,
        wordLookup,
        topicClick,
        topicList,
        wordStudy,
        interlinear,
        commentaryHub,
        versePeek,
        crossRefs,
        chapterNav,
        topVisibleVerse,
    };

    virtual ~ReadingGestures() = default;
    virtual bool answers(Gesture gesture) const = 0;

    // A pinch over a text shown at `bodySize`, with its magnification.
    virtual void magnify(double /*magnification*/, double /*bodySize*/) {}
    // A Ctrl-click on a word.
    virtual void lookUpWord(const corpus::VerseRef& /*verse*/, const QString& /*word*/) {}
    // A topic tag of one topic, and a tag that stands for several.
    virtual void openTopic(const corpus::VerseRef& /*verse*/, const MarginNote::Topic& /*topic*/,
                           QWidget* /*tag*/) {}
    virtual void listTopics(const corpus::VerseRef& /*verse*/, const QList<MarginNote::Topic>& /*topics*/,
                            QWidget* /*tag*/) {}
    // A double click on a word, a turn after the word was selected.
    virtual void studyWord(const corpus::VerseRef& /*verse*/, const QString& /*word*/,
                           const TextAnchor& /*anchor*/) {}
    // The context menu's verse items, and a click on a verse number; each a turn later.
    virtual void showInterlinear(const corpus::VerseRef& /*verse*/, const TextAnchor& /*anchor*/) {}
    virtual void showCrossReferences(const corpus::VerseRef& /*verse*/, const TextAnchor& /*anchor*/) {}
    virtual void showCommentaries(const corpus::VerseRef& /*verse*/, const TextAnchor& /*anchor*/) {}
    virtual void peekCommentary(const corpus::VerseRef& /*verse*/, const TextAnchor& /*anchor*/) {}
    // A click on the previous (-1) or next (+1) chapter link of a chapter.
    virtual void stepChapter(const corpus::ChapterRef& /*from*/, std::int64_t /*delta*/) {}
    // The verse at the top of what the reader sees, once scrolling has settled.
    virtual void showVerseAtTop(const corpus::VerseRef& /*verse*/) {}
    // The reference copied verses carry, from `first` to `lastVerse` of its chapter ("John 4:9-12");
    // none when copies from this text carry no reference line.
    virtual std::optional<QString> referenceLabel(const corpus::VerseRef& /*first*/,
                                                  std::int64_t /*lastVerse*/) const {
        return std::nullopt;
    }
    // The Markdown callout of copied verses from their reference and quoted lines; none for the
    // plain quote.
    virtual std::optional<QString> verseCallout(const QString& /*label*/,
                                                const QStringList& /*lines*/) const {
        return std::nullopt;
    }
};

}  // namespace DodozadAre
