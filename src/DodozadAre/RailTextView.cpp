#include "DodozadAre/RailTextView.h"

#include "DodozadAre/ChapterTextAttributes.h"
#include "DodozadAre/Fonts.h"
#include "DodozadAre/MarginButtons.h"
#include "DodozadAre/Tokens.h"
#include "VaultKit/VerseInsertion.h"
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

// The selected text as a reader would type it: paragraph and line breaks as line feeds, and each
// verse number parted from its words by a space ("16 For God…"), since on screen only its size
// and raised baseline set it apart.
QString plainSelection(const QTextCursor& cursor) {
    const int start = cursor.selectionStart(), end = cursor.selectionEnd();
    const QTextDocument& document = *cursor.document();
    QString text;
    auto endsWithSpace = [&text] { return text.isEmpty() || text.back().isSpace(); };
    for (QTextBlock block = document.findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        if (block.position() > start) text += u'\n';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int a = std::max(start, fragment.position());
            const int b = std::min(end, fragment.position() + fragment.length());
            if (a >= b) continue;
            const QString piece = fragment.text().mid(a - fragment.position(), b - a);
            const bool number = fragment.charFormat().hasProperty(Attr::verseNumberTap);
            if (number && !endsWithSpace()) text += u' ';
            text += piece;
            if (number && b < end) {
                const QChar next = document.characterAt(b);
                if (!next.isSpace() && next != QChar::ParagraphSeparator) text += u' ';
            }
        }
    }
    for (QChar& c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
    return text;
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

// --- Margin column ---

void RailTextView::invalidateMarginCaches() {
    anchorCacheKey_.clear();
    tagWidthCache_.clear();
    currentLabelIdentity_.clear();
    currentLabelFrames_.clear();
}

void RailTextView::scheduleMarginRebuild() {
    if (marginRebuildScheduled_) return;
    marginRebuildScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        marginRebuildScheduled_ = false;
        buildMarginColumn();
    });
}

QFont RailTextView::tagFont() const { return Fonts::ui(7 * tokenScale, QFont::DemiBold); }

void RailTextView::collectMarginAnchors(const QSet<std::int64_t>& dotVerses, bool withNotes,
                                        QList<Anchor>& anchors,
                                        QList<QPair<std::int64_t, double>>& dots) const {
    const int length = textLength();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.position() >= length) break;
        // Only a paragraph's first character counts: a verse anchored mid-paragraph gets no mark.
        const auto verse = Attr::blockAnchor(block);
        if (!verse) continue;
        const double y = document()->documentLayout()->blockBoundingRect(block).top();
        if (withNotes) {
            const auto note = marginNotes.constFind(*verse);
            if (note != marginNotes.cend()) anchors.append({y, *verse, *note});
        }
        if (dotVerses.contains(*verse)) dots.append({*verse, y});
    }
}

