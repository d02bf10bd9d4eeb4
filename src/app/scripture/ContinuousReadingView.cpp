#include "app/scripture/ContinuousReadingView.h"

#include "DodozadAre/Tokens.h"
#include "corpus/Canon.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "platform/AfterFirstPaint.h"
#include "platform/AppearanceFollower.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

QString ContinuousReadingView::rowID(const ChapterRef& ref) {
    return QString::number(ref.book) + u'.' + QString::number(ref.chapter);
}

ContinuousReadingView::ContinuousReadingView(desk::LayoutController& controller, ChapterRef start,
                                             RowFields rowFields, DodozadAre::ReadingTiming timing,
                                             QWidget* parent)
    : QScrollArea(parent), controller_(controller), rowFields_(std::move(rowFields)), timing_(timing) {
    setObjectName(QStringLiteral("continuousReadingView"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The page behind the rows, from the application's appearance: this view's own Window role is
    // the paper it set before.
    const auto paper = [this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, DodozadAre::Tokens::paper().resolve(
                                               DodozadAre::Tokens::appearanceOf(QApplication::palette())));
        setPalette(palette);
    };
    platform::AppearanceFollower::applyAndFollow(this, paper);
    viewport()->setAutoFillBackground(true);
    stack_ = new QWidget;
    stack_->setObjectName(QStringLiteral("continuousChapterStack"));
    stack_->setAutoFillBackground(false);
    // Rows keep their places when the stack grows below them: only what is new is painted.
    stack_->setAttribute(Qt::WA_StaticContents);
    layout_ = new QVBoxLayout(stack_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addStretch(1);
    setWidget(stack_);
    stack_->installEventFilter(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ContinuousReadingView::boundsChanged);
    resetToStart(start, false);
}

QList<DodozadAre::FixedChapterView*> ContinuousReadingView::rows() const {
    QList<DodozadAre::FixedChapterView*> out;
    for (const auto& row : rows_)
        if (row) out.append(row);
    return out;
}

DodozadAre::FixedChapterView* ContinuousReadingView::row(const ChapterRef& ref) const {
    const qsizetype index = chapters_.indexOf(ref);
    return index < 0 ? nullptr : rows_.value(index).data();
}

void ContinuousReadingView::resetToStart(ChapterRef start, bool scrollToStart,
                                         std::optional<std::int64_t> verse) {
    // A verse past the first stands where a focus leaves it, a little below the top.
    const Anchor landing = verse && *verse > 1 ? Anchor{start, verse, -16} : Anchor{start, std::nullopt, 0};
    ++quiet_;
    // A chapter the column holds already is scrolled to, with the rows around it kept: rebuilding
    // would put the chapter before it back above and the reader would land there.
    if (const qsizetype index = chapters_.indexOf(start); index >= 0) {
        if (scrollToStart && rows_.at(index)) {
            anchor_ = landing;
            followed_ = start;
            if (isVisible()) land();
            scheduleAppearanceCheck();
        }
        --quiet_;
        return;
    }
    clearRows();
    insertRow(0, start);
    anchor_ = landing;
    if (isVisible()) land();
    --quiet_;
    // The chapter above goes in on the next turn, outside the scroll that landed, so the reader can
    // scroll on upward from the landing.
    if (scrollToStart) prependWanted_ = true;
    scheduleAppearanceCheck();
}

void ContinuousReadingView::refreshRows() {
    // Another style or size gives the rows new heights: the verse read at the top stays there (the
    // rows above shrinking under it took the reader a chapter on).
    ++quiet_;
    for (qsizetype i = 0; i < chapters_.size(); ++i)
        if (rows_.at(i)) rows_.at(i)->updateFields(rowFields_(chapters_.at(i).book, chapters_.at(i).chapter));
    if (isVisible()) land();
    --quiet_;
    scheduleAppearanceCheck();
}

void ContinuousReadingView::clearRows() {
    for (const auto& row : rows_)
        if (row) {
            layout_->removeWidget(row);
            // Its focusing steps would still scroll the column to its verse until it goes.
            row->textView()->cancelFocus();
            row->deleteLater();
        }
    rows_.clear();
    chapters_.clear();
    appeared_.clear();
    followed_.reset();
    isPrepending_ = false;
}

void ContinuousReadingView::insertRow(qsizetype index, const ChapterRef& ref) {
    auto* view = new DodozadAre::FixedChapterView(rowFields_(ref.book, ref.chapter), timing_, stack_);
    view->setObjectName(QStringLiteral("chapterRow ") + rowID(ref));
    // Shown now rather than on the layout's next turn, so the pass that places the rows already
    // gives it its place and height; until then it waits below the rows, where it paints nothing
    // the reader sees. Shown before it joins the layout: showing a laid-out row places the rows at
    // once in the stack's present height, squeezing (and repainting) the rows already there until
    // the scroll area grows the stack. The caller places the rows in a stack grown to fit.
    view->move(0, stack_->height());
    view->show();
    layout_->insertWidget(int(index), view);
    chapters_.insert(index, ref);
    rows_.insert(index, view);
    appeared_.insert(index, false);
}

void ContinuousReadingView::chapterAppeared(const ChapterRef& ref) {
    controller_.navigator().moveReader(ref.book, ref.chapter);
    appendAfter(ref);
}

void ContinuousReadingView::appendAfter(const ChapterRef& ref) {
    if (chapters_.isEmpty() || chapters_.last() != ref || waitingToAppendAfter_ == ref) return;
    DodozadAre::FixedChapterView* row = rows_.last();
    const bool belowTheFold =
        row && documentY(row) + row->height() >= verticalScrollBar()->value() + viewport()->height();
    const bool first = !firstAppendDone_;
    firstAppendDone_ = true;
    if (first && belowTheFold) {
        // The column's first chapter fills the view: the next one is only a prefetch, and building
        // it waits for the first frame, the frame a cold start waits for.
        waitingToAppendAfter_ = ref;
        QPointer<ContinuousReadingView> self(this);
        // One turn later still: what else waited for this frame (the window's own first-paint work)
        // goes first.
        platform::AfterFirstPaint::run(row->textView()->viewport(), [self, ref] {
            QTimer::singleShot(0, self, [self, ref] {
                if (!self || self->waitingToAppendAfter_ != ref) return;
                self->waitingToAppendAfter_.reset();
                self->appendAfter(ref);
            });
        });
        return;
    }
    appendNextChapter();
}

void ContinuousReadingView::appendNextChapter() {
    if (chapters_.isEmpty()) return;
    // None after the last chapter of the canon: the column ends there.
    const std::optional<ChapterRef> next = controller_.reader().canon().adjacentChapter(chapters_.last(), +1);
    if (!next || chapters_.contains(*next)) return;
    insertRow(chapters_.size(), *next);
    settleLayout();
    // A chapter too short to reach the top of the view gets there once there is text below it.
    applyAnchor();
    scheduleAppearanceCheck();
}

void ContinuousReadingView::prependPreviousChapter() {
    if (isPrepending_ || chapters_.isEmpty()) return;
    // None above Genesis 1.
    const std::optional<ChapterRef> found =
        controller_.reader().canon().adjacentChapter(chapters_.first(), -1);
    if (!found || chapters_.contains(*found)) return;
    const ChapterRef previous = *found;
    DodozadAre::RailTextView* anchor = topChapterView();
    if (!anchor) return;
    isPrepending_ = true;
    const double oldY = documentY(anchor);
    insertRow(0, previous);
    // The inserted row counts as seen: it was put above the reader, not scrolled to.
    appeared_[0] = true;
    // Laid out at once, so the restore usually needs no retry.
    settleLayout();
    restorePosition(anchor, restoreRetries, oldY);
}

void ContinuousReadingView::restorePosition(QPointer<DodozadAre::RailTextView> anchor, int retries,
                                            double oldY) {
    if (!anchor || !anchor->parentWidget()) {
        isPrepending_ = false;
        return;
    }
    const double delta = documentY(anchor) - oldY;
    if (delta > 0.5) {
        // The range grows with the inserted row only once the stack took its new height (at the
        // column's width: the stack's own size hint would narrow every row for a moment).
        settleLayout();
        if (anchor_) {
            applyAnchor();
        } else {
            QScrollBar* bar = verticalScrollBar();
            ++quiet_;
            bar->setValue(bar->value() + int(std::lround(delta)));
            --quiet_;
        }
        isPrepending_ = false;
        return;
    }
    if (retries > 0) {
        QPointer<ContinuousReadingView> self(this);
        QTimer::singleShot(0, this, [self, anchor, retries, oldY] {
            if (self) self->restorePosition(anchor, retries - 1, oldY);
        });
        return;
    }
    isPrepending_ = false;
}

DodozadAre::RailTextView* ContinuousReadingView::topChapterView() const {
    DodozadAre::RailTextView* top = nullptr;
    double topY = 0;
    for (const auto& row : rows_) {
        if (!row) continue;
        const double y = documentY(row->textView());
        if (!top || y < topY) {
            top = row->textView();
            topY = y;
        }
    }
    return top;
}

double ContinuousReadingView::documentY(const QWidget* view) const {
    return view ? double(view->mapTo(stack_, QPoint(0, 0)).y()) : 0.0;
}

void ContinuousReadingView::boundsChanged(int y) {
    if (!quiet_) captureAnchor();
    // Only the reader's own scrolling inserts above; a landing asks for its one chapter itself.
    if (y < prependThreshold && !quiet_) prependPreviousChapter();
    checkAppearances();
}

qsizetype ContinuousReadingView::rowIndexAt(int y) const {
    // A row's bottom margin belongs to the row below it: with the next chapter's heading at the top
    // of the view, that chapter is the one read, though the margin of the last is still above it.
    qsizetype last = -1;
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        const DodozadAre::FixedChapterView* row = rows_.at(i);
        if (!row || row->height() <= 0) continue;
        const double top = documentY(row);
        if (top > y) break;
        last = i;
        const double textEnd = top + row->height() - row->textView()->textContainerInset().y();
        if (y < textEnd) return i;
    }
    // Past the last text: the row below the margin, or the last one.
    for (qsizetype i = last + 1; i < rows_.size(); ++i)
        if (rows_.at(i) && rows_.at(i)->height() > 0) return i;
    return last;
}

int ContinuousReadingView::readingLine() const {
    return verticalScrollBar()->value() + int(DodozadAre::RailTextView::readingLineDepth);
}

std::optional<ContinuousReadingView::ChapterRef> ContinuousReadingView::chapterAtTop() const {
    const qsizetype index = rowIndexAt(readingLine());
    if (index < 0) return std::nullopt;
    return chapters_.at(index);
}

void ContinuousReadingView::captureAnchor() {
    // The anchor is the verse read at the top, so a resize keeps that verse, not a sliver above it.
    const int top = verticalScrollBar()->value();
    const qsizetype index = rowIndexAt(readingLine());
    if (index < 0) return;
    const DodozadAre::RailTextView* text = rows_.at(index)->textView();
    const double local = top - documentY(text);
    Anchor anchor{chapters_.at(index), std::nullopt, local};
    const auto verseFrom = [text](double y) -> std::optional<std::pair<std::int64_t, double>> {
        const auto verse = text->verseAtY(std::max(y, 0.0));
        const auto verseTop = verse ? text->rectForVerse(*verse) : std::nullopt;
        if (!verseTop) return std::nullopt;
        return std::pair{*verse, *verseTop};
    };
    // A verse whose first line is at the top edge is the one kept there (a one-line verse ends
    // above the reading line, and keeping the next would push it out of a narrowed view).
    auto kept = verseFrom(local);
    if (!kept || kept->second < local - 1)
        kept = verseFrom(local + DodozadAre::RailTextView::readingLineDepth);
    if (kept) anchor = {anchor.chapter, kept->first, local - kept->second};
    anchor_ = anchor;
}

std::optional<double> ContinuousReadingView::anchorY() const {
    if (!anchor_) return std::nullopt;
    const qsizetype index = chapters_.indexOf(anchor_->chapter);
    if (index < 0 || !rows_.at(index)) return std::nullopt;
    const DodozadAre::RailTextView* text = rows_.at(index)->textView();
    double y = documentY(text) + anchor_->offset;
    if (anchor_->verse) {
        const auto verseTop = text->rectForVerse(*anchor_->verse);
        if (!verseTop) return std::nullopt;
        y += *verseTop;
    }
    return y;
}

void ContinuousReadingView::applyAnchor() {
    const std::optional<double> y = anchorY();
    if (!y) return;
    const int target = int(std::lround(*y));
    QScrollBar* bar = verticalScrollBar();
    if (bar->value() == target) return;
    // Short of the target when the text below ends first; the anchor stays for when more comes.
    ++quiet_;
    bar->setValue(target);
    --quiet_;
}

void ContinuousReadingView::land() {
    settleLayout();
    // The chapters after the anchor's fill the view below it, so it can come to the top.
    for (int added = 0; added < 64; ++added) {
        const std::optional<double> y = anchorY();
        const DodozadAre::FixedChapterView* last = rows_.isEmpty() ? nullptr : rows_.last().data();
        if (!y || !last) break;
        if (*y + viewport()->height() <= documentY(last) + last->height()) break;
        const qsizetype before = chapters_.size();
        appendNextChapter();
        if (chapters_.size() == before) break;
    }
    applyAnchor();
}

// A scroll area hints its content's size, as far as 36 by 24 lines; the rows' hints are their texts
// laid out at a stand-in width, before the column has its own. The column fills the place it is
// given, and its rows run longer than that bound: it hints the bound without asking them.
QSize ContinuousReadingView::sizeHint() const {
    const int line = fontMetrics().height();
    return QSize(36 * line, 24 * line);
}

void ContinuousReadingView::resizeEvent(QResizeEvent* event) {
    // The rows take their heights at the new width; the verse that was at the top stays there.
    ++quiet_;
    QScrollArea::resizeEvent(event);
    if (isVisible()) land();
    --quiet_;
    scheduleAppearanceCheck();
}

void ContinuousReadingView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // A column made or moved while hidden lands once it has its size.
    ++quiet_;
    land();
    --quiet_;
    scheduleAppearanceCheck();
}

