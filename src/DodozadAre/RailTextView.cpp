/*
 * Ties a read-only QTextEdit to its four helper objects: public calls are forwarded to them, and
 * Qt's events are shared out between them and the base class. Resize, show, focus and paint events
 * go to the base first; mouse and key events go to the interaction helper first and reach the base
 * only when it declines them. Height follows the text in a loop: a new layout size queues
 * fitHeightToText, which resizes the view, and resizeEvent measures the column again. The fade of
 * the verse mark is run from here, while the overlays hold its strength. After the document's
 * content is replaced, textReplaced has to be called.
 */
#include "DodozadAre/RailTextView.h"

#include "DodozadAre/ChapterTextAttributes.h"
#include "DodozadAre/Tokens.h"
#include "platform/AppearanceFollower.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <memory>

namespace DodozadAre {

RailTextView::RailTextView(QWidget* parent) : QTextEdit(parent) {
    // QTextEdit picks its own interaction flags when made read-only, so this has to come before
    // the narrower flags set below.
    setReadOnly(true);
    // Selectable with the mouse only: a read-only text shows no caret. The keys scroll the chapter
    // instead (keyPressEvent); Ctrl+A and Ctrl+C still select and copy.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Focus by Tab as well as by click, since scrolling with the keys needs the focus.
    setFocusPolicy(Qt::StrongFocus);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    // This only hides the bars. Their values can still move, which is why fitHeightToText sets
    // both back to 0.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lines wrap at the column's width, which can be narrower than the widget.
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    applyPaperAndInk();
    viewport()->setAutoFillBackground(true);
    // Qt's default margin would add to the insets that the geometry works out.
    document()->setDocumentMargin(0);

    geometry_ = std::make_unique<RailTextGeometry>(*this);
    overlays_ = std::make_unique<RailTextOverlays>(*this);
    margin_ = std::make_unique<RailMarginColumn>(*this);
    interaction_ = std::make_unique<RailTextInteraction>(*this);
    // Set once margin_ exists, because the callback uses it without a check.
    geometry_->onClipMoved = [this] { margin_->clipMoved(); };
    // A change of appearance re-colours the text in place (its colours carry their tokens) and the
    // margin column, whose labels take their colours when placed.
    platform::AppearanceFollower::follow(this, [this] {
        applyPaperAndInk();
        ChapterTextAttributes::applyAppearance(*document(), Tokens::currentAppearance());
        margin_->invalidateCaches();
        margin_->scheduleRebuild();
        viewport()->update();
    });
    // Queued: the layout reports size changes from inside painting, where resizing is unwelcome.
    connect(
        document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        [this] { fitHeightToText(); }, Qt::QueuedConnection);
    // Gives the column a first width without waiting for a resize event.
    layoutMeasure();
}

RailTextView::~RailTextView() = default;

// Only the visible-verse interval is pushed on to the geometry; the other two are kept here and
// read through timing().
void RailTextView::setTiming(ReadingTiming timing) {
    timing_ = timing;
    geometry_->setVisibleVerseInterval(timing.visibleVerseMs);
}

// Turning tracking on fits the height at once; turning it off leaves the height as it is.
void RailTextView::setTracksTextHeight(bool on) {
    tracksTextHeight_ = on;
    fitHeightToText();
}

void RailTextView::fitHeightToText() {
    // The text never scrolls inside the view: its own scroll position stays at the origin.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    if (!tracksTextHeight_) return;
    // Rounded up so that the last line is not cut: a text 812.3 high needs 813.
    int height = int(std::ceil(document()->size().height()));
    // As the scroll area's own widget, a short text still fills the visible height, so the page
    // has no bare strip below it.
    if (isDocumentView()) height = std::max(height, enclosingScrollArea()->viewport()->height());
    // Resizing lays the column out again, which can report a new size and queue another call here.
    // Doing nothing once the height fits lets that cycle end.
    if (height != this->height()) resize(width(), height);
}

// Qt counts the final paragraph break as a character, so an empty document has a count of 1 and a
// length of 0.
int RailTextView::textLength() const { return std::max(0, document()->characterCount() - 1); }

// The column and insets are applied before the height is fitted, since the height depends on where
// the lines wrap. Replace the content and not the QTextDocument itself: the constructor's
// size-change connection belongs to the layout of that document.
void RailTextView::textReplaced() {
    // A mark belongs to the text it was made on.
    clearVerseMark();
    geometry_->applyToDocument();
    fitHeightToText();
    viewport()->update();
}

// --- Layout, scroll areas and verses ---

void RailTextView::layoutMeasure() { geometry_->layoutMeasure(); }
double RailTextView::fittedMeasure(double width, double measure) {
    return RailTextGeometry::fittedMeasure(width, measure);
}
QAbstractScrollArea* RailTextView::enclosingScrollArea() const { return geometry_->enclosingScrollArea(); }
bool RailTextView::isDocumentView() const { return geometry_->isDocumentView(); }
QRectF RailTextView::visibleRect() const { return geometry_->visibleRect(); }
std::optional<double> RailTextView::rectForVerse(std::int64_t verse) const {
    return geometry_->rectForVerse(verse);
}
bool RailTextView::isVerseVisible(std::int64_t verse, bool clip) const {
    return geometry_->isVerseVisible(verse, clip);
}
void RailTextView::scrollPoint(double y) { geometry_->scrollPoint(y); }
void RailTextView::scrollToVerse(std::int64_t verse) { geometry_->scrollToVerse(verse); }
void RailTextView::scrollClipToVerse(std::int64_t verse) { geometry_->scrollClipToVerse(verse); }
void RailTextView::focusVerse(std::int64_t verse, bool clip, int attemptsLeft, int stableChecks) {
    geometry_->focusVerse(verse, clip, attemptsLeft, stableChecks);
}
void RailTextView::retryFocusScroll(std::int64_t verse, bool clip, int attemptsLeft, int stableChecks) {
    geometry_->retryFocusScroll(verse, clip, attemptsLeft, stableChecks);
}
void RailTextView::scheduleFocusRetry(std::int64_t verse, bool clip, int attemptsLeft, int stableChecks) {
    geometry_->scheduleFocusRetry(verse, clip, attemptsLeft, stableChecks);
}
void RailTextView::cancelFocus() { geometry_->cancelFocus(); }
int RailTextView::focusGeneration() const { return geometry_->focusGeneration(); }
std::optional<std::int64_t> RailTextView::verseAtY(double y) const { return geometry_->verseAtY(y); }

// --- Rails and highlights ---

QList<RailTextView::RailRun> RailTextView::collectRailRuns() const { return overlays_->collectRailRuns(); }
std::pair<QRectF, QRectF> RailTextView::railBars(const RailRun& run, double originX, double columnWidth,
                                                 double tokenScale) {
    return RailTextOverlays::railBars(run, originX, columnWidth, tokenScale);
}
void RailTextView::highlightStudyWords(const QStringList& words, std::int64_t verse) {
    overlays_->highlightStudyWords(words, verse);
}
void RailTextView::clearStudyHighlight() { overlays_->clearStudyHighlight(); }

void RailTextView::clearVerseMark() {
    // A fade left running would set the mark again on its next tick. It deletes itself once
    // stopped, and the QPointer then turns null, so no stale pointer is used here.
    if (markFade_) markFade_->stop();
    // Strength 0 is what clears the mark; the verse number passed with it does not matter.
    overlays_->setVerseMark(0, 0);
}

// Any earlier mark and its fade are ended first, so two fades never compete for the strength.
void RailTextView::markVerse(std::int64_t verse) {
    clearVerseMark();
    overlays_->setVerseMark(verse, 1.0);
    if (!overlays_->markedVerse()) return;
    auto* fade = new QVariantAnimation(this);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setDuration(markHoldMs + markFadeMs);
    // Held at full strength first, then eased out.
    const double held = double(markHoldMs) / (markHoldMs + markFadeMs);
    // With 900 ms held and 1600 ms fading, held is 900 / 2500 = 0.36. The value stays at 1 up to
    // there and then falls evenly: at 1700 ms, progress 0.68, it is 0.5. The final 0 removes the
    // mark through setVerseMark.
    fade->setKeyValueAt(held, 1.0);
    connect(fade, &QVariantAnimation::valueChanged, this,
            [this, verse](const QVariant& value) { overlays_->setVerseMark(verse, value.toDouble()); });
    markFade_ = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// --- Margin column ---

void RailTextView::applyPaperAndInk() {
    // Starts from the current palette so that only the page and text colours change.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Tokens::paper().resolve());
    palette.setColor(QPalette::Text, Tokens::ink().resolve());
    setPalette(palette);
}

void RailTextView::invalidateMarginCaches() { margin_->invalidateCaches(); }
void RailTextView::scheduleMarginRebuild() { margin_->scheduleRebuild(); }
void RailTextView::buildMarginColumn() { margin_->build(); }
QFont RailTextView::tagFont() const { return margin_->tagFont(); }

// --- Gestures, menus and pasteboard ---

bool RailTextView::scrollByKey(KeyScroll step) { return interaction_->scrollByKey(step); }
int RailTextView::characterIndexForInsertionAtPoint(const QPointF& point) const {
    return interaction_->characterIndexForInsertionAtPoint(point);
}
std::pair<int, int> RailTextView::doubleClickAtIndex(int index) const {
    return interaction_->doubleClickAtIndex(index);
}
QRectF RailTextView::firstRectForCharacterRange(int location, int length) const {
    return interaction_->firstRectForCharacterRange(location, length);
}
QMenu* RailTextView::buildContextMenu(const QPoint& point) { return interaction_->buildContextMenu(point); }
std::optional<QString> RailTextView::writeVerseCallout() const { return interaction_->writeVerseCallout(); }
QString RailTextView::verseCalloutPasteboardType() { return QStringLiteral("app.tovramere.verse-callout"); }
void RailTextView::showGlossPopover(const QString& word, const QString& definition, const QString& webster,
                                    int location, int length, const QString& source) {
    interaction_->showGlossPopover(word, definition, webster, location, length, source);
}
// Calls the base class directly. Going through this class's own mouseDoubleClickEvent would hand
// the click back to mouseDown.
void RailTextView::selectWordAsUsual(QMouseEvent* event) { QTextEdit::mouseDoubleClickEvent(event); }

// --- Events ---

void RailTextView::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    geometry_->layoutMeasure();
    margin_->scheduleRebuild();
    geometry_->attachClipObserver();
}

void RailTextView::showEvent(QShowEvent* event) {
    QTextEdit::showEvent(event);
    geometry_->attachClipObserver();
}

bool RailTextView::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        // The base class takes in the new parent first; the clip observer is then attached again,
        // because the enclosing scroll area may be a different one.
        const bool result = QTextEdit::event(event);
        if (geometry_) geometry_->attachClipObserver();  // none yet while the base is being set up
        return result;
    }
    return QTextEdit::event(event);
}

