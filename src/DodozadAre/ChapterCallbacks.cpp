/*
 * Routes the text view's requests to the host's current callbacks. The signals are connected once,
 * in the constructor, while hand() swaps the stored callbacks at each call, so no connection has
 * to be remade. hand() also tells the view which requests have an answer at present, so it must
 * run again whenever a callback is added or taken away.
 */
#include "DodozadAre/ChapterCallbacks.h"

namespace DodozadAre {

using Request = RailTextView::Request;

// The view is the parent, so this object is destroyed with it and hand() can find it again among
// the view's children.
ChapterCallbacks::ChapterCallbacks(RailTextView& view) : QObject(&view) {
    setObjectName(QStringLiteral("chapterCallbacks"));
    // Each request runs the callback of the moment; the view asks only while it is offered.
    const auto relay = [this](auto signal, auto member) {
        connect(static_cast<RailTextView*>(parent()), signal, this, [this, member](auto&&... args) {
            // Only the member pointer is captured: the callback is looked up when the signal
            // arrives, so a replaced one takes effect at once and an empty one is skipped.
            if (const auto& callback = answers_.*member) callback(args...);
        });
    };
    relay(&RailTextView::magnifyRequested, &ChapterContent::onMagnify);
    relay(&RailTextView::wordLookupRequested, &ChapterContent::onWordLookup);
    relay(&RailTextView::topicClicked, &ChapterContent::onTopicClick);
    relay(&RailTextView::topicListRequested, &ChapterContent::onTopicList);
    relay(&RailTextView::wordStudyRequested, &ChapterContent::onWordStudy);
    relay(&RailTextView::interlinearRequested, &ChapterContent::onInterlinear);
    relay(&RailTextView::crossRefsRequested, &ChapterContent::onCrossRefs);
    relay(&RailTextView::commentaryHubRequested, &ChapterContent::onCommentaryHub);
    relay(&RailTextView::versePeekRequested, &ChapterContent::onVersePeek);
    relay(&RailTextView::topVisibleVerseChanged, &ChapterContent::onVisibleVerse);
    connect(&view, &RailTextView::chapterNavRequested, this, [this](qint64 delta) {
        if (onChapterNav_) onChapterNav_(delta);
    });
}

void ChapterCallbacks::hand(RailTextView& view, const ChapterContent& content,
                            RailTextView::ChapterNavCallback onChapterNav) {
    // A second object on the same view would connect every signal again and run each callback
    // twice, so an existing one is reused.
    auto* callbacks = view.findChild<ChapterCallbacks*>(QString(), Qt::FindDirectChildrenOnly);
    if (!callbacks) callbacks = new ChapterCallbacks(view);
    const std::pair<Request, bool> offered[] = {
        {Request::magnify, bool(content.onMagnify)},
        {Request::wordLookup, bool(content.onWordLookup)},
        {Request::topicClick, bool(content.onTopicClick)},
        {Request::topicList, bool(content.onTopicList)},
        {Request::wordStudy, bool(content.onWordStudy)},
        {Request::interlinear, bool(content.onInterlinear)},
        {Request::crossRefs, bool(content.onCrossRefs)},
        {Request::commentaryHub, bool(content.onCommentaryHub)},
        {Request::versePeek, bool(content.onVersePeek)},
        {Request::chapterNav, bool(onChapterNav)},
        {Request::topVisibleVerse, bool(content.onVisibleVerse)},
    };
    for (const auto& [request, on] : offered) view.setOffered(request, on);
    // The chapter's text is shared, not copied: only the callbacks are of use here.
    callbacks->answers_ = content;
    // Moved only now, because the table above still had to test whether it is set.
    callbacks->onChapterNav_ = std::move(onChapterNav);
}

}  // namespace DodozadAre
