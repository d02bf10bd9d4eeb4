#pragma once
#include "DodozadAre/ChapterApparatus.h"
#include "DodozadAre/ChapterContent.h"
#include "DodozadAre/RailTextView.h"
#include "DodozadAre/ReadingNoteActions.h"
#include "dialogue_format/Chapter.h"

#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace platform {
class Debouncer;
}

namespace DodozadAre {

// One chapter in its own scroll area, as the scripture tab shows it: a RailTextView as the area's
// widget, as tall as its text. The host describes what it wants with Fields and hands every
// change to updateFields(); the view rebuilds the text only when the content key changes, scrolls to the top
// when the chapter changes, restores a saved offset once at creation, reports the settled scroll offset, and
// focuses a verse once per focus key (verse id and nonce). Main thread only.
class ChapterView : public QScrollArea {
    Q_OBJECT
public:
    // The content and its host, plus what only a chapter with its own scroll area has.
    struct Fields : ChapterContent {
        std::optional<QString> previousLabel;
        std::optional<QString> nextLabel;
        std::optional<double> savedScrollOffset;
        std::function<void(double)> onScrollChange;
        std::optional<std::int64_t> focusVerseID;  // a full verse identifier
        QString focusNonce;                        // a new nonce focuses the same verse again
        bool markFocus = false;  // the focus marks its verse: a jump, not a position shown again
    };

    explicit ChapterView(Fields fields, ReadingTiming timing = {}, QWidget* parent = nullptr);
    ~ChapterView() override;

    // The host's new description: rebuilds when the content key changed, refreshes the scroll
    // callback, and starts focusing when a new focus key names a verse of this chapter.
    void updateFields(Fields fields);
    const Fields& fields() const { return fields_; }
    RailTextView* textView() const { return textView_; }

    // The text the key is made of changes whenever the built text would change.
    static QString contentKey(const dialogue_format::Chapter& chapter, double bodySize,
                              const std::optional<ReadingNoteActions>& noteActions,
                              bool showRedLetter = true);
    static QString chapterKey(const dialogue_format::Chapter& chapter);
    // Differs between two texts of one chapter (its two reading styles).
    static std::size_t contentFingerprint(const dialogue_format::Chapter& chapter);
    static QString focusKey(std::int64_t verseID, const QString& nonce);
    // A double in its shortest decimal form that reads back the same, always with a fraction or
    // an exponent (14 gives "14.0").
    static QString shortestDecimal(double value);

    // Pushes the fields into a text view and rebuilds its text (footer and chapter navigation
    // only when the fields carry them).
    static void configure(RailTextView& view, const Fields& fields);
    // Only the host, the chapter and the note actions, at an update that keeps the text: the note
    // actions name the note opened last and the notes of each verse, which change without the dots.
    static void handGestures(RailTextView& view, const Fields& fields);
    // Scrolls the text view to (0, y).
    static void scrollClipTo(RailTextView* view, double y);
    // The first focusing step, own mode; hands over to the view's retries.
    static void focusVerse(QPointer<RailTextView> view, std::int64_t verse, bool mark = false);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void fitTextViewWidth();
    void scrollBoundsChanged(int y);

    Fields fields_;
    RailTextView* textView_;
    // The state the declarative host kept beside the view.
    QString lastKey_;
    QString lastChapterKey_;
    std::optional<QString> lastVerseFocus_;
    std::function<void(double)> onScrollChange_;
    platform::Debouncer* debounce_;
};

}  // namespace DodozadAre