bool ContinuousReadingView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == stack_ && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        scheduleAppearanceCheck();
    return QScrollArea::eventFilter(watched, event);
}

void ContinuousReadingView::scheduleAppearanceCheck() {
    if (checkScheduled_) return;
    checkScheduled_ = true;
    QPointer<ContinuousReadingView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->checkScheduled_ = false;
        self->checkAppearances();
    });
}

void ContinuousReadingView::settleLayout() {
    // The layout pass the event loop would run next, now: the stack as tall as its rows at the
    // column's width, as the scroll area makes it, and the rows placed in it. Rows just added
    // otherwise still stand where they were made, or squeezed into the stack's old height.
    const int width = viewport()->width();
    const QSize size(width, std::max(viewport()->height(), stack_->heightForWidth(width)));
    if (stack_->size() != size) stack_->resize(size);
    layout_->activate();
}

void ContinuousReadingView::checkAppearances() {
    if (!isVisible()) return;
    settleLayout();
    if (prependWanted_) {
        prependWanted_ = false;
        if (verticalScrollBar()->value() < prependThreshold) prependPreviousChapter();
    }
    const int top = verticalScrollBar()->value();
    const QRect visible(0, top, viewport()->width(), viewport()->height());
    // Appearing can append a row, which changes the list: walk a copy.
    const QList<ChapterRef> chapters = chapters_;
    for (const ChapterRef& ref : chapters) {
        const qsizetype index = chapters_.indexOf(ref);
        if (index < 0 || !rows_.at(index)) continue;
        const QRect area(0, int(documentY(rows_.at(index))), stack_->width(), rows_.at(index)->height());
        if (area.height() <= 0 || !area.intersects(visible)) continue;
        if (appeared_.at(index)) continue;
        appeared_[index] = true;
        appendAfter(ref);
    }
    // The reader follows the chapter read at the top of the view, not every row that peeks in.
    const std::optional<ChapterRef> atTop = chapterAtTop();
    if (atTop && !(followed_ && *followed_ == *atTop)) {
        followed_ = atTop;
        chapterAppeared(*atTop);
    }
}

}  // namespace app
