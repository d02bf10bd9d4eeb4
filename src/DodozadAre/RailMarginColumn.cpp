/*
 * Places topic tags and note dots beside their verses. build() gathers anchors from the text
 * blocks, turns them into label specs and frames, then either moves the widgets it already has or
 * replaces them all. A scheduled rebuild that comes due out of sight is held back until
 * clipMoved() finds the view in reach. Clicks go on to the view's gestures or open a menu of
 * notes. The caches outlive a build, so changed topics or a changed tag font need
 * invalidateCaches() before the next one.
 */
#include "DodozadAre/RailMarginColumn.h"

#include "DodozadAre/ChapterTextAttributes.h"
#include "DodozadAre/Fonts.h"
#include "DodozadAre/MarginButtons.h"
#include "DodozadAre/RailTextView.h"
#include "DodozadAre/Tokens.h"

#include <QAbstractScrollArea>
#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace DodozadAre {

namespace Attr = ChapterTextAttributes;

// The widgets stay on screen until the next build(). An empty key matches no real one, as a real
// key has separators in it, so the stored anchors need no clearing; an empty identity makes that
// build replace the labels.
void RailMarginColumn::invalidateCaches() {
    anchorCacheKey_.clear();
    tagWidthCache_.clear();
    currentLabelIdentity_.clear();
    currentLabelFrames_.clear();
}

void RailMarginColumn::scheduleRebuild() {
    if (rebuildScheduled_) return;
    rebuildScheduled_ = true;
    QTimer::singleShot(0, &view_, [this] {
        // Cleared before building, so that a request made during build() schedules another turn
        // and is not lost.
        rebuildScheduled_ = false;
        // A chapter below (or above) the reader in a column of chapters gets its tags when it
        // comes near, not while it is only being added to the column.
        if (outOfSight()) {
            rebuildPending_ = true;
            return;
        }
        build();
    });
}

// Builds at once instead of scheduling, and costs little on an ordinary scroll, when nothing is
// pending.
void RailMarginColumn::clipMoved() {
    if (rebuildPending_ && !outOfSight()) build();
}

bool RailMarginColumn::outOfSight() const {
    const QAbstractScrollArea* area = view_.enclosingScrollArea();
    if (!area || !view_.isVisible() || view_.isDocumentView()) return false;
    // Built as it enters: the scroll that brings it in builds it before the next paint.
    const QWidget* viewport = area->viewport();
    // One shared pixel row is enough: in a viewport 600 high, a view whose top is at 599 is in
    // sight and one at 600 is not.
    return !viewport->rect().intersects(QRect(view_.mapTo(viewport, QPoint(0, 0)), view_.size()));
}

QFont RailMarginColumn::tagFont() const { return Fonts::ui(7 * view_.tokenScale, QFont::DemiBold); }

// Blocks are visited in document order, so the anchors come out from top to bottom, which build()
// relies on when it stacks labels. A verse may give both an anchor and a dot.
void RailMarginColumn::collectAnchors(const QSet<std::int64_t>& dotVerses, bool withNotes,
                                      QList<Anchor>& anchors,
                                      QList<QPair<std::int64_t, double>>& dots) const {
    const int length = view_.textLength();
    const QTextDocument& document = *view_.document();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.position() >= length) break;
        // Only a paragraph's first character counts: a verse anchored mid-paragraph gets no mark.
        const auto verse = Attr::blockAnchor(block);
        if (!verse) continue;
        const double y = document.documentLayout()->blockBoundingRect(block).top();
        if (withNotes) {
            const auto note = view_.marginNotes.constFind(*verse);
            if (note != view_.marginNotes.cend()) anchors.append({y, *verse, *note});
        }
        if (dotVerses.contains(*verse)) dots.append({*verse, y});
    }
}

