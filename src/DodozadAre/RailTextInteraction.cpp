/*
 * Turns the reading view's keyboard, focus, mouse, context-menu and copy events into scrolling, a
 * gloss popover and calls on the host's gesture object. Clicks and menus work through document
 * positions: a point becomes a position, the text attributes there say which verse, link or gloss
 * it belongs to, and the range becomes a rectangle again to anchor whatever opens. Those requests
 * go to the host only after view_.offers() accepts them, and the ones that are deferred ask again
 * when they run. Copying starts from the selection instead: it is rebuilt as readable text, the
 * verses it touches are found, and both are combined into the clipboard formats. The only state
 * kept between events is the focus ring flag and one reusable gloss popover.
 */
#include "DodozadAre/RailTextInteraction.h"

#include "DodozadAre/ChapterTextAttributes.h"
#include "DodozadAre/Fonts.h"
#include "DodozadAre/RailTextView.h"
#include "DodozadAre/SelectionMarkdown.h"
#include "DodozadAre/Tokens.h"
#include "platform/Popover.h"

#include <QAbstractScrollArea>
#include <QAbstractTextDocumentLayout>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace DodozadAre {

using Request = RailTextView::Request;

namespace Attr = ChapterTextAttributes;

namespace {

// The selected text as a reader would type it: paragraph and line breaks as line feeds, and each
// verse number parted from its words by a space ("16 For God…"), since on screen only its size
// and raised baseline set it apart.
QString plainSelection(const QTextCursor& cursor) {
    // The selection is the half-open range from start to end. Blocks are walked until one begins
    // at or after end, and each fragment is clipped to the range, so the first and last pieces may
    // be partial.
    const int start = cursor.selectionStart(), end = cursor.selectionEnd();
    const QTextDocument& document = *cursor.document();
    QString text;
    // Empty text counts as ending in a space, so a selection that begins with a verse number gets
    // no leading space.
    auto endsWithSpace = [&text] { return text.isEmpty() || text.back().isSpace(); };
    for (QTextBlock block = document.findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        // The first block never adds a line feed, as it begins at or before start. A selection
        // ending just past a paragraph break gets no trailing one either, because the next block's
        // position then equals end and the loop stops.
        if (block.position() > start) text += u'\n';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // For a fragment at 100 of length 10 and a selection from 104 to 120, a is 104 and b
            // is 110, so mid(4, 6) takes its last six characters.
            const int a = std::max(start, fragment.position());
            const int b = std::min(end, fragment.position() + fragment.length());
            if (a >= b) continue;
            const QString piece = fragment.text().mid(a - fragment.position(), b - a);
            const std::optional<std::int64_t> number = Attr::verseNumberTapAt(document, a);
            // One number may lie in several fragments (its last digit carries the gap after it).
            const bool numberGoesOn =
                number && a > block.position() && Attr::verseNumberTapAt(document, a - 1) == number;
            // Only the first fragment of a number may put a space before it; otherwise a number
            // split into "1" and "6" would come out as "1 6".
            if (number && !numberGoesOn && !endsWithSpace()) text += u' ';
            text += piece;
            // The closing space waits for the fragment that ends the number, and is left out where
            // the selection stops there or a space or paragraph break already follows.
            if (number && b < end && Attr::verseNumberTapAt(document, b) != number) {
                const QChar next = document.characterAt(b);
                if (!next.isSpace() && next != QChar::ParagraphSeparator) text += u' ';
            }
        }
    }
    // Line breaks within a paragraph come out of the fragments as U+2028, so they are turned into
    // line feeds here, once the text is whole.
    for (QChar& c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
    return text;
}

}  // namespace

// --- Keyboard ---

