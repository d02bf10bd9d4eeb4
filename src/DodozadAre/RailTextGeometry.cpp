#include "DodozadAre/RailTextGeometry.h"

#include "DodozadAre/ChapterTextAttributes.h"
#include "DodozadAre/RailTextView.h"
#include "platform/Debouncer.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace DodozadAre {

namespace Attr = ChapterTextAttributes;

namespace {

// Where the text first carries the verse: the start of the first run whose verse it is.
std::optional<int> firstPositionOfVerse(const QTextDocument& document, std::int64_t verse) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (Attr::blockVerse(block) == verse) return block.position();
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (Attr::fragmentVerse(it.fragment()) == verse) return it.fragment().position();
    }
    return std::nullopt;
}

// The first verse the text carries at or after a position.
std::optional<std::int64_t> firstVerseFrom(const QTextDocument& document, int position) {
    for (QTextBlock block = document.findBlock(position); block.isValid(); block = block.next()) {
        if (auto verse = Attr::blockVerse(block)) return verse;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() + fragment.length() <= position) continue;
            if (auto verse = Attr::fragmentVerse(fragment)) return verse;
        }
    }
    return std::nullopt;
}

}  // namespace

RailTextGeometry::RailTextGeometry(RailTextView& view)
    : view_(view), visibleVerseDebounce_(new platform::Debouncer(view.timing().visibleVerseMs, &view)) {}

RailTextGeometry::~RailTextGeometry() {
    // The scroll area may outlive the view's parts for the rest of the view's destruction.
    QObject::disconnect(clipConnection_);
}

void RailTextGeometry::setVisibleVerseInterval(int ms) { visibleVerseDebounce_->setInterval(ms); }

// --- Column ---

double RailTextGeometry::fittedMeasure(double width, double measure) {
    const double room = std::min(width - 48, measure);
    if (measure - 0.5 > room) measure = std::max(std::floor(room / 16) * 16, 100.0);
    return measure;
}

void RailTextGeometry::layoutMeasure() {
    const double width = view_.width();
    double m = view_.measure;
    if (isDocumentView() && !view_.marginNotes.isEmpty() && m > width - 220)
        m = std::max(0.82 * view_.measure, std::floor((width - 220) / 16) * 16);
    m = fittedMeasure(width, m);
    const QPointF inset(std::max((width - m) * 0.5, 24.0), 48);
    inset_ = inset;
    if (std::abs(containerWidth_ - m) > 0.5) containerWidth_ = m;
    // Also when the column is unchanged: a cleared document has lost it, and a text built on a
    // document without it would be laid out once without and again with it.
    applyToDocument();
}

void RailTextGeometry::applyToDocument() {
    QTextDocument* document = view_.document();
    // The column is the root frame's content: the insets are its margins, and the page is the
    // column with both insets, whole pixels wide; the right margin takes up the rounding.
    const int page = int(std::ceil(2 * inset_.x() + containerWidth_));
    QTextFrameFormat format = document->rootFrame()->frameFormat();
    format.setLeftMargin(inset_.x());
    format.setRightMargin(std::max(0.0, page - inset_.x() - containerWidth_));
    format.setTopMargin(inset_.y());
    format.setBottomMargin(inset_.y());
    format.setPadding(0);
    // Each change lays the whole document out again: set only what differs, and hold the margins'
    // relayout in an edit block so that a new width and new margins cost one pass, not two.
    const bool newFormat = format != document->rootFrame()->frameFormat();
    // A view not yet given its width (made before its column is laid out) has only a stand-in one:
    // its document keeps a null page, on which nothing is laid out, so the text built now is laid
    // out once, when the width comes, not also at the stand-in's.
    const bool unsized = !view_.testAttribute(Qt::WA_Resized) && !view_.isVisible();
    const bool nullPage = unsized && !document->pageSize().isNull();
    const bool newWidth =
        !unsized && (view_.lineWrapColumnOrWidth() != page || document->pageSize().isNull());
    if (!newFormat && !nullPage && !newWidth) return;
    // New margins and a new width: the margins go on first, outside the edit block, while the page
    // is null and nothing is laid out, so the width alone lays the text out. Inside the block the
    // width would lay it out at once and the margins again when the block ends.
    const bool marginsFirst = newFormat && newWidth && !nullPage;
    if (marginsFirst) {
        document->setPageSize(QSizeF(0, 0));
        document->rootFrame()->setFrameFormat(format);
    }
    QTextCursor batch(document);
    batch.beginEditBlock();
    if (newFormat && !marginsFirst) document->rootFrame()->setFrameFormat(format);
    if (nullPage) document->setPageSize(QSizeF(0, 0));
    if (newWidth) {
        view_.setLineWrapColumnOrWidth(page);
        if (document->pageSize().isNull()) document->setTextWidth(page);
    }
    batch.endEditBlock();
}