void RailTextView::buildMarginColumn() {
    const QSet<std::int64_t> dotVerses = noteActions ? noteActions->dotVerses : QSet<std::int64_t>{};
    const double g = inset_.x();
    const double C = containerWidth_;
    const double s = tokenScale;
    const bool wide = g >= 110;
    const bool compact = g >= 46 && g < 110 && bool(onTopicList);

    QList<Anchor> anchors;
    QList<QPair<std::int64_t, double>> dots;
    if ((!marginNotes.isEmpty() || !dotVerses.isEmpty()) && g >= 40 && textLength() > 0) {
        const QString key =
            QStringList{QString::number(std::int64_t(C)),
                        QString::number(textLength()),
                        QString::number(s, 'g', 17),
                        QString::number(qHashRangeCommutative(dotVerses.begin(), dotVerses.end())),
                        QString::number(marginNotes.size()),
                        wide ? "true" : "false",
                        compact ? "true" : "false"}
                .join(u'|');
        if (key == anchorCacheKey_) {
            anchors = cachedAnchors_;
            dots = cachedDots_;
        } else {
            collectMarginAnchors(dotVerses, wide || compact, anchors, dots);
            cachedAnchors_ = anchors;
            cachedDots_ = dots;
            anchorCacheKey_ = key;
        }
    }

    // Each verse's labels start level with its first line unless the previous verse's reach lower.
    QList<LabelSpec> specs;
    const QFont font = tagFont();
    const QColor accent = Tokens::marginAccent().resolve();
    const double line = 13 * s;
    double next = std::numeric_limits<double>::lowest();
    for (const Anchor& anchor : anchors) {
        const QList<MarginNote::Topic>& topics = anchor.note.right;
        if (topics.isEmpty()) continue;
        double y = std::max(anchor.y + 3 * s, next);
        if (wide) {
            const double room = g - 20;
            for (qsizetype i = 0; i < std::min<qsizetype>(3, topics.size()); ++i) {
                const QString text = QStringLiteral("\u25B8 ") + topics[i].name.toUpper();
                auto width = tagWidthCache_.constFind(text);
                if (width == tagWidthCache_.cend())
                    width = tagWidthCache_.insert(text, QFontMetricsF(font).horizontalAdvance(text));
                const bool wraps = *width > room;
                const double height = wraps ? 2 * line : line;
                specs.append({text,
                              QRectF(C + g + 12, y, room, height),
                              font,
                              accent,
                              Qt::AlignLeft,
                              wraps,
                              topics[i].id,
                              topics[i].name,
                              anchor.verse,
                              {}});
                y += height;
            }
            if (topics.size() >= 4 && onTopicList) {
                specs.append({QStringLiteral("+%1 more").arg(topics.size() - 3),
                              QRectF(C + g + 12, y, room, line), font, Tokens::muted().resolve(),
                              Qt::AlignLeft, false, QString(), QString(), anchor.verse, topics.mid(3)});
                y += line;
            }
            next = y;
        } else if (compact) {
            specs.append({QStringLiteral("\u25B8 %1").arg(topics.size()),
                          QRectF(C + g + 4, y, std::max(g - 10, 22.0), line), font, accent, Qt::AlignLeft,
                          false, QString(), QString(), anchor.verse, topics});
            next = y + line;
        }
    }

    QStringList identity;
    QList<QRectF> frames;
    for (const LabelSpec& spec : specs) {
        identity.append(spec.text + u'|' + spec.topicID + u'|' + QString::number(spec.verse));
        frames.append(spec.frame);
    }
    for (const auto& dot : dots) {
        identity.append(QStringLiteral("dot") + QString::number(dot.first));
        frames.append(QRectF(g - 16, dot.second + 4 * s, 13, 13));
    }

    if (identity == currentLabelIdentity_ && marginLabelViews_.size() == frames.size()) {
        // The same views: at most they move.
        if (frames == currentLabelFrames_) return;
        currentLabelFrames_ = frames;
        for (qsizetype i = 0; i < frames.size(); ++i)
            if (QRectF(marginLabelViews_[i]->geometry()) != frames[i].toRect())
                marginLabelViews_[i]->setGeometry(frames[i].toRect());
        return;
    }
    currentLabelIdentity_ = identity;
    currentLabelFrames_ = frames;
    for (QWidget* view : std::as_const(marginLabelViews_)) {
        view->hide();
        view->deleteLater();
    }
    marginLabelViews_.clear();
    for (const LabelSpec& spec : specs) marginLabelViews_.append(topicTagView(spec));
    for (qsizetype i = 0; i < dots.size(); ++i) {
        auto* dot = new NoteDotButton(viewport());
        dot->verse = dots[i].first;
        dot->setObjectName(QStringLiteral("noteDot"));
        dot->setGeometry(frames[specs.size() + i].toRect());
        QFont dotFont;
        dotFont.setPointSizeF(Fonts::qtPointSize(7));
        dot->setFont(dotFont);
        dot->setText(QStringLiteral("\u25CF"));
        dot->setColor(Tokens::accent().resolve());
        dot->setToolTip(QStringLiteral("Notes on this verse"));
        dot->setAccessibleName(QStringLiteral("Notes on verse ") + QString::number(dot->verse));
        connect(dot, &QAbstractButton::clicked, this, [this, dot] { noteDotClicked(dot->verse, dot); });
        marginLabelViews_.append(dot);
    }
    for (QWidget* view : std::as_const(marginLabelViews_)) view->show();
}

