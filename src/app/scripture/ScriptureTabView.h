#pragma once
#include "DodozadAre/ChapterApparatus.h"
#include "DodozadAre/ChapterView.h"
#include "DodozadAre/FixedChapterView.h"
#include "DodozadAre/ReadingGestures.h"
#include "app/tabs/TabBody.h"
#include "corpus/VerseRef.h"
#include "desk/ReaderModel.h"
#include "desk/ReadingPreferences.h"

#include <QPointer>
#include <cstdint>
#include <optional>
#include <utility>

class QFrame;
class QLabel;

namespace desk {
class LayoutController;
}
namespace platform {
class Settings;
}

namespace app {

class ContinuousReadingView;
class DrawerView;
struct PaneEnvironment;

// The body of a scripture tab: one chapter in the reading view, chosen by the tab's position (or the
// reader's chapter when the position is not a verse identifier), scrolled to the position's verse,
// with the chapter's apparatus from the stores and links to the neighbouring chapters.
//
// It keeps nothing of its own: every refresh recomputes the reading view's description from the
// tab (desk::ScriptureTabState), the controller and the reading preferences, and the reading view
// rebuilds its text only when the chapter, the size or the style changes. What lasts goes into the
// tab: the scroll offset of one chapter under "scroll". The verse at the top is reported to the
// controller unless "sync" is "0".
// A click in the text activates the pane; every call into the controller made from the reading
// view's event handlers is deferred to the next turn of the event loop, since the change it
// publishes can replace this body.
//
// With "readingFlow" "continuous" (the default) the text is one column of whole chapters instead of
// the paged chapter; while "showDrawer" is on the chapter's apparatus strip sits beneath the text.
class ScripturePopoverPresenter;

// It answers the gestures of every text it shows, paged or in the column: the popovers through the
// scripture popover presenter, the rest itself.
class ScriptureTabView : public TabBody, public DodozadAre::ReadingGestures {
    Q_OBJECT
public:
    using Chapter = corpus::ChapterRef;

    ScriptureTabView(const PaneEnvironment& env, const layout_model::Pane& pane,
                     const layout_model::TabDescriptor& tab, QWidget* parent = nullptr);

    ~ScriptureTabView() override;

    void refresh(const layout_model::Pane& pane, const layout_model::TabDescriptor& tab) override;

    const layout_model::TabDescriptor& tab() const { return tab_; }
    // The paged chapter (none in the continuous flow) and the continuous column (none when paged).
    DodozadAre::ChapterView* chapterView() const { return chapterView_; }
    ContinuousReadingView* continuousView() const { return continuous_; }
    DrawerView* drawer() const { return drawer_; }
    // Shown over the text when the chapter read back without a verse (a damaged scripture database).
    QLabel* unavailableNotice() const { return notice_; }
    QWidget* readingContent() const;
    Chapter shownChapter() const { return shown_; }

    // --- The chapter and its surroundings ---
    static std::optional<DodozadAre::ChapterApparatus> apparatus(const desk::LayoutController& controller,
                                                                 desk::ReaderModel::TextStyle style,
                                                                 std::int64_t book, std::int64_t chapter);
    static QString referenceLabel(const desk::ReaderModel& reader, std::int64_t book, std::int64_t chapter,
                                  std::int64_t first, std::int64_t last);
    // The reading view's description for a chapter at the current state.
    DodozadAre::ChapterView::Fields pagedChapter(Chapter chapter, const desk::ReadingPreferences& prefs);
    // One row of the continuous column: no reference line on copied callouts, the focus verse only
    // in its own chapter.
    DodozadAre::FixedChapterView::Fields continuousRow(Chapter chapter,
                                                       const desk::ReadingPreferences& prefs);

    // The chapter's note dots and note entries; none without a vault folder.
    std::optional<DodozadAre::ReadingNoteActions> noteActions(std::int64_t book, std::int64_t chapter);

    // --- The reader's gestures on the text ---
    bool answers(Gesture gesture) const override;
    void magnify(double magnification, double bodySize) override;
    // A Ctrl-click on a word of a verse: its Strong's number in the word workbench.
    void lookUpWord(const corpus::VerseRef& verse, const QString& word) override;
    void openTopic(const corpus::VerseRef& verse, const DodozadAre::MarginNote::Topic& topic,
                   QWidget* tag) override;
    void listTopics(const corpus::VerseRef& verse, const QList<DodozadAre::MarginNote::Topic>& topics,
                    QWidget* tag) override;
    void studyWord(const corpus::VerseRef& verse, const QString& word,
                   const DodozadAre::TextAnchor& anchor) override;
    void showInterlinear(const corpus::VerseRef& verse, const DodozadAre::TextAnchor& anchor) override;
    void showCrossReferences(const corpus::VerseRef& verse, const DodozadAre::TextAnchor& anchor) override;
    void showCommentaries(const corpus::VerseRef& verse, const DodozadAre::TextAnchor& anchor) override;
    void peekCommentary(const corpus::VerseRef& verse, const DodozadAre::TextAnchor& anchor) override;
    void stepChapter(const corpus::ChapterRef& from, std::int64_t delta) override;
    // Reported to the desk unless the tab's "sync" is "0".
    void showVerseAtTop(const corpus::VerseRef& verse) override;
    // Copies from the paged chapter carry their reference; from the column, none.
    std::optional<QString> referenceLabel(const corpus::VerseRef& first,
                                          std::int64_t lastVerse) const override;
    std::optional<QString> verseCallout(const QString& label, const QStringList& lines) const override;

    void activatePane();
    void saveScrollOffset(std::int64_t book, std::int64_t chapter, double offset);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the render about to run takes up newer focus requests (and marks its verse).
    void takeFocusRequests();
    void render();
    // One render on the next turn for a burst of vault and note changes.
    void scheduleRender();
    void showFields(DodozadAre::ChapterView::Fields fields);
    // What the paged chapter and a continuous row share: text, size, apparatus, callbacks, popovers.
    void fillContent(DodozadAre::ChapterContent& content, Chapter chapter,
                     const desk::ReadingPreferences& prefs);
    // Builds the reading content for the flow when it is not the one shown.
    void showFlow(const desk::ReadingPreferences& prefs);
    void showDrawer();
    void watchClicks(QWidget* widget);
    // The popovers of this tab's pane.
    ScripturePopoverPresenter popovers() const;

    const PaneEnvironment& env_;
    desk::LayoutController& controller_;
    layout_model::Pane pane_;
    layout_model::TabDescriptor tab_;
    Chapter shown_{1, 1};
    std::optional<QString> shownPosition_;
    QLabel* notice_ = nullptr;
    DodozadAre::ChapterView* chapterView_ = nullptr;
    ContinuousReadingView* continuous_ = nullptr;
    QFrame* drawerDivider_ = nullptr;
    DrawerView* drawer_ = nullptr;
    QPointF pressPosition_;
    // Focus requests taken up so far: each new one focuses the position's verse again.
    int focusRequests_ = 0;
    // The verse the view scrolls to: the one a move of the tab names, or for a new view (or flow)
    // the one read last.
    std::optional<std::int64_t> focus_;
    // The requests the last render took up; a render with newer ones marks the verse it focuses.
    int renderedRequests_ = 0;
    bool markFocus_ = false;
    bool renderScheduled_ = false;
};

}  // namespace app