// --- Scroll areas ---

QAbstractScrollArea* RailTextGeometry::enclosingScrollArea() const {
    const QWidget* child = &view_;
    for (QWidget* parent = view_.parentWidget(); parent; child = parent, parent = parent->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(parent); area && area->viewport() == child)
            return area;
    return nullptr;
}

bool RailTextGeometry::isDocumentView() const {
    auto* area = qobject_cast<QScrollArea*>(enclosingScrollArea());
    return area && area->widget() == &view_;
}

std::optional<QRectF> RailTextGeometry::frameInClip() const {
    QAbstractScrollArea* area = enclosingScrollArea();
    if (!area) return std::nullopt;
    const QPoint topLeft = view_.mapTo(area->viewport(), QPoint(0, 0));
    return QRectF(topLeft.x() + area->horizontalScrollBar()->value(),
                  topLeft.y() + area->verticalScrollBar()->value(), view_.width(), view_.height());
}

std::optional<QRectF> RailTextGeometry::clipBounds() const {
    QAbstractScrollArea* area = enclosingScrollArea();
    if (!area) return std::nullopt;
    return QRectF(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value(),
                  area->viewport()->width(), area->viewport()->height());
}

QRectF RailTextGeometry::visibleRect() const {
    const auto frame = frameInClip();
    const auto bounds = clipBounds();
    if (!frame || !bounds) return QRectF(view_.rect());
    return bounds->translated(-frame->topLeft()).intersected(QRectF(view_.rect()));
}

// --- Verses ---

std::optional<double> RailTextGeometry::rectForVerse(std::int64_t verse) const {
    if (view_.textLength() < 1) return std::nullopt;
    const QTextDocument& document = *view_.document();
    const auto position = firstPositionOfVerse(document, verse);
    if (!position) return std::nullopt;
    const QTextBlock block = document.findBlock(*position);
    if (!block.isValid()) return std::nullopt;
    // Lays the text out up to the paragraph; its lines' top edge, below its spacing.
    const QRectF rect = document.documentLayout()->blockBoundingRect(block);
    if (rect.isNull()) return std::nullopt;
    return rect.top();
}

bool RailTextGeometry::isVerseVisible(std::int64_t verse, bool clip) const {
    const auto y = rectForVerse(verse);
    if (!y) return false;
    if (!clip) {
        const QRectF visible = visibleRect();
        return *y >= visible.top() - 1 && *y < visible.bottom() - 24;
    }
    const auto frame = frameInClip();
    const auto bounds = clipBounds();
    if (!frame || !bounds) return false;
    const double top = *y + frame->top();
    return top >= bounds->top() - 1 && top < bounds->bottom() - 24;
}

bool RailTextGeometry::isVerseInPlace(std::int64_t verse, bool clip) const {
    const auto y = rectForVerse(verse);
    if (!y) return false;
    QRectF seen;
    double top = *y;
    if (!clip) {
        seen = visibleRect();
    } else {
        const auto frame = frameInClip();
        const auto bounds = clipBounds();
        if (!frame || !bounds) return false;
        seen = *bounds;
        top += frame->top();
    }
    if (top >= seen.top() - 1 && top < seen.top() + std::max(48.0, seen.height() / 3)) return true;
    const QAbstractScrollArea* area = enclosingScrollArea();
    const bool atEnd = area && area->verticalScrollBar()->value() >= area->verticalScrollBar()->maximum();
    return atEnd && isVerseVisible(verse, clip);
}

void RailTextGeometry::scrollPoint(double y) {
    QAbstractScrollArea* area = enclosingScrollArea();
    if (!area) return;
    // A saved offset comes from tab state: one beyond what an int holds scrolls to the end, not to
    // whatever its low bits say.
    const double target = frameInClip()->top() + y;
    if (std::isnan(target)) return;
    const double limit = std::numeric_limits<int>::max();
    area->verticalScrollBar()->setValue(int(std::lround(std::clamp(target, -limit, limit))));
}

std::optional<double> RailTextGeometry::scrollTargetForVerse(std::int64_t verse) const {
    const auto y = rectForVerse(verse);
    if (!y) return std::nullopt;
    // The first verse shows the chapter from its top, heading and all.
    if (verse == 1) return 0.0;
    return std::max(*y - 16, 0.0);
}