QWidget* RailTextView::topicTagView(const LabelSpec& spec) {
    const bool hasID = !spec.topicID.isEmpty();
    const bool hasList = !spec.listTopics.isEmpty();
    bool button;
    if (hasID && !hasList)
        button = bool(onTopicClick);
    else if (hasID)
        button = onTopicClick || onTopicList;
    else
        button = hasList && onTopicList;

    if (!button) {
        auto* label = new QLabel(viewport());
        label->setObjectName(QStringLiteral("topicTagLabel"));
        label->setFont(spec.font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, spec.color);
        label->setPalette(palette);
        label->setAlignment(spec.alignment | Qt::AlignTop);
        // Elided to the width the label really gets, so the frame never cuts a letter.
        label->setGeometry(spec.frame.toRect());
        label->setText(QFontMetricsF(spec.font).elidedText(spec.text, Qt::ElideRight, label->width()));
        return label;
    }
    auto* tag = new TopicTagButton(viewport());
    tag->setObjectName(QStringLiteral("topicTag"));
    tag->topicID = spec.topicID;
    tag->topicName = spec.topicName;
    tag->verse = spec.verse;
    tag->listTopics = spec.listTopics;
    tag->setText(spec.text);
    tag->setStyle(spec.font, spec.color, spec.alignment, spec.wraps);
    tag->setGeometry(spec.frame.toRect());
    if (hasList && onTopicList) {
        QStringList names;
        for (const MarginNote::Topic& topic : spec.listTopics) names.append(topic.name);
        tag->setToolTip(names.join(QStringLiteral(", ")));
        tag->setAccessibleName(QStringLiteral("Topics: ") + names.join(QStringLiteral(", ")));
    } else {
        tag->setToolTip(spec.topicName + QStringLiteral(" \u2014 follow the topic thread"));
        tag->setAccessibleName(QStringLiteral("Topic thread: ") + spec.topicName);
    }
    connect(tag, &QAbstractButton::clicked, this, [this, tag] { topicTagClicked(tag); });
    return tag;
}

void RailTextView::topicTagClicked(QWidget* sender) {
    auto* tag = qobject_cast<TopicTagButton*>(sender);
    if (!tag) return;
    if (!tag->listTopics.isEmpty()) {
        if (onTopicList) onTopicList(tag->verse, tag->listTopics, tag);
    } else if (onTopicClick) {
        onTopicClick(tag->topicID, tag->topicName, tag->verse, tag);
    }
}