bool RailTextView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        // A pinch is the host's to interpret; the view never zooms by itself.
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture && offers(Request::magnify))
            gestures_->magnify(gesture->value(), bodySize);
        // Every native gesture ends here, including one that is no pinch or that the host does not
        // answer, so none reaches QTextEdit.
        event->accept();
        return true;
    }
    return QTextEdit::viewportEvent(event);
}

void RailTextView::wheelEvent(QWheelEvent* event) {
    // The view never scrolls (nor zooms) itself: the wheel goes on to the enclosing scroll area.
    event->ignore();
}

void RailTextView::paintEvent(QPaintEvent* event) {
    QTextEdit::paintEvent(event);
    // Made only after the base class has painted the text, since a widget takes one active painter
    // at a time. Text and viewport share coordinates because the view's own scroll position is
    // kept at 0. The highlight and the mark lie over the letters, so their fills have to be
    // translucent.
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    overlays_->drawStudyHighlights(painter);
    overlays_->drawVerseMark(painter);
    overlays_->drawRails(painter);
    if (interaction_->focusRingShown() && hasFocus()) {
        QColor ring = Tokens::accent().resolve();
        ring.setAlphaF(0.55);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        // Drawn around the visible part, not the whole tall view. The 3-pixel inset keeps the
        // 2-pixel stroke inside the edge, where it would otherwise be clipped.
        painter.drawRoundedRect(visibleRect().adjusted(3, 3, -3, -3), 6, 6);
    }
}