bool RailTextInteraction::scrollByKey(RailKeyScroll step) {
    QAbstractScrollArea* area = view_.enclosingScrollArea();
    if (!area) return false;
    QScrollBar* bar = area->verticalScrollBar();
    // A line step is 14 pixels times the text scale, rounded and at least 1: a scale of 1.5 gives
    // 21.
    const int line = std::max(1, int(std::lround(14 * view_.tokenScale)));
    // A page keeps two line steps of the old view on screen: with a line of 14, a 600 pixel
    // viewport moves by 572. The lower bound keeps the step positive in a very short viewport,
    // where the subtraction could otherwise turn page down into a move upwards.
    const int page = std::max(line, area->viewport()->height() - 2 * line);
    const int before = bar->value();
    switch (step) {
        case RailKeyScroll::lineDown:
            bar->setValue(before + line);
            break;
        case RailKeyScroll::lineUp:
            bar->setValue(before - line);
            break;
        case RailKeyScroll::pageDown:
            bar->setValue(before + page);
            break;
        case RailKeyScroll::pageUp:
            bar->setValue(before - page);
            break;
        case RailKeyScroll::top:
            bar->setValue(bar->minimum());
            break;
        case RailKeyScroll::bottom:
            bar->setValue(bar->maximum());
            break;
    }
    // The scroll bar clamps each value to its own range, so no bounds are checked above. At the
    // end of the range the value stays put and the result is false.
    return bar->value() != before;
}

// Translates a key into a scroll step and accepts the event only if there is both a step and a
// scroll area. In the other cases it returns false without touching the event, so the caller can
// still handle the key.
bool RailTextInteraction::keyPressed(QKeyEvent* event) {
    // The keypad flag is dropped before comparing, since numeric keypad keys carry it, as do arrow
    // keys on macOS, and they would not count as plain otherwise.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    std::optional<RailKeyScroll> step;
    switch (event->key()) {
        case Qt::Key_Down:
            if (plain) step = RailKeyScroll::lineDown;
            break;
        case Qt::Key_Up:
            if (plain) step = RailKeyScroll::lineUp;
            break;
        case Qt::Key_PageDown:
            if (plain) step = RailKeyScroll::pageDown;
            break;
        case Qt::Key_PageUp:
            if (plain) step = RailKeyScroll::pageUp;
            break;
        case Qt::Key_Space:
            if (plain)
                step = RailKeyScroll::pageDown;
            else if (modifiers == Qt::ShiftModifier)
                step = RailKeyScroll::pageUp;
            break;
        case Qt::Key_Home:
            // Home and End also work with Control, unlike the arrow and page keys, which must be
            // plain.
            if (plain || modifiers == Qt::ControlModifier) step = RailKeyScroll::top;
            break;
        case Qt::Key_End:
            if (plain || modifiers == Qt::ControlModifier) step = RailKeyScroll::bottom;
            break;
        default:
            break;
    }
    if (!step || !view_.enclosingScrollArea()) return false;
    // The result is ignored on purpose of the return below: a scroll key pressed at the very end
    // of the text moves nothing but is still consumed.
    scrollByKey(*step);
    event->accept();
    return true;
}

// Tab, Backtab and shortcuts turn the ring on; a mouse click or a focus set by code turns it off.
// The viewport is repainted in every case, also when the flag keeps its value.
void RailTextInteraction::focusIn(QFocusEvent* event) {
    const bool fromKeyboard = event->reason() == Qt::TabFocusReason ||
                              event->reason() == Qt::BacktabFocusReason ||
                              event->reason() == Qt::ShortcutFocusReason;
    // A window coming back to the front keeps the ring it had.
    if (event->reason() != Qt::ActiveWindowFocusReason) focusRingShown_ = fromKeyboard;
    view_.viewport()->update();
}

// Clears only the flag and leaves keyboard focus where it is. The early return spares a repaint
// when no ring is shown.
void RailTextInteraction::hideFocusRing() {
    if (!focusRingShown_) return;
    focusRingShown_ = false;
    view_.viewport()->update();
}

// --- Gestures ---

int RailTextInteraction::characterIndexForInsertionAtPoint(const QPointF& point) const {
    // The fuzzy hit gives the nearest position even for a point beside the text, and a miss of -1
    // becomes 0. Callers therefore cannot tell a hit from a near miss here; characterIndexAtPoint
    // makes that check. The point must already be in document coordinates.
    return std::max(0, view_.document()->documentLayout()->hitTest(point, Qt::FuzzyHit));
}