void RailTextView::noteDotClicked(std::int64_t verse, QWidget* sender) {
    if (!noteActions) return;
    const QList<ReadingNoteActions::NoteLink> notes = noteActions->notes(verse);
    if (notes.isEmpty()) return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("noteDotMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const ReadingNoteActions::NoteLink& note : notes)
        menu->addAction(note.title, menu, [open = note.open] {
            if (open) open();
        });
    noteMenu_ = menu;
    menu->popup(sender->mapToGlobal(QPoint(0, sender->height() + 2)));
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
            if (whole || charVerse(fragment) == verse) {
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

// --- Keyboard ---

bool RailTextView::scrollByKey(KeyScroll step) {
    QAbstractScrollArea* area = enclosingScrollArea();
    if (!area) return false;
    QScrollBar* bar = area->verticalScrollBar();
    const int line = std::max(1, int(std::lround(14 * tokenScale)));
    const int page = std::max(line, area->viewport()->height() - 2 * line);
    const int before = bar->value();
    switch (step) {
        case KeyScroll::lineDown:
            bar->setValue(before + line);
            break;
        case KeyScroll::lineUp:
            bar->setValue(before - line);
            break;
        case KeyScroll::pageDown:
            bar->setValue(before + page);
            break;
        case KeyScroll::pageUp:
            bar->setValue(before - page);
            break;
        case KeyScroll::top:
            bar->setValue(bar->minimum());
            break;
        case KeyScroll::bottom:
            bar->setValue(bar->maximum());
            break;
    }
    return bar->value() != before;
}

void RailTextView::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    std::optional<KeyScroll> step;
    switch (event->key()) {
        case Qt::Key_Down:
            if (plain) step = KeyScroll::lineDown;
            break;
        case Qt::Key_Up:
            if (plain) step = KeyScroll::lineUp;
            break;
        case Qt::Key_PageDown:
            if (plain) step = KeyScroll::pageDown;
            break;
        case Qt::Key_PageUp:
            if (plain) step = KeyScroll::pageUp;
            break;
        case Qt::Key_Space:
            if (plain)
                step = KeyScroll::pageDown;
            else if (modifiers == Qt::ShiftModifier)
                step = KeyScroll::pageUp;
            break;
        case Qt::Key_Home:
            if (plain || modifiers == Qt::ControlModifier) step = KeyScroll::top;
            break;
        case Qt::Key_End:
            if (plain || modifiers == Qt::ControlModifier) step = KeyScroll::bottom;
            break;
        default:
            break;
    }
    if (step && enclosingScrollArea()) {
        scrollByKey(*step);
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void RailTextView::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    const bool fromKeyboard = event->reason() == Qt::TabFocusReason ||
                              event->reason() == Qt::BacktabFocusReason ||
                              event->reason() == Qt::ShortcutFocusReason;
    // A window coming back to the front keeps the ring it had.
    if (event->reason() != Qt::ActiveWindowFocusReason) focusRingShown_ = fromKeyboard;
    viewport()->update();
}

void RailTextView::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    viewport()->update();
}

// --- Gestures ---

int RailTextView::characterIndexForInsertionAtPoint(const QPointF& point) const {
    return std::max(0, document()->documentLayout()->hitTest(point, Qt::FuzzyHit));
}

std::pair<int, int> RailTextView::doubleClickAtIndex(int index) const {
    const QString text = document()->toPlainText();
    auto isWord = [](QChar c) {
        return c.isLetterOrNumber() || c.isMark() || c == u'\'' || c == QChar(0x2019);
    };
    if (index < 0 || index >= text.size()) return {index, 0};
    if (!isWord(text[index])) return {index, 1};
    int start = index, end = index + 1;
    while (start > 0 && isWord(text[start - 1])) --start;
    while (end < text.size() && isWord(text[end])) ++end;
    return {start, end - start};
}

namespace {
// A word with the punctuation (and white space) at either end removed.
QString trimmedWord(const QString& text) {
    int start = 0, end = int(text.size());
    auto strip = [](QChar c) { return c.isPunct() || c.isSpace(); };
    while (start < end && strip(text[start])) ++start;
    while (end > start && strip(text[end - 1])) --end;
    return text.mid(start, end - start);
}
}  // namespace

QRectF RailTextView::firstRectForCharacterRange(int location, int length) const {
    const QTextBlock block = document()->findBlock(location);
    if (!block.isValid() || !block.layout()) return {};
    const QTextLayout* layout = block.layout();
    const QPointF origin = document()->documentLayout()->blockBoundingRect(block).topLeft();
    const int offset = location - block.position();
    const QTextLine line = layout->lineForTextPosition(offset);
    if (!line.isValid()) return {};
    const int end = std::min(offset + std::max(length, 0), line.textStart() + line.textLength());
    const double x1 = line.cursorToX(offset), x2 = line.cursorToX(end);
    return QRectF(origin.x() + std::min(x1, x2), origin.y() + line.y(), std::abs(x2 - x1), line.height());
}

bool RailTextView::handleMouseDown(QMouseEvent* event, int clickCount) {
    if (event->button() != Qt::LeftButton) return false;
    const int length = textLength();
    const int index = characterIndexForInsertionAtPoint(event->position());
    if (length == 0 || index >= length) return false;
    const QTextDocument& text = *document();
    const bool command = event->modifiers() & Qt::ControlModifier;
    const auto verse = Attr::verseAt(text, index);

    if (command && verse) {
        const auto [start, count] = doubleClickAtIndex(index);
        const QString word = trimmedWord(text.toPlainText().mid(start, count));
        if (!word.isEmpty()) {
            if (onWordLookup) onWordLookup(*verse, word);
            return true;
        }
    }
    if (command) return false;
    if (const auto delta = Attr::chapterNavDeltaAt(text, index)) {
        if (onChapterNav) onChapterNav(*delta);
        return true;
    }
    if (clickCount == 2 && onWordStudy && verse) {
        const auto [start, count] = doubleClickAtIndex(index);
        const QString word = trimmedWord(text.toPlainText().mid(start, count));
        if (!word.isEmpty()) {
            QTextEdit::mouseDoubleClickEvent(event);  // selects the word as usual
            const QRectF anchor = firstRectForCharacterRange(start, count);
            QTimer::singleShot(0, this, [this, v = *verse, word, anchor] {
                if (onWordStudy) onWordStudy(v, word, anchor, this);
            });
            return true;
        }
    }
    if (const auto number = Attr::verseNumberTapAt(text, index); number && onVersePeek) {
        const QRectF anchor = firstRectForCharacterRange(index, 1);
        QTimer::singleShot(0, this,
                           [this, peek = onVersePeek, v = *number, anchor] { peek(v, anchor, this); });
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

void RailTextView::mousePressEvent(QMouseEvent* event) {
    if (focusRingShown_) {
        focusRingShown_ = false;  // a click shows where the focus is by itself
        viewport()->update();
    }
    if (!handleMouseDown(event, 1)) QTextEdit::mousePressEvent(event);
}

void RailTextView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!handleMouseDown(event, 2)) QTextEdit::mouseDoubleClickEvent(event);
}

void RailTextView::showGlossPopover(const QString& word, const QString& definition, const QString& webster,
                                    int location, int length, const QString& source) {
    const double base = 10 * tokenScale;
    const double k = std::max(base / 14, 1.0);
    const int maxWidth = int(std::lround(300 * k));

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("glossContent"));
    auto* stack = new QVBoxLayout(content);
    stack->setSpacing(6);
    stack->setContentsMargins(14, 12, 14, 12);
    stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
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
        entry->viewport()->setAutoFillBackground(false);
        entry->setAttribute(Qt::WA_TranslucentBackground);
        entry->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        entry->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        entry->document()->setDocumentMargin(0);
        entry->setFont(Fonts::readingFont(false, base));
        colored(entry, Tokens::muted().resolve());
        entry->setPlainText(webster);
        QTextCursor cursor(entry->document());
        cursor.select(QTextCursor::Document);
        QTextBlockFormat spacing;
        spacing.setLineHeight(2.5, QTextBlockFormat::LineDistanceHeight);
        cursor.mergeBlockFormat(spacing);
        entry->setFixedWidth(maxWidth);
        entry->document()->setTextWidth(maxWidth);
        const int height = int(std::ceil(entry->document()->size().height()));
        entry->setFixedHeight(std::clamp(height, 44, 240));
        stack->addWidget(entry);

        // Names the dictionary the entries really come from: GCIDE's 1913 text.
        auto* dictionary = new QLabel(QStringLiteral("Webster\u2019s Revised Unabridged Dictionary (1913)"));
        dictionary->setObjectName(QStringLiteral("glossSource"));
        dictionary->setFont(Fonts::ui(10));
        colored(dictionary, muted);
        stack->addWidget(dictionary);
    }

    if (!glossPopover_) {
        glossPopover_ = new platform::Popover(this);
        glossPopover_->setObjectName(QStringLiteral("glossPopover"));
        glossPopover_->setBehavior(platform::Popover::Behavior::transient);
        QPalette palette = glossPopover_->palette();
        palette.setColor(QPalette::Window, Tokens::paper().resolve());
        glossPopover_->setPalette(palette);
    }
    glossPopover_->setContentWidget(content);
    QRect anchor = firstRectForCharacterRange(location, length).toAlignedRect();
    if (anchor.isEmpty()) anchor = QRect(viewport()->mapFromGlobal(QCursor::pos()), QSize(0, 0));
    glossPopover_->showRelativeTo(anchor, viewport(), platform::Popover::Edge::maxY);
}

