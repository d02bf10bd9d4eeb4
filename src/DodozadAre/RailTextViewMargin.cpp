// The reading view's margin column: topic tags on the right and note dots on the left, child
// widgets placed beside their verses' first lines that scroll with the text.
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

// --- Margin column ---

void RailTextView::invalidateMarginCaches() {
    // The anchor key holds only the number of margin notes and the width cache is keyed by text
    // alone, so notes swapped for as many others, or a new tag font, go unnoticed until this runs.
    // The next buildMarginColumn then collects and measures again.
    anchorCacheKey_.clear();
    tagWidthCache_.clear();
    currentLabelIdentity_.clear();
    currentLabelFrames_.clear();
}

// Several requests within one turn of the event loop end in a single build.
void RailTextView::scheduleMarginRebuild() {
    if (marginRebuildScheduled_) return;
    marginRebuildScheduled_ = true;
    // With this view as the timer's context, the call is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Lowered before the build, so that a request made while building schedules another one.
        marginRebuildScheduled_ = false;
        buildMarginColumn();
    });
}

QFont RailTextView::tagFont() const { return Fonts::ui(7 * tokenScale, QFont::DemiBold); }

// Walks the paragraphs in document order, so anchors and dots come out from top to bottom; the
// stacking of labels in buildMarginColumn relies on that order.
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
        // Dots are collected whatever withNotes says, because a margin too narrow for tags can
        // still hold them.
        if (dotVerses.contains(*verse)) dots.append({*verse, y});
    }
}

void RailTextView::buildMarginColumn() {
    const QSet<std::int64_t> dotVerses = noteActions ? noteActions->dotVerses : QSet<std::int64_t>{};
    const double g = inset_.x();
    const double C = containerWidth_;
    const double s = tokenScale;
    // The margin width g picks the form: from 110 up full tags, from 46 to below 110 one counting
    // tag per verse, from 40 to below 46 dots alone. A margin of 50 without onTopicList also shows
    // only dots, since a count that can't be opened would be no use.
    const bool wide = g >= 110;
    const bool compact = g >= 46 && g < 110 && bool(onTopicList);

    QList<Anchor> anchors;
    QList<QPair<std::int64_t, double>> dots;
    if ((!marginNotes.isEmpty() || !dotVerses.isEmpty()) && g >= 40 && textLength() > 0) {
        // The key gathers what moves or selects anchors. The width enters as a whole number, so
        // 640.2 and 640.9 share an entry, and the dot verses enter through a hash that ignores the
        // set's iteration order.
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
    // The lowest double lets the first label sit at its own verse. With scale 1, a verse at y 100
    // with three one-line tags fills 103 to 142; a following verse at 110 would start at 113 but
    // is pushed to 142.
    double next = std::numeric_limits<double>::lowest();
    for (const Anchor& anchor : anchors) {
        const QList<MarginNote::Topic>& topics = anchor.note.right;
        if (topics.isEmpty()) continue;
        double y = std::max(anchor.y + 3 * s, next);
        if (wide) {
            const double room = g - 20;
            for (qsizetype i = 0; i < std::min<qsizetype>(3, topics.size()); ++i) {
                const QString text = QStringLiteral("\u25B8 ") + topics[i].name.toUpper();
                // The iterator is read before the next insert, which may rehash the cache and
                // invalidate it.
                auto width = tagWidthCache_.constFind(text);
                if (width == tagWidthCache_.cend())
                    width = tagWidthCache_.insert(text, QFontMetricsF(font).horizontalAdvance(text));
                // A tag gets two lines at most, even when its text is wider than twice the room.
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
            // Five topics give three tags and "+2 more", which carries the fourth and fifth. Its
            // empty topic id and filled list make topicTagView treat it as a list tag. Without
            // onTopicList the remaining topics get no label.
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

    // The identity tells whether existing widgets can be kept: text, topic id and verse of each
    // label, then the dots. Colour, font and listed topics are not in it, so a change in those
    // alone needs invalidateMarginCaches to reach the widgets.
    QStringList identity;
    QList<QRectF> frames;
    for (const LabelSpec& spec : specs) {
        identity.append(spec.text + u'|' + spec.topicID + u'|' + QString::number(spec.verse));
        frames.append(spec.frame);
    }
    // Dots follow all labels, in the same order as the widgets are appended below, so one index
    // serves both frames and marginLabelViews_.
    for (const auto& dot : dots) {
        identity.append(QStringLiteral("dot") + QString::number(dot.first));
        frames.append(QRectF(g - 16, dot.second + 4 * s, 13, 13));
    }

    // The size check matters after invalidateMarginCaches: the stored identity is then empty and
    // would match a column without labels, though the old widgets still stand and must go.
    if (identity == currentLabelIdentity_ && marginLabelViews_.size() == frames.size()) {
        // The same views: at most they move.
        if (frames == currentLabelFrames_) return;
        currentLabelFrames_ = frames;
        // Widgets have whole-pixel geometry, so the rounded frames are compared and a shift below
        // a pixel moves nothing.
        for (qsizetype i = 0; i < frames.size(); ++i)
            if (QRectF(marginLabelViews_[i]->geometry()) != frames[i].toRect())
                marginLabelViews_[i]->setGeometry(frames[i].toRect());
        return;
    }
    currentLabelIdentity_ = identity;
    currentLabelFrames_ = frames;
    // Hidden at once because deleteLater waits for the event loop, and the old labels would
    // otherwise show along with the new ones until then. The delay also lets a widget whose click
    // led here finish its signal.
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
        // The raw pointer is sound in the lambda because the dot is also the sender: the
        // connection ends when it is destroyed.
        connect(dot, &QAbstractButton::clicked, this, [this, dot] { noteDotClicked(dot->verse, dot); });
        marginLabelViews_.append(dot);
    }
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    for (QWidget* view : std::as_const(marginLabelViews_)) view->show();
}

// Makes a button only where a click has an answer, otherwise a plain label. The choice is fixed
// when the widget is made: a callback set later changes nothing until the column makes new
// widgets.
QWidget* RailTextView::topicTagView(const LabelSpec& spec) {
    const bool hasID = !spec.topicID.isEmpty();
    const bool hasList = !spec.listTopics.isEmpty();
    bool button;
    // A single topic needs onTopicClick and a list needs onTopicList. A topic with an empty id and
    // no list becomes a label.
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

// A filled list takes precedence over the single topic. The callbacks are tested again because
// they may have been cleared since the button was made.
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
    // Asked for at the click, so the menu lists the notes as they are now, not as they were when
    // the dot was built.
    const QList<ReadingNoteActions::NoteLink> notes = noteActions->notes(verse);
    if (notes.isEmpty()) return;
    // popup() returns at once, so the menu must outlive this function; it deletes itself on
    // closing.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("noteDotMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The callback is copied into the action because the local list is gone by the time the reader
    // chooses an entry.
    for (const ReadingNoteActions::NoteLink& note : notes)
        menu->addAction(note.title, menu, [open = note.open] {
            if (open) open();
        });
    noteMenu_ = menu;
    menu->popup(sender->mapToGlobal(QPoint(0, sender->height() + 2)));
}

}  // namespace DodozadAre