// Returns the start and length of the word around index. In "loved the", index 7 gives {6, 3},
// while the space at index 5 gives {5, 1}. An index outside the text gives length 0. Straight and
// curly apostrophes count as letters, so "God's" stays one word.
std::pair<int, int> RailTextInteraction::doubleClickAtIndex(int index) const {
    const QString text = view_.document()->toPlainText();
    auto isWord = [](QChar c) {
        return c.isLetterOrNumber() || c.isMark() || c == u'\'' || c == QChar(0x2019);
    };
    if (index < 0 || index >= text.size()) return {index, 0};
    if (!isWord(text[index])) return {index, 1};
    int start = index, end = index + 1;
    while (start > 0 && isWord(text[start - 1])) --start;
    while (end < text.size() && isWord(text[end])) ++end;
    // Positions in the plain text equal document positions, because separators are replaced one
    // for one; callers use this pair directly as a document range.
    return {start, end - start};
}

namespace {
// A word with the punctuation (and white space) at either end removed.
QString trimmedWord(const QString& text) {
    // Needed after doubleClickAtIndex, which keeps apostrophes used as quotation marks: "'Lord's'"
    // becomes "Lord's", with the inner one untouched. Text made only of punctuation or spaces
    // comes back empty, and callers test for that.
    int start = 0, end = int(text.size());
    auto strip = [](QChar c) { return c.isPunct() || c.isSpace(); };
    while (start < end && strip(text[start])) ++start;
    while (end > start && strip(text[end - 1])) --end;
    return text.mid(start, end - start);
}
}  // namespace

// Covers only the line that holds location, in document coordinates. A length of zero or less
// gives a rectangle of no width, and a position without a laid-out line gives an empty one.
QRectF RailTextInteraction::firstRectForCharacterRange(int location, int length) const {
    const QTextBlock block = view_.document()->findBlock(location);
    if (!block.isValid() || !block.layout()) return {};
    const QTextLayout* layout = block.layout();
    const QPointF origin = view_.document()->documentLayout()->blockBoundingRect(block).topLeft();
    const int offset = location - block.position();
    const QTextLine line = layout->lineForTextPosition(offset);
    if (!line.isValid()) return {};
    // Cuts the range at the line's end. With a line starting at 40 and 30 long, offset 60 and
    // length 25 would reach 85 but stop at 70.
    const int end = std::min(offset + std::max(length, 0), line.textStart() + line.textLength());
    const double x1 = line.cursorToX(offset), x2 = line.cursorToX(end);
    // In right-to-left text the end lies left of the start, so the smaller x and the absolute
    // width are used. The line's y is relative to its block, hence the added origin.
    return QRectF(origin.x() + std::min(x1, x2), origin.y() + line.y(), std::abs(x2 - x1), line.height());
}

std::optional<int> RailTextInteraction::characterIndexAtPoint(const QPointF& point) const {
    const int length = view_.textLength();
    const int near = characterIndexForInsertionAtPoint(point);
    // The nearest insertion point lies on either side of the character under the point.
    for (const int index : {near, near - 1}) {
        // A hit past the last character equals length and a hit at the start makes near - 1
        // negative; neither is a character to test.
        if (index < 0 || index >= length) continue;
        // One pixel is added on both sides, so a click on the seam between two characters still
        // finds one. Where the widened rectangles overlap, the character after the insertion point
        // wins, as it is tried first.
        if (firstRectForCharacterRange(index, 1).adjusted(-1, 0, 1, 0).contains(point)) return index;
    }
    return std::nullopt;
}