// --- Context menu ---

void RailTextView::scheduleVerseAction(const VerseRectCallback RailTextView::*callback, std::int64_t verse,
                                       const QRectF& anchor) {
    // The view's callback as it is when the menu has closed, if the view is still there.
    QTimer::singleShot(0, this, [this, callback, verse, anchor] {
        if (const VerseRectCallback& run = this->*callback) run(verse, anchor, this);
    });
}

QMenu* RailTextView::buildContextMenu(const QPoint& point) {
    QMenu* menu = createStandardContextMenu(point);
    const int length = textLength();
    if ((!noteActions && !onInterlinear && !onCrossRefs && !onCommentaryHub) || length == 0) return menu;
    const int index = characterIndexForInsertionAtPoint(point);
    const QTextCursor selection = textCursor();
    const int position = selection.hasSelection() ? selection.selectionStart() : std::min(index, length - 1);
    if (position >= length) return menu;
    const auto verse = Attr::verseAt(*document(), position);
    if (!verse) return menu;
    const QString selected = selection.hasSelection() ? plainSelection(selection) : QString();

    QList<QAction*> items;
    if (noteActions) {
        const ReadingNoteActions actions = *noteActions;
        const std::int64_t v = *verse;
        auto* capture = new QAction(actions.captureEntryTitle(v), menu);
        connect(capture, &QAction::triggered, this, [actions, v, selected] {
            if (actions.capture) actions.capture(v, selected);
        });
        items.append(capture);
        if (const auto title = actions.appendEntryTitle(selected)) {
            auto* append = new QAction(*title, menu);
            connect(append, &QAction::triggered, this, [actions, v, selected] {
                if (actions.append) actions.append(v, selected);
            });
            items.append(append);
        }
        if (const auto title = actions.captureTodayEntryTitle()) {
            auto* today = new QAction(*title, menu);
            connect(today, &QAction::triggered, this, [actions, v, selected] {
                if (actions.captureToday) actions.captureToday(v, selected);
            });
            items.append(today);
        }
    }
    if (onInterlinear || onCrossRefs || onCommentaryHub) {
        const QRectF anchor = firstRectForCharacterRange(position, 1);
        const std::pair<const char*, VerseRectCallback RailTextView::*> verseItems[] = {
            {"View Interlinear", &RailTextView::onInterlinear},
            {"Cross-References", &RailTextView::onCrossRefs},
            {"All Commentators\u2026", &RailTextView::onCommentaryHub}};
        for (const auto& [title, callback] : verseItems) {
            if (!(this->*callback)) continue;
            auto* item = new QAction(QString::fromUtf8(title), menu);
            connect(item, &QAction::triggered, this, [this, member = callback, v = *verse, anchor] {
                scheduleVerseAction(member, v, anchor);
            });
            items.append(item);
        }
    }
    QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    QAction* separator = menu->insertSeparator(first);
    for (QAction* item : items) menu->insertAction(separator, item);
    return menu;
}

