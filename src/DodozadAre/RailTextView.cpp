#include "DodozadAre/RailTextView.h"

#include "DodozadAre/ChapterTextAttributes.h"
#include "DodozadAre/Tokens.h"
#include "platform/Debouncer.h"

#include <QAbstractTextDocumentLayout>
#include <QNativeGestureEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextFrame>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace DodozadAre {

namespace Attr = ChapterTextAttributes;

namespace {

std::optional<std::int64_t> charVerse(const QTextFragment& fragment) {
    const QTextCharFormat format = fragment.charFormat();
    if (!format.hasProperty(Attr::verseID)) return std::nullopt;
    return format.property(Attr::verseID).toLongLong();
}

// Where the text first carries the verse: the start of the first run whose verse it is.
std::optional<int> firstPositionOfVerse(const QTextDocument& document, std::int64_t verse) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (Attr::blockVerse(block) == verse) return block.position();
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (charVerse(it.fragment()) == verse) return it.fragment().position();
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
            if (auto verse = charVerse(fragment)) return verse;
        }
    }
    return std::nullopt;
}

}  // namespace

RailTextView::RailTextView(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Tokens::paper().resolve());
    palette.setColor(QPalette::Text, Tokens::ink().resolve());
    setPalette(palette);
    viewport()->setAutoFillBackground(true);
    document()->setDocumentMargin(0);

    visibleVerseDebounce_ = new platform::Debouncer(timing_.visibleVerseMs, this);
    // Queued: the layout reports size changes from inside painting, where resizing is unwelcome.
    connect(
        document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        [this] { fitHeightToText(); }, Qt::QueuedConnection);
    layoutMeasure();
}

RailTextView::~RailTextView() = default;

void RailTextView::setTiming(ReadingTiming timing) {
    timing_ = timing;
    visibleVerseDebounce_->setInterval(timing.visibleVerseMs);
}

void RailTextView::setTracksTextHeight(bool on) {
    tracksTextHeight_ = on;
    fitHeightToText();
}

void RailTextView::fitHeightToText() {
    // The text never scrolls inside the view: its own scroll position stays at the origin.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    if (!tracksTextHeight_) return;
    int height = int(std::ceil(document()->size().height()));
    if (isDocumentView()) height = std::max(height, enclosingScrollArea()->viewport()->height());
    if (height != this->height()) resize(width(), height);
}

int RailTextView::textLength() const { return std::max(0, document()->characterCount() - 1); }

void RailTextView::textReplaced() {
    applyGeometryToDocument();
    fitHeightToText();
    viewport()->update();
}

// --- Layout ---

double RailTextView::fittedMeasure(double width, double measure) {
    const double room = std::min(width - 48, measure);
    if (measure - 0.5 > room) measure = std::max(std::floor(room / 16) * 16, 100.0);
    return measure;
}

void RailTextView::layoutMeasure() {
    const double width = this->width();
    double m = measure;
    if (isDocumentView() && !marginNotes.isEmpty() && m > width - 220)
        m = std::max(0.82 * measure, std::floor((width - 220) / 16) * 16);
    m = fittedMeasure(width, m);
    const QPointF inset(std::max((width - m) * 0.5, 24.0), 48);
    bool changed = false;
    if (inset.x() != inset_.x() || inset.y() != inset_.y()) {
        inset_ = inset;
        changed = true;
    }
    if (std::abs(containerWidth_ - m) > 0.5) {
        containerWidth_ = m;
        changed = true;
    }
    if (changed) applyGeometryToDocument();
}

void RailTextView::applyGeometryToDocument() {
    // The column is the root frame's content: the insets are its margins, and the page is the
    // column with both insets, whole pixels wide; the right margin takes up the rounding.
    const int page = int(std::ceil(2 * inset_.x() + containerWidth_));
    QTextFrameFormat format = document()->rootFrame()->frameFormat();
    format.setLeftMargin(inset_.x());
    format.setRightMargin(std::max(0.0, page - inset_.x() - containerWidth_));
    format.setTopMargin(inset_.y());
    format.setBottomMargin(inset_.y());
    format.setPadding(0);
    document()->rootFrame()->setFrameFormat(format);
    setLineWrapColumnOrWidth(page);
}

// --- Scroll areas ---

QAbstractScrollArea* RailTextView::enclosingScrollArea() const {
    const QWidget* child = this;
    for (QWidget* parent = parentWidget(); parent; child = parent, parent = parent->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(parent); area && area->viewport() == child)
            return area;
    return nullptr;
}

bool RailTextView::isDocumentView() const {
    auto* area = qobject_cast<QScrollArea*>(enclosingScrollArea());
    return area && area->widget() == this;
}

std::optional<QRectF> RailTextView::frameInClip() const {
    QAbstractScrollArea* area = enclosingScrollArea();
    if (!area) return std::nullopt;
    const QPoint topLeft = mapTo(area->viewport(), QPoint(0, 0));
    return QRectF(topLeft.x() + area->horizontalScrollBar()->value(),
                  topLeft.y() + area->verticalScrollBar()->value(), width(), height());
}

std::optional<QRectF> RailTextView::clipBounds() const {
    QAbstractScrollArea* area = enclosingScrollArea();
    if (!area) return std::nullopt;
    return QRectF(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value(),
                  area->viewport()->width(), area->viewport()->height());
}

QRectF RailTextView::visibleRect() const {
    const auto frame = frameInClip();
    const auto bounds = clipBounds();
    if (!frame || !bounds) return QRectF(rect());
    return bounds->translated(-frame->topLeft()).intersected(QRectF(rect()));
}

// --- Verses ---

