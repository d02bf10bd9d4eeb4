// The reading view's text and geometry: the column and insets, its enclosing scroll area, where
// verses are and scrolling to them, the top-visible-verse report, and painting the rails and the
// study-word highlight. The margin column and the interaction have files of their own.
#include "DodozadAre/RailTextView.h"

#include "DodozadAre/ChapterTextAttributes.h"
#include "DodozadAre/Fonts.h"
#include "DodozadAre/MarginButtons.h"
#include "DodozadAre/Tokens.h"
#include "platform/Debouncer.h"
#include "platform/Popover.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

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

RailTextView::RailTextView(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    // Selectable with the mouse only: a read-only text shows no caret. The keys scroll the chapter
    // instead (keyPressEvent); Ctrl+A and Ctrl+C still select and copy.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFocusPolicy(Qt::StrongFocus);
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
    // Each change lays the whole document out again: set only what differs, and hold the margins'
    // relayout in an edit block so that a new width and new margins cost one pass, not two.
    QTextCursor batch(document());
    batch.beginEditBlock();
    if (format != document()->rootFrame()->frameFormat()) document()->rootFrame()->setFrameFormat(format);
    if (lineWrapColumnOrWidth() != page) setLineWrapColumnOrWidth(page);
    batch.endEditBlock();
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
    // A saved offset comes from tab state: one beyond what an int holds scrolls to the end, not to
    // whatever its low bits say.
    const double target = frameInClip()->top() + y;
    if (std::isnan(target)) return;
    const double limit = std::numeric_limits<int>::max();
    area->verticalScrollBar()->setValue(int(std::lround(std::clamp(target, -limit, limit))));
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

// --- Rails and highlights ---

QList<RailTextView::RailRun> RailTextView::collectRailRuns() const {
    QList<RailRun> runs;
    const int length = textLength();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.position() >= length) break;
        const auto color = Attr::blockRailColor(block);
        if (!color) continue;  // unrailed paragraphs neither start nor end a run
        const std::int64_t turn = Attr::blockTurn(block).value_or(-1);
        const QRectF rect = document()->documentLayout()->blockBoundingRect(block);
        if (!runs.isEmpty() && runs.last().turn == turn)
            runs.last().rect = runs.last().rect.united(rect);
        else
            runs.append({turn, *color, rect});
    }
    return runs;
}

std::pair<QRectF, QRectF> RailTextView::railBars(const RailRun& run, double originX, double columnWidth,
                                                 double tokenScale) {
    const double width = 2 * tokenScale;
    const double inset = std::min(0.18 * run.rect.height(), 2.5 * tokenScale);
    const double top = run.rect.top() + inset;
    const double height = run.rect.height() - 2 * inset;
    return {QRectF(originX, top, width, height), QRectF(originX + columnWidth - width, top, width, height)};
}

void RailTextView::drawRails(QPainter& painter) const {
    const double column = containerWidth_ > 0 ? containerWidth_ : width();
    for (const RailRun& run : collectRailRuns()) {
        const auto [left, right] = railBars(run, inset_.x(), column, tokenScale);
        const QColor color = run.color.resolve();
        painter.fillRect(left, color);
        painter.fillRect(right, color);
    }
}

void RailTextView::highlightStudyWords(const QStringList& words, std::int64_t verse) {
    clearStudyHighlight();
    if (textLength() < 1 || words.isEmpty()) return;
    QSet<QString> targets;
    for (const QString& word : words) targets.insert(word.toLower());
    static const QRegularExpression pattern(QStringLiteral("[A-Za-z'\u2019]+"));

    // The verse's stretches of text, paragraph by paragraph.
    auto search = [&](int start, const QString& text) {
        for (auto it = pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            QString candidate = match.captured();
            candidate.replace(QChar(0x2019), QChar('\''));
            if (targets.contains(candidate.toLower()))
                studyHighlightRanges_.append(
                    {start + int(match.capturedStart()), int(match.capturedLength())});
        }
    };
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const bool whole = Attr::blockVerse(block) == verse;
        int runStart = -1;
        QString runText;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (whole || Attr::fragmentVerse(fragment) == verse) {
                if (runStart < 0) runStart = fragment.position();
                runText += fragment.text();
            } else if (runStart >= 0) {
                search(runStart, runText);
                runStart = -1;
                runText.clear();
            }
        }
        if (runStart >= 0) search(runStart, runText);
    }
    viewport()->update();
}

void RailTextView::clearStudyHighlight() {
    if (studyHighlightRanges_.isEmpty()) return;
    studyHighlightRanges_.clear();
    viewport()->update();
}

void RailTextView::drawStudyHighlights(QPainter& painter) const {
    if (studyHighlightRanges_.isEmpty()) return;
    QColor fill = Tokens::accent().resolve();
    fill.setAlphaF(0.22);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const int length = textLength();
    for (const TextRange& range : studyHighlightRanges_) {
        // A range that no longer fits the text is skipped.
        if (range.location < 0 || range.length <= 0 || range.location + range.length > length) continue;
        const int end = range.location + range.length;
        for (QTextBlock block = document()->findBlock(range.location);
             block.isValid() && block.position() < end; block = block.next()) {
            QTextLayout* layout = block.layout();
            const QPointF origin = document()->documentLayout()->blockBoundingRect(block).topLeft();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const int lineStart = block.position() + line.textStart();
                const int lineEnd = lineStart + line.textLength();
                const int a = std::max(range.location, lineStart), b = std::min(end, lineEnd);
                if (a >= b) continue;
                const double x1 = line.cursorToX(a - block.position()),
                             x2 = line.cursorToX(b - block.position());
                const QRectF segment(origin.x() + std::min(x1, x2), origin.y() + line.y(), std::abs(x2 - x1),
                                     line.height());
                painter.drawRoundedRect(segment.adjusted(-2.5, -1, 2.5, 1), 3, 3);
            }
        }
    }
}

void RailTextView::paintEvent(QPaintEvent* event) {
    QTextEdit::paintEvent(event);
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    drawStudyHighlights(painter);
    drawRails(painter);
    if (focusRingShown_ && hasFocus()) {
        QColor ring = Tokens::accent().resolve();
        ring.setAlphaF(0.55);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(visibleRect().adjusted(3, 3, -3, -3), 6, 6);
    }
}

}  // namespace DodozadAre