void RailMarginColumn::build() {
    // Cleared on any build, so an explicit one also settles a rebuild that was waiting for the
    // view to come into sight.
    rebuildPending_ = false;
    const QSet<std::int64_t> dotVerses =
        view_.noteActions ? view_.noteActions->dotVerses : QSet<std::int64_t>{};
    const double g = view_.textContainerInset().x();
    const double C = view_.textContainerWidth();
    const double s = view_.tokenScale;
    // The left inset `g` stands for the room on either side. From 110 up, topics are named; from
    // 46 to 110 a verse gets one count, if the view offers topic lists; from 40 to 46 there is
    // room for dots alone.
    const bool wide = g >= 110;
    const bool compact = g >= 46 && g < 110 && view_.offers(RailTextView::Request::topicList);

    QList<Anchor> anchors;
    QList<QPair<std::int64_t, double>> dots;
    if ((!view_.marginNotes.isEmpty() || !dotVerses.isEmpty()) && g >= 40 && view_.textLength() > 0) {
        // The key has what decides the anchors' places and kinds. The scale is written with 17
        // digits, so that no change in it is rounded away, and the dot verses are hashed without
        // regard to order, since a set has none. Notes enter by their number, not their content,
        // so new content under the same number needs invalidateCaches().
        const QString key =
            QStringList{QString::number(std::int64_t(C)),
                        QString::number(view_.textLength()),
                        QString::number(s, 'g', 17),
                        QString::number(qHashRangeCommutative(dotVerses.begin(), dotVerses.end())),
                        QString::number(view_.marginNotes.size()),
                        wide ? "true" : "false",
                        compact ? "true" : "false"}
                .join(u'|');
        if (key == anchorCacheKey_) {
            anchors = cachedAnchors_;
            dots = cachedDots_;
        } else {
            collectAnchors(dotVerses, wide || compact, anchors, dots);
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
    // Lower than any position, so the first verse with topics takes its own level.
    double next = std::numeric_limits<double>::lowest();
    for (const Anchor& anchor : anchors) {
        const QList<MarginNote::Topic>& topics = anchor.note.right;
        if (topics.isEmpty()) continue;
        // At scale 1, a verse at 100 with two one-line tags puts them at 103 and 116 and leaves
        // `next` at 129; a verse at 120 would start at 123 but is pushed down to 129.
        double y = std::max(anchor.y + 3 * s, next);
        if (wide) {
            const double room = g - 20;
            for (qsizetype i = 0; i < std::min<qsizetype>(3, topics.size()); ++i) {
                const QString text = QStringLiteral("\u25B8 ") + topics[i].name.toUpper();
                // Widths are kept by text alone, so they hold for one tag font until
                // invalidateCaches().
                auto width = tagWidthCache_.constFind(text);
                if (width == tagWidthCache_.cend())
                    width = tagWidthCache_.insert(text, QFontMetricsF(font).horizontalAdvance(text));
                const bool wraps = *width > room;
                // A wrapped name takes the lines it needs, up to three, so a long word broken over
                // two lines still shows whole.
                const double height =
                    wraps ? line * double(std::clamp<qsizetype>(
                                       TopicTagButton::fittedLines(text, font, QSizeF(room, 3 * line), true)
                                           .size(),
                                       2, 3))
                          : line;
                // With `g` at 110 the room is 90: the tag starts 12 right of the column and ends 8
                // short of the far edge.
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
            // Five topics give three tags and "+2 more", which carries the last two for its list.
            // Without a list to open, the topics past the third are not shown.
            if (topics.size() >= 4 && view_.offers(RailTextView::Request::topicList)) {
                specs.append({QStringLiteral("+%1 more").arg(topics.size() - 3),
                              QRectF(C + g + 12, y, room, line), font, Tokens::muted().resolve(),
                              Qt::AlignLeft, false, QString(), QString(), anchor.verse, topics.mid(3)});
                y += line;
            }
            next = y;
        } else if (compact) {
            // The one label carries the whole topic list, even when it has a single topic.
            specs.append({QStringLiteral("\u25B8 %1").arg(topics.size()),
                          QRectF(C + g + 4, y, std::max(g - 10, 22.0), line), font, accent, Qt::AlignLeft,
                          false, QString(), QString(), anchor.verse, topics});
            next = y + line;
        }
    }

    // Identity tells which labels there are, frames where they stand. Both list tags first and
    // dots after, the same order as `labelViews_`, so one index serves all three.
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

    // The sizes are compared too: after invalidateCaches() the old identity is empty and would
    // equal that of a build with no labels, while old widgets still have to go.
    if (identity == currentLabelIdentity_ && labelViews_.size() == frames.size()) {
        // The same views: at most they move.
        if (frames == currentLabelFrames_) return;
        currentLabelFrames_ = frames;
        // Compared in whole pixels, so a shift from 100.2 to 100.4 leaves the widget untouched.
        for (qsizetype i = 0; i < frames.size(); ++i)
            if (QRectF(labelViews_[i]->geometry()) != frames[i].toRect())
                labelViews_[i]->setGeometry(frames[i].toRect());
        return;
    }
    currentLabelIdentity_ = identity;
    currentLabelFrames_ = frames;
    // Hidden at once but deleted later, because a click on one of these widgets may lead here
    // while its signal is still being delivered.
    for (QWidget* view : std::as_const(labelViews_)) {
        view->hide();
        view->deleteLater();
    }
    labelViews_.clear();
    for (const LabelSpec& spec : specs) labelViews_.append(topicTagView(spec));
    for (qsizetype i = 0; i < dots.size(); ++i) {
        auto* dot = new NoteDotButton(view_.viewport());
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
        // The view is the connection's context, while the lambda holds this column, so the column
        // has to last as long as the view can deliver clicks.
        QObject::connect(dot, &QAbstractButton::clicked, &view_,
                         [this, dot] { noteDotClicked(dot->verse, dot); });
        labelViews_.append(dot);
    }
    // Widgets added to a parent already on screen stay hidden until shown.
    for (QWidget* view : std::as_const(labelViews_)) view->show();
}

QWidget* RailMarginColumn::topicTagView(const LabelSpec& spec) {
    const bool hasID = !spec.topicID.isEmpty();
    const bool hasList = !spec.listTopics.isEmpty();
    // A tag is a button only when the view offers the request its click would make; otherwise it
    // is a plain label. A tag with neither ID nor list is always a label.
    bool button;
    if (hasID && !hasList)
        button = view_.offers(RailTextView::Request::topicClick);
    else if (hasID)
        button =
            view_.offers(RailTextView::Request::topicClick) || view_.offers(RailTextView::Request::topicList);
    else
        button = hasList && view_.offers(RailTextView::Request::topicList);

    if (!button) {
        auto* label = new QLabel(view_.viewport());
        label->setObjectName(QStringLiteral("topicTagLabel"));
        label->setFont(spec.font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, spec.color);
        label->setPalette(palette);
        label->setAlignment(spec.alignment | Qt::AlignTop);
        // Set in the frame the label really gets, so the frame never cuts a letter.
        label->setGeometry(spec.frame.toRect());
        label->setText(
            TopicTagButton::fittedLines(spec.text, spec.font, label->size(), spec.wraps).join(u'\n'));
        return label;
    }
    auto* tag = new TopicTagButton(view_.viewport());
    tag->setObjectName(QStringLiteral("topicTag"));
    // The click handler reads the topic, verse and list back from the tag, so they are stored on
    // it here.
    tag->topicID = spec.topicID;
    tag->topicName = spec.topicName;
    tag->verse = spec.verse;
    tag->listTopics = spec.listTopics;
    tag->setText(spec.text);
    tag->setStyle(spec.font, spec.color, spec.alignment, spec.wraps);
    tag->setGeometry(spec.frame.toRect());
    if (hasList && view_.offers(RailTextView::Request::topicList)) {
        QStringList names;
        for (const MarginNote::Topic& topic : spec.listTopics) names.append(topic.name);
        tag->setToolTip(names.join(QStringLiteral(", ")));
        tag->setAccessibleName(QStringLiteral("Topics: ") + names.join(QStringLiteral(", ")));
    } else {
        tag->setToolTip(spec.topicName + QStringLiteral(" \u2014 follow the topic thread"));
        tag->setAccessibleName(QStringLiteral("Topic thread: ") + spec.topicName);
    }
    QObject::connect(tag, &QAbstractButton::clicked, &view_, [this, tag] { topicTagClicked(tag); });
    return tag;
}

// What the view offers is asked again at the click, since it may have changed after the tag was
// built. A tag with a list asks for the list, even if it also has an ID.
void RailMarginColumn::topicTagClicked(QWidget* sender) {
    auto* tag = qobject_cast<TopicTagButton*>(sender);
    if (!tag) return;
    if (!tag->listTopics.isEmpty()) {
        if (view_.offers(RailTextView::Request::topicList))
            view_.gestures()->listTopics(view_.verseRef(tag->verse), tag->listTopics, tag);
    } else if (view_.offers(RailTextView::Request::topicClick)) {
        view_.gestures()->openTopic(view_.verseRef(tag->verse), {tag->topicID, tag->topicName}, tag);
    }
}

void RailMarginColumn::noteDotClicked(std::int64_t verse, QWidget* sender) {
    if (!view_.noteActions) return;
    // Notes are fetched at the click, so the menu shows the current ones; a verse that has none by
    // then opens no menu.
    const QList<ReadingNoteActions::NoteLink> notes = view_.noteActions->notes(verse);
    if (notes.isEmpty()) return;
    auto* menu = new QMenu(&view_);
    menu->setObjectName(QStringLiteral("noteDotMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Each action keeps its own copy of `open`, because the list is gone by the time an entry is
    // chosen. An entry whose `open` is empty does nothing.
    for (const ReadingNoteActions::NoteLink& note : notes)
        menu->addAction(note.title, menu, [open = note.open] {
            if (open) open();
        });
    // The menu deletes itself on closing, and the guarded pointer then turns null, so noteMenu()
    // does not return a dead menu.
    noteMenu_ = menu;
    // popup() returns at once, and the menu appears 2 pixels below the dot.
    menu->popup(sender->mapToGlobal(QPoint(0, sender->height() + 2)));
}

}  // namespace DodozadAre