// Tests run in a fixed order and the first match takes the click: Control-click on a word, chapter
// link, double-click on a word, verse number, gloss. Moving them changes behaviour; for instance,
// the second press on a glossed word goes to word study where that is offered, not to the gloss.
bool RailTextInteraction::mouseDown(QMouseEvent* event, int clickCount) {
    if (event->button() != Qt::LeftButton) return false;
    const int length = view_.textLength();
    // Only what is drawn answers a click: blank margin beside a line is no verse number or link.
    const std::optional<int> hit = characterIndexAtPoint(event->position());
    if (length == 0 || !hit) return false;
    const int index = *hit;
    const QTextDocument& text = *view_.document();
    const bool command = event->modifiers() & Qt::ControlModifier;
    const auto verse = Attr::verseAt(text, index);

    if (command && verse) {
        const auto [start, count] = doubleClickAtIndex(index);
        const QString word = trimmedWord(text.toPlainText().mid(start, count));
        // A word in a verse takes the click even if the host does not offer the look-up. Over
        // punctuation the trimmed word is empty and the click is not taken.
        if (!word.isEmpty()) {
            if (view_.offers(Request::wordLookup)) view_.gestures()->lookUpWord(view_.verseRef(*verse), word);
            return true;
        }
    }
    // A Control-click that found no word stops here, so it cannot follow a chapter link or open a
    // gloss.
    if (command) return false;
    if (const auto delta = Attr::chapterNavDeltaAt(text, index)) {
        // The link consumes the click whether or not the host offers chapter steps, and the call
        // is made at once instead of through a timer.
        if (view_.offers(Request::chapterNav)) view_.gestures()->stepChapter(view_.chapterShown, *delta);
        return true;
    }
    if (clickCount == 2 && view_.offers(Request::wordStudy) && verse) {
        const auto [start, count] = doubleClickAtIndex(index);
        const QString word = trimmedWord(text.toPlainText().mid(start, count));
        if (!word.isEmpty()) {
            view_.selectWordAsUsual(event);
            const QRectF anchor = firstRectForCharacterRange(start, count);
            // The call waits for the next turn of the event loop, after this mouse event is done.
            // Word, verse and anchor are captured by value because the locals are gone by then,
            // and the view as context object drops the call if the view is destroyed first. The
            // offer is checked again since it may have changed meanwhile.
            QTimer::singleShot(0, &view_, [view = &view_, v = *verse, word, anchor] {
                if (view->offers(Request::wordStudy))
                    view->gestures()->studyWord(view->verseRef(v), word, {anchor, view});
            });
            return true;
        }
    }
    // The offer is part of the condition, so a number nobody answers falls through to the gloss
    // test and may be left to the text edit.
    if (const auto number = Attr::verseNumberTapAt(text, index); number && view_.offers(Request::versePeek)) {
        const QRectF anchor = firstRectForCharacterRange(index, 1);
        QTimer::singleShot(0, &view_, [view = &view_, v = *number, anchor] {
            if (view->offers(Request::versePeek))
                view->gestures()->peekCommentary(view->verseRef(v), {anchor, view});
        });
        return true;
    }
    if (const auto gloss = Attr::glossAt(text, index)) {
        // The gloss's whole range: the neighbouring runs with the same definition.
        const QTextBlock block = text.findBlock(index);
        int start = index, end = index + 1;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const bool same = format.hasProperty(Attr::glossDefinition) &&
                              format.stringProperty(Attr::glossDefinition) == gloss->definition &&
                              format.stringProperty(Attr::glossWord) == gloss->word;
            const int a = fragment.position(), b = a + fragment.length();
            if (same && b >= start && a <= end) {
                start = std::min(start, a);
                end = std::max(end, b);
            }
        }
        showGlossPopover(gloss->word, gloss->definition, gloss->webster, start, end - start, gloss->source);
        return true;
    }
    return false;
}