void RailTextView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = buildContextMenu(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// --- Pasteboard ---

QString RailTextView::verseCalloutPasteboardType() { return QStringLiteral("app.tovramere.verse-callout"); }

std::optional<QString> RailTextView::writeVerseCallout() const {
    const QTextCursor selection = textCursor();
    if (!selection.hasSelection()) return std::nullopt;
    const int start = selection.selectionStart(), end = selection.selectionEnd();

    // The first and last verse the selection touches.
    std::optional<std::int64_t> first, last;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        const auto whole = Attr::blockVerse(block);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end) continue;
            if (const auto verse = whole ? whole : charVerse(fragment)) {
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

    QString text = plainSelection(selection).trimmed();
    if (text.isEmpty()) return std::nullopt;
    text.replace(u'\r', u'\n');
    const QStringList pieces = text.split(u'\n', Qt::SkipEmptyParts);
    if (first && last && referenceLabel) {
        QList<VaultKit::VerseInsertion::Line> lines;
        for (const QString& piece : pieces) lines.append({0, piece});
        return VaultKit::VerseInsertion::block(referenceLabel(*first, *last), lines, false);
    }
    QStringList lines;
    for (const QString& piece : pieces) lines.append(QStringLiteral("> ") + piece.trimmed());
    return lines.join(u'\n');
}

QMimeData* RailTextView::createMimeDataFromSelection() const {
    // The text edit's own data lists a fixed set of formats; copy them into plain data that can
    // carry one more.
    const std::unique_ptr<QMimeData> standard(QTextEdit::createMimeDataFromSelection());
    auto* data = new QMimeData;
    for (const QString& format : standard->formats()) data->setData(format, standard->data(format));
    if (textCursor().hasSelection()) data->setText(plainSelection(textCursor()));
    if (const auto callout = writeVerseCallout())
        data->setData(verseCalloutPasteboardType(), callout->toUtf8());
    return data;
}
}  // namespace DodozadAre