void RailTextView::mousePressEvent(QMouseEvent* event) {
    interaction_->hideFocusRing();
    if (!interaction_->mouseDown(event, 1)) QTextEdit::mousePressEvent(event);
}

void RailTextView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second argument is the click count. The focus ring needs no hiding here, as the press
    // that opens a double click has already done it.
    if (!interaction_->mouseDown(event, 2)) QTextEdit::mouseDoubleClickEvent(event);
}

void RailTextView::keyPressEvent(QKeyEvent* event) {
    if (!interaction_->keyPressed(event)) QTextEdit::keyPressEvent(event);
}

void RailTextView::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    interaction_->focusIn(event);
}

void RailTextView::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    // paintEvent draws the ring only while the view has the focus, so a repaint is needed to take
    // it away.
    viewport()->update();
}

void RailTextView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = buildContextMenu(event->pos());
    // popup() returns at once, so the menu has to outlive this function; it deletes itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QMimeData* RailTextView::createMimeDataFromSelection() const {
    // The base class hands over ownership of this object, and it is freed on return. The result
    // must therefore be a separate object that keeps no reference to it; the caller owns that one.
    const std::unique_ptr<QMimeData> standard(QTextEdit::createMimeDataFromSelection());
    return interaction_->selectionMimeData(*standard);
}

}  // namespace DodozadAre
