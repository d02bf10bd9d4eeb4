#pragma once
#include "DodozadAre/FixedChapterView.h"
#include "corpus/VerseRef.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace desk {
class LayoutController;
}

namespace app {

// The scripture tab's continuous flow: one column of whole chapters that grows downward when the
// reader reaches its last chapter and upward when the reader nears the top, across books, so the
// Bible reads as one text. Chapters coming into view move the reader (without history). A chapter
// inserted above keeps the text under the reader where it was: the column measures its top
// chapter before and after and scrolls by the difference.
//
// The column holds the reader's place as an anchor: a verse of a chapter (or a chapter's top) and
// the distance of the view's top from it. A jump sets it to the chapter it lands on; a scroll takes
// it from what is at the top; whatever moves the text under it (a row inserted above, the rows laid
// out at a new width, chapters added below a chapter too short to reach the top) scrolls the column
// back to it. The chapter at the top is the row whose text (not its bottom margin) reaches the line
// read, a little below the top.
class ContinuousReadingView : public QScrollArea {
    Q_OBJECT
public:
    using ChapterRef = corpus::ChapterRef;
    // "43.3" for John 3: the identity of the chapter's row.
    static QString rowID(const ChapterRef& ref);
    // The host's description of one row (chapter, size, apparatus, callbacks, focus).
    using RowFields =
        std::function<DodozadAre::FixedChapterView::Fields(std::int64_t book, std::int64_t chapter)>;

    // A prepend starts while the top of the column is nearer than this.
    static constexpr int prependThreshold = 600;
    static constexpr int restoreRetries = 12;

    ContinuousReadingView(desk::LayoutController& controller, ChapterRef start, RowFields rowFields,
                          DodozadAre::ReadingTiming timing = {}, QWidget* parent = nullptr);

    const QList<ChapterRef>& chapters() const { return chapters_; }
    bool isPrepending() const { return isPrepending_; }
    QList<DodozadAre::FixedChapterView*> rows() const;
    DodozadAre::FixedChapterView* row(const ChapterRef& ref) const;

    // The tab's position moved (scrollToStart: scroll the start row to the top, or to `verse` of it
    // when one past the first is given). A start the column holds keeps the column; anything else
    // replaces the column by the start.
    void resetToStart(ChapterRef start, bool scrollToStart, std::optional<std::int64_t> verse = {});
    // Hands every row its fields again (size, style, apparatus or focus changed), keeping the verse
    // read at the top where it is.
    void refreshRows();

    void chapterAppeared(const ChapterRef& ref);
    void appendNextChapter();
    void prependPreviousChapter();
    // The chapter text view nearest the top of the column.
    DodozadAre::RailTextView* topChapterView() const;

    QSize sizeHint() const override;

    // The reader's place in the column.
    struct Anchor {
        ChapterRef chapter;
        std::optional<std::int64_t> verse;  // none: the chapter's top
        double offset = 0;                  // the view's top below the verse's (or the chapter's) top
        bool operator==(const Anchor&) const = default;
    };
    const std::optional<Anchor>& anchor() const { return anchor_; }
    // The row read at the top of the view: the one whose text reaches the line a little below the
    // top that the top-verse report reads too (a sliver of the chapter before above it is not read).
    std::optional<ChapterRef> chapterAtTop() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Appends the chapter after `ref` when `ref` is the last row; the column's first such prefetch
    // waits for the first frame when the row already fills the view.
    void appendAfter(const ChapterRef& ref);
    void insertRow(qsizetype index, const ChapterRef& ref);
    void clearRows();
    void settleLayout();
    // Rows that meet the viewport for the first time "appear".
    void checkAppearances();
    void scheduleAppearanceCheck();
    void boundsChanged(int y);
    void restorePosition(QPointer<DodozadAre::RailTextView> anchor, int retries, double oldY);
    double documentY(const QWidget* view) const;
    // The index of the row under a point of the column (see chapterAtTop).
    qsizetype rowIndexAt(int y) const;
    // The line read at the top, in the column's coordinates.
    int readingLine() const;
    // The anchor from what the view shows at its top.
    void captureAnchor();
    std::optional<double> anchorY() const;
    // Scrolls the column to the anchor.
    void applyAnchor();
    // Lands on the anchor: with chapters below enough to bring its chapter to the top.
    void land();

    desk::LayoutController& controller_;
    RowFields rowFields_;
    DodozadAre::ReadingTiming timing_;
    QWidget* stack_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QList<ChapterRef> chapters_;
    QList<QPointer<DodozadAre::FixedChapterView>> rows_;
    QList<bool> appeared_;
    std::optional<ChapterRef> followed_;
    bool isPrepending_ = false;
    std::optional<Anchor> anchor_;
    // Above 0 while the column scrolls itself: what the top shows then is not the reader's choice.
    int quiet_ = 0;
    // The column reached its top while scrolling itself: the chapter above goes in on the next turn.
    bool prependWanted_ = false;
    bool checkScheduled_ = false;
    bool firstAppendDone_ = false;
    std::optional<ChapterRef> waitingToAppendAfter_;
};

}  // namespace app