void RailTextGeometry::scrollToVerse(std::int64_t verse) {
    if (const auto y = scrollTargetForVerse(verse)) scrollPoint(*y);
}

void RailTextGeometry::scrollClipToVerse(std::int64_t verse) {
    const auto y = scrollTargetForVerse(verse);
    const auto frame = frameInClip();
    if (!y || !frame) return;
    const double target = std::max(*y + frame->top(), 0.0);
    enclosingScrollArea()->verticalScrollBar()->setValue(int(std::lround(target)));
}

void RailTextGeometry::focusVerse(std::int64_t verse, bool clip, int attemptsLeft, int stableChecks) {
    if (isVerseInPlace(verse, clip)) {
        if (stableChecks > 3 || attemptsLeft <= 0) return;
    } else {
        clip ? scrollClipToVerse(verse) : scrollToVerse(verse);
        if (attemptsLeft <= 0) return;
    }
    const int count = isVerseInPlace(verse, clip) ? stableChecks + 1 : 0;
    scheduleFocusRetry(verse, clip, attemptsLeft, count);
}

void RailTextGeometry::retryFocusScroll(std::int64_t verse, bool clip, int attemptsLeft, int stableChecks) {
    --attemptsLeft;
    emit view_.focusStepped(verse, attemptsLeft, stableChecks);
    const bool visible = isVerseInPlace(verse, clip);
    if (visible && stableChecks > 3) return;
    if (!visible) clip ? scrollClipToVerse(verse) : scrollToVerse(verse);
    if (attemptsLeft <= 0) return;
    const int count = isVerseInPlace(verse, clip) ? stableChecks + 1 : 0;
    scheduleFocusRetry(verse, clip, attemptsLeft, count);
}

void RailTextGeometry::scheduleFocusRetry(std::int64_t verse, bool clip, int attemptsLeft, int stableChecks) {
    // The view is the timer's context: a closed view drops its pending steps; a newer focus (or a
    // jump elsewhere) drops them too.
    const int generation = focusGeneration_;
    QTimer::singleShot(view_.timing().focusRetryMs, &view_,
                       [this, verse, clip, attemptsLeft, stableChecks, generation] {
                           if (generation == focusGeneration_)
                               retryFocusScroll(verse, clip, attemptsLeft, stableChecks);
                       });
}

std::optional<std::int64_t> RailTextGeometry::verseAtY(double y) const {
    const int length = view_.textLength();
    if (length < 1) return std::nullopt;
    const QTextDocument& document = *view_.document();
    const QPointF point(inset_.x() + 2, std::max(y, 0.0));
    int index = document.documentLayout()->hitTest(point, Qt::FuzzyHit);
    if (index < 0 || index >= length) {
        if (y < inset_.y() + 60)
            index = 0;
        else
            return std::nullopt;
    }
    return firstVerseFrom(document, index);
}

// --- Visible verse ---

void RailTextGeometry::attachClipObserver() {
    QAbstractScrollArea* area = enclosingScrollArea();
    if (!area || area == observedClip_) return;
    if (observedClip_) {
        QObject::disconnect(clipConnection_);
        QObject::disconnect(rangeConnection_);
    }
    observedClip_ = area;
    clipConnection_ = QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, &view_, [this] {
        if (onClipMoved) onClipMoved();
        debounceTopVisibleVerse();
    });
    rangeConnection_ = QObject::connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, &view_, [this] {
        if (onClipMoved) onClipMoved();
    });
}

void RailTextGeometry::debounceTopVisibleVerse() {
    if (!view_.offers(RailTextView::Request::topVisibleVerse)) return;
    visibleVerseDebounce_->schedule([this] { reportTopVisibleVerse(); });
}

void RailTextGeometry::reportTopVisibleVerse() {
    const auto frame = frameInClip();
    const auto bounds = clipBounds();
    if (!frame || !bounds || !view_.parentWidget()) return;
    // The line read, a little below the edge, where a column's labels take their chapter too.
    const double line = bounds->top() + RailTextView::readingLineDepth;
    // A view's bottom margin belongs to the view below it (the next chapter of a column, whose
    // heading is then what the reader sees at the top); the top margin of the first is its own.
    const double margin = inset_.y();
    if (!(frame->top() - margin <= line && line < frame->bottom() - margin)) return;
    const auto verse = verseAtY(std::max(line - frame->top(), 0.0));
    if (verse && view_.offers(RailTextView::Request::topVisibleVerse))
        view_.gestures()->showVerseAtTop(view_.verseRef(*verse));
}

}  // namespace DodozadAre