void RailTextInteraction::showGlossPopover(const QString& word, const QString& definition,
                                           const QString& webster, int location, int length,
                                           const QString& source) {
    // The text size follows the scale, but the width grows only once base passes 14. A scale of 1
    // gives 10 and a width of 300; a scale of 2.1 gives 21, a factor of 1.5 and a width of 450.
    const double base = 10 * view_.tokenScale;
    const double k = std::max(base / 14, 1.0);
    const int maxWidth = int(std::lround(300 * k));

    // The labels and the entry below are created without a parent; adding them to this widget's
    // layout makes the widget their owner.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("glossContent"));
    auto* stack = new QVBoxLayout(content);
    stack->setSpacing(6);
    stack->setContentsMargins(14, 12, 14, 12);
    stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Both roles are set because labels draw with WindowText and text edits with Text, so one
    // helper serves both.
    auto colored = [](QWidget* widget, const QColor& color) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, color);
        palette.setColor(QPalette::Text, color);
        widget->setPalette(palette);
    };
    if (!word.isEmpty()) {
        auto* title = new QLabel(word.toUpper());
        title->setObjectName(QStringLiteral("glossTitle"));
        title->setFont(Fonts::ui(10.5, QFont::DemiBold));
        colored(title, Tokens::accent().resolve());
        stack->addWidget(title);
    }
    auto* meaning = new QLabel(definition);
    meaning->setObjectName(QStringLiteral("glossDefinition"));
    meaning->setWordWrap(true);
    meaning->setMaximumWidth(maxWidth);
    meaning->setFont(Fonts::readingFont(false, base + 2, QFont::Medium));
    colored(meaning, Tokens::ink().resolve());
    stack->addWidget(meaning);
    QColor muted = Tokens::muted().resolve();
    muted.setAlphaF(0.75);
    // Title, source and dictionary entry are each left out when their string is empty; the
    // definition is the one part that is always added.
    if (!source.isEmpty()) {
        auto* origin = new QLabel(source);
        origin->setObjectName(QStringLiteral("glossDefinitionSource"));
        origin->setFont(Fonts::ui(10));
        colored(origin, muted);
        stack->addWidget(origin);
    }
    if (!webster.isEmpty()) {
        auto* separator = new QFrame;
        separator->setObjectName(QStringLiteral("glossSeparator"));
        separator->setFrameShape(QFrame::HLine);
        separator->setFixedWidth(maxWidth);
        stack->addWidget(separator);

        auto* entry = new QTextEdit;
        entry->setObjectName(QStringLiteral("glossWebster"));
        entry->setReadOnly(true);
        entry->setFrameShape(QFrame::NoFrame);
        // The viewport does not fill its background, so the popover's own colour shows behind the
        // entry.
        entry->viewport()->setAutoFillBackground(false);
        entry->setAttribute(Qt::WA_TranslucentBackground);
        entry->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        entry->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        entry->document()->setDocumentMargin(0);
        entry->setFont(Fonts::readingFont(false, base));
        colored(entry, Tokens::muted().resolve());
        entry->setPlainText(webster);
        QTextCursor cursor(entry->document());
        // A block format applies to the blocks that exist, so the text has to be set before the
        // spacing is merged over the whole document.
        cursor.select(QTextCursor::Document);
        QTextBlockFormat spacing;
        spacing.setLineHeight(2.5, QTextBlockFormat::LineDistanceHeight);
        cursor.mergeBlockFormat(spacing);
        entry->setFixedWidth(maxWidth);
        // The height depends on wrapping, so it is measured only after font, text, spacing and
        // width are in place.
        entry->document()->setTextWidth(maxWidth);
        const int height = int(std::ceil(entry->document()->size().height()));
        // A measured 31 becomes 44, and 500 becomes 240, where the vertical scroll bar gives
        // access to the rest.
        entry->setFixedHeight(std::clamp(height, 44, 240));
        stack->addWidget(entry);

        // Names the dictionary the entries really come from: GCIDE's 1913 text.
        auto* dictionary = new QLabel(QStringLiteral("Webster\u2019s Revised Unabridged Dictionary (1913)"));
        dictionary->setObjectName(QStringLiteral("glossSource"));
        dictionary->setFont(Fonts::ui(10));
        colored(dictionary, muted);
        stack->addWidget(dictionary);
    }

    // Created for the first gloss and reused after that; later calls replace just the content and
    // the anchor.
    if (!glossPopover_) {
        glossPopover_ = new platform::Popover(&view_);
        glossPopover_->setObjectName(QStringLiteral("glossPopover"));
        glossPopover_->setBehavior(platform::Popover::Behavior::transient);
        QPalette palette = glossPopover_->palette();
        palette.setColor(QPalette::Window, Tokens::paper().resolve());
        glossPopover_->setPalette(palette);
    }
    glossPopover_->setContentWidget(content);
    QRect anchor = firstRectForCharacterRange(location, length).toAlignedRect();
    // With no rectangle to point at, such as for a position that has no layout, the popover opens
    // at the mouse pointer instead.
    if (anchor.isEmpty()) anchor = QRect(view_.viewport()->mapFromGlobal(QCursor::pos()), QSize(0, 0));
    glossPopover_->showRelativeTo(anchor, view_.viewport(), platform::Popover::Edge::maxY);
}

// --- Context menu ---

namespace {
using VerseGesture = void (ReadingGestures::*)(const corpus::VerseRef&, const TextAnchor&);

// The member pointer selects which host call runs, so the three verse entries share one deferral.
// The anchor arrives by reference but is captured by copy, because the caller's rectangle may be
// gone when the timer fires.
void scheduleVerseAction(RailTextView& view, RailTextView::Request request, VerseGesture gesture,
                         std::int64_t verse, const QRectF& anchor) {
    // Asked once the menu has closed, if the view is still there and the host still answers.
    QTimer::singleShot(0, &view, [view = &view, request, gesture, verse, anchor] {
        if (view->offers(request)) (view->gestures()->*gesture)(view->verseRef(verse), {anchor, view});
    });
}
}  // namespace

