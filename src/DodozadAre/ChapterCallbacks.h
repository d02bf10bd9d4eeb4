#pragma once
#include "DodozadAre/ChapterContent.h"
#include "DodozadAre/RailTextView.h"

#include <QObject>

namespace DodozadAre {

// The host's answers to a chapter's text view: the callbacks of the chapter views' fields, kept
// beside the view and replaced at every update of the fields (they capture the host's state of the
// moment). Made once per view and connected once to its requests; the view offers what is answered.
class ChapterCallbacks : public QObject {
    Q_OBJECT
public:
    // From now on the view's requests are answered by the content's callbacks and `onChapterNav`.
    static void hand(RailTextView& view, const ChapterContent& content,
                     RailTextView::ChapterNavCallback onChapterNav);

private:
    explicit ChapterCallbacks(RailTextView& view);

    ChapterContent answers_;
    RailTextView::ChapterNavCallback onChapterNav_;
};

}  // namespace DodozadAre