std::optional<double> RailTextView::rectForVerse(std::int64_t verse) const {
    if (textLength() < 1) return std::nullopt;
    const auto position = firstPositionOfVerse(*document(), verse);
    if (!position) return std::nullopt;
    const QTextBlock block = document()->findBlock(*position);
    if (!block.isValid()) return std::nullopt;
    // Lays the text out up to the paragraph; its lines' top edge, below its spacing.
    const QRectF rect = document()->documentLayout()->blockBoundingRect(block);
    if (rect.isNull()) return std::nullopt;
    return rect.top();
}

bool RailTextView::isVerseVisible(std::int64_t verse, bool clip) const {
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

void RailTextView::scrollPoint(double y) {
    QAbstractScrollArea* area = enclosingScrollArea();
    if (!area) return;
    area->verticalScrollBar()->setValue(int(std::lround(frameInClip()->top() + y)));
}

void RailTextView::scrollToVerse(std::int64_t verse) {
    if (const auto y = rectForVerse(verse)) scrollPoint(std::max(*y - 16, 0.0));
}

void RailTextView::scrollClipToVerse(std::int64_t verse) {
    const auto y = rectForVerse(verse);
    const auto frame = frameInClip();
    if (!y || !frame) return;
    const double target = std::max(*y + frame->top() - 16, 0.0);
    enclosingScrollArea()->verticalScrollBar()->setValue(int(std::lround(target)));
}

void RailTextView::focusVerse(std::int64_t verse, bool clip, int attemptsLeft, int stableChecks) {
    if (isVerseVisible(verse, clip)) {
        if (stableChecks > 3 || attemptsLeft <= 0) return;
    } else {
        clip ? scrollClipToVerse(verse) : scrollToVerse(verse);
        if (attemptsLeft <= 0) return;
    }
    const int count = isVerseVisible(verse, clip) ? stableChecks + 1 : 0;
    scheduleFocusRetry(verse, clip, attemptsLeft, count);
}

void RailTextView::retryFocusScroll(std::int64_t verse, bool clip, int attemptsLeft, int stableChecks) {
    --attemptsLeft;
    emit focusStepped(verse, attemptsLeft, stableChecks);
    const bool visible = isVerseVisible(verse, clip);
    if (visible && stableChecks > 3) return;
    if (!visible) clip ? scrollClipToVerse(verse) : scrollToVerse(verse);
    if (attemptsLeft <= 0) return;
    const int count = isVerseVisible(verse, clip) ? stableChecks + 1 : 0;
    scheduleFocusRetry(verse, clip, attemptsLeft, count);
}

void RailTextView::scheduleFocusRetry(std::int64_t verse, bool clip, int attemptsLeft, int stableChecks) {
    // The view is the timer's context: a closed view drops its pending steps.
    QTimer::singleShot(timing_.focusRetryMs, this, [this, verse, clip, attemptsLeft, stableChecks] {
        retryFocusScroll(verse, clip, attemptsLeft, stableChecks);
    });
}

std::optional<std::int64_t> RailTextView::verseAtY(double y) const {
    const int length = textLength();
    if (length < 1) return std::nullopt;
    const QPointF point(inset_.x() + 2, std::max(y, 0.0));
    int index = document()->documentLayout()->hitTest(point, Qt::FuzzyHit);
    if (index < 0 || index >= length) {
        if (y < inset_.y() + 60)
            index = 0;
        else
            return std::nullopt;
    }
    return firstVerseFrom(*document(), index);
}

// --- Visible verse ---

void RailTextView::attachClipObserver() {
    QAbstractScrollArea* area = enclosingScrollArea();
    if (!area || area == observedClip_) return;
    if (observedClip_) disconnect(clipConnection_);
    observedClip_ = area;
    clipConnection_ = connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
                              [this] { debounceTopVisibleVerse(); });
}

void RailTextView::debounceTopVisibleVerse() {
    if (!onTopVisibleVerse) return;
    visibleVerseDebounce_->schedule([this] { reportTopVisibleVerse(); });
}

void RailTextView::reportTopVisibleVerse() {
    const auto frame = frameInClip();
    const auto bounds = clipBounds();
    if (!frame || !bounds || !parentWidget()) return;
    const double top = bounds->top();
    if (!(frame->top() <= top && top < frame->bottom())) return;
    const auto verse = verseAtY(top - frame->top() + 24);
    if (verse && onTopVisibleVerse) onTopVisibleVerse(*verse);
}

// --- Events ---

void RailTextView::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    layoutMeasure();
    scheduleMarginRebuild();
    attachClipObserver();
}

void RailTextView::showEvent(QShowEvent* event) {
    QTextEdit::showEvent(event);
    attachClipObserver();
}

bool RailTextView::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        const bool result = QTextEdit::event(event);
        attachClipObserver();
        return result;
    }
    return QTextEdit::event(event);
}

bool RailTextView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        // A pinch is the host's to interpret; the view never zooms by itself.
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture && onMagnify) onMagnify(gesture->value());
        event->accept();
        return true;
    }
    return QTextEdit::viewportEvent(event);
}

void RailTextView::wheelEvent(QWheelEvent* event) {
    // The view never scrolls (nor zooms) itself: the wheel goes on to the enclosing scroll area.
    event->ignore();
}

// --- Margin column ---

void RailTextView::invalidateMarginCaches() {}

void RailTextView::scheduleMarginRebuild() {
    if (marginRebuildScheduled_) return;
    marginRebuildScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        marginRebuildScheduled_ = false;
        buildMarginColumn();
    });
}

void RailTextView::buildMarginColumn() {}

}  // namespace DodozadAre