QMenu* RailTextInteraction::buildContextMenu(const QPoint& point) {
    QMenu* menu = view_.createStandardContextMenu(point);
    const int length = view_.textLength();
    const bool verseItems = view_.offers(Request::interlinear) || view_.offers(Request::crossRefs) ||
                            view_.offers(Request::commentaryHub);
    // This and the two returns below hand back the standard menu unchanged when nothing can be
    // added for a verse.
    if ((!view_.noteActions && !verseItems) || length == 0) return menu;
    const int index = characterIndexForInsertionAtPoint(point);
    const QTextCursor selection = view_.textCursor();
    // A selection's start decides the verse, wherever the click was. Without one the clicked
    // position does, held to the last character: in a text of 500, position 500 becomes 499.
    const int position = selection.hasSelection() ? selection.selectionStart() : std::min(index, length - 1);
    if (position >= length) return menu;
    const auto verse = Attr::verseAt(*view_.document(), position);
    if (!verse) return menu;
    // Taken when the menu is built and captured by value, so a note gets the words selected at
    // that moment even if the selection changes before an entry is chosen.
    const QString selected = selection.hasSelection() ? plainSelection(selection) : QString();

    QList<QAction*> items;
    if (view_.noteActions) {
        // The handlers hold their own copy of these actions, so they do not depend on
        // view_.noteActions keeping its value while the menu is open.
        const ReadingNoteActions actions = *view_.noteActions;
        const std::int64_t v = *verse;
        auto* capture = new QAction(actions.captureEntryTitle(v), menu);
        QObject::connect(capture, &QAction::triggered, &view_, [actions, v, selected] {
            if (actions.capture) actions.capture(v, selected);
        });
        items.append(capture);
        // This entry and the next appear only if the host supplies a title for them, while the
        // capture entry is always added.
        if (const auto title = actions.appendEntryTitle(selected)) {
            auto* append = new QAction(*title, menu);
            QObject::connect(append, &QAction::triggered, &view_, [actions, v, selected] {
                if (actions.append) actions.append(v, selected);
            });
            items.append(append);
        }
        if (const auto title = actions.captureTodayEntryTitle()) {
            auto* today = new QAction(*title, menu);
            QObject::connect(today, &QAction::triggered, &view_, [actions, v, selected] {
                if (actions.captureToday) actions.captureToday(v, selected);
            });
            items.append(today);
        }
    }
    if (verseItems) {
        const QRectF anchor = firstRectForCharacterRange(position, 1);
        const struct {
            const char* title;
            Request request;
            VerseGesture gesture;
        } verseActions[] = {
            {"View Interlinear", Request::interlinear, &ReadingGestures::showInterlinear},
            {"Cross-References", Request::crossRefs, &ReadingGestures::showCrossReferences},
            {"All Commentators\u2026", Request::commentaryHub, &ReadingGestures::showCommentaries}};
        for (const auto& action : verseActions) {
            // verseItems says only that at least one of the three is offered, so each is asked for
            // separately.
            if (!view_.offers(action.request)) continue;
            auto* item = new QAction(QString::fromUtf8(action.title), menu);
            QObject::connect(item, &QAction::triggered, &view_,
                             [view = &view_, request = action.request, gesture = action.gesture, v = *verse,
                              anchor] { scheduleVerseAction(*view, request, gesture, v, anchor); });
            items.append(item);
        }
    }
    // The new entries go above the standard ones: the separator is put before the first action, or
    // at the end of an empty menu, and inserting each item before the separator keeps the list's
    // order. At least one item exists here, so the separator never stands alone.
    QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    QAction* separator = menu->insertSeparator(first);
    for (QAction* item : items) menu->insertAction(separator, item);
    return menu;
}

// --- Pasteboard ---

std::optional<std::pair<std::int64_t, std::int64_t>> RailTextInteraction::selectedVerses() const {
    const QTextCursor selection = view_.textCursor();
    const QTextDocument* document = view_.document();
    if (!selection.hasSelection()) return std::nullopt;
    const int start = selection.selectionStart(), end = selection.selectionEnd();

    // The first and last verse the selection touches.
    std::optional<std::int64_t> first, last;
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        // A verse set on the whole block takes precedence over those on its fragments, which are
        // consulted only when the block has none.
        const auto whole = Attr::blockVerse(block);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Fragments that merely touch an edge are skipped: for a selection from 20 to 30, one
            // covering 10 to 20 and one starting at 30 both stay out.
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end) continue;
            if (const auto verse = whole ? whole : Attr::fragmentVerse(fragment)) {
                // The first verse is set once and the last is overwritten at each match, so the
                // pair follows document order.
                if (!first) first = verse;
                last = verse;
            }
        }
        // The paragraph's own break belongs to its verse too.
        const int breakAt = block.position() + block.length() - 1;
        if (whole && breakAt >= start && breakAt < end) {
            if (!first) first = whole;
            last = whole;
        }
    }
    // Reached when the selection holds only text without a verse.
    if (!first || !last) return std::nullopt;
    return std::pair{*first, *last};
}

std::optional<QString> RailTextInteraction::selectedReference() const {
    const auto verses = selectedVerses();
    // A value returned from here implies that gestures() is not null, which writeVerseCallout
    // relies on when it uses the pointer unchecked.
    if (!verses || !view_.gestures()) return std::nullopt;
    return view_.gestures()->referenceLabel(view_.verseRef(verses->first), verses->second);
}

// Prefers the host's callout and falls back to a plain block quote if there is no reference or the
// host returns nothing. Only a missing or blank selection yields no value.
std::optional<QString> RailTextInteraction::writeVerseCallout() const {
    const QTextCursor selection = view_.textCursor();
    if (!selection.hasSelection()) return std::nullopt;
    QString text = plainSelection(selection).trimmed();
    if (text.isEmpty()) return std::nullopt;
    text.replace(u'\r', u'\n');
    const QStringList pieces = text.split(u'\n', Qt::SkipEmptyParts);
    if (const auto reference = selectedReference()) {
        if (auto callout = view_.gestures()->verseCallout(*reference, pieces)) return callout;
    }
    // Empty lines were dropped by the split, so "16 For God", a blank line and "so loved" become
    // two adjacent quoted lines.
    QStringList lines;
    for (const QString& piece : pieces) lines.append(QStringLiteral("> ") + piece.trimmed());
    return lines.join(u'\n');
}

// Reads the standard data without changing it and returns a new object with no parent, which the
// caller must take over.
QMimeData* RailTextInteraction::selectionMimeData(const QMimeData& standard) const {
    // The text edit's own data lists a fixed set of formats; copy them into plain data that can
    // carry one more.
    auto* data = new QMimeData;
    for (const QString& format : standard.formats()) data->setData(format, standard.data(format));
    const QTextCursor selection = view_.textCursor();
    if (selection.hasSelection()) {
        // Words pasted elsewhere say where they come from; a single word (pasted into a search
        // field, say) goes alone.
        QString text = plainSelection(selection);
        QString markdown = selectionMarkdown(selection);
        // The test is for a space in the trimmed text: "loved" is copied alone, while "16 For"
        // gets the reference line. Markdown needs the blank line before the dash to keep the
        // reference a paragraph of its own.
        if (const auto reference = selectedReference(); reference && text.trimmed().contains(u' ')) {
            text = text.trimmed() + QStringLiteral("\n\u2014 ") + *reference;
            markdown += QStringLiteral("\n\n\u2014 ") + *reference;
        }
        // Overwrites the plain text copied from the standard data. Markdown is replaced likewise,
        // or removed when none was produced, so that a copied version cannot disagree with the
        // text.
        data->setText(text);
        if (!markdown.isEmpty())
            data->setData(QStringLiteral("text/markdown"), markdown.toUtf8());
        else
            data->removeFormat(QStringLiteral("text/markdown"));
    }
    // The callout travels as a separate format beside the text, and is absent when the selection
    // is empty or blank.
    if (const auto callout = writeVerseCallout())
        data->setData(RailTextView::verseCalloutPasteboardType(), callout->toUtf8());
    return data;
}

}  // namespace DodozadAre
