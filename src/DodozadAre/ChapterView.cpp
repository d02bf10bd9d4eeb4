/*
 * Shows one chapter in a vertically scrolling area whose child is a text view as wide as the
 * viewport and as tall as its text. Each set of fields passes through updateFields, which compares
 * a content key with the last one: a new key rebuilds the text through configure, an equal key
 * only hands over the gestures and note actions. Focusing a verse and restoring a saved offset are
 * posted to the event loop, and scroll offsets reach the host through a debouncer.
 */
#include "DodozadAre/ChapterView.h"

#include "DodozadAre/ChapterBuilder.h"
#include "DodozadAre/Fonts.h"
#include "DodozadAre/Tokens.h"
#include "platform/AppearanceFollower.h"
#include "platform/Debouncer.h"

#include <QEvent>
#include <QScrollBar>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace DodozadAre {

ChapterView::ChapterView(Fields fields, ReadingTiming timing, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The scroll area leaves its child's size alone; fitTextViewWidth sets it.
    setWidgetResizable(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const auto paper = [this] {
        QPalette palette = viewport()->palette();
        palette.setColor(QPalette::Window, Tokens::paper().resolve());
        palette.setColor(QPalette::Base, Tokens::paper().resolve());
        viewport()->setPalette(palette);
    };
    platform::AppearanceFollower::applyAndFollow(this, paper);
    viewport()->setAutoFillBackground(true);

    textView_ = new RailTextView;
    textView_->setObjectName(QStringLiteral("railTextView"));
    textView_->setTiming(timing);
    setWidget(textView_);
    textView_->setTracksTextHeight(true);
    // The width is settled before the first update, so that the first text is laid out for the
    // real column.
    fitTextViewWidth();

    // Created before the scroll bar is connected, because scrollBoundsChanged uses it without a
    // check.
    debounce_ = new platform::Debouncer(timing.scrollDebounceMs, this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int y) { scrollBoundsChanged(y); });

    // Copied out first, since the fields are moved away in the next step.
    const std::optional<double> saved = fields.savedScrollOffset;
    // The first update builds the text (the key starts empty) and takes the focus request.
    updateFields(std::move(fields));
    if (saved && *saved > 0) {
        QPointer<RailTextView> view = textView_;
        // Runs once control is back in the event loop. With the text view as context, the timer is
        // dropped if the view is destroyed before that.
        QTimer::singleShot(0, textView_, [view, offset = *saved] { scrollClipTo(view, offset); });
    }
}

ChapterView::~ChapterView() = default;

// Writes the fewest digits that read back as the same value, so two different sizes never share a
// text: 14 gives "14.0" and 14.5 gives "14.5". Exponent forms get no ".0".
QString ChapterView::shortestDecimal(double value) {
    if (std::isnan(value)) return QStringLiteral("nan");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!text.contains(u'.') && !text.contains(u'e')) text += QStringLiteral(".0");
    return text;
}

QString ChapterView::contentKey(const dialogue_format::Chapter& chapter, double bodySize,
                                const std::optional<ReadingNoteActions>& noteActions, bool showRedLetter) {
    QString key = chapter.book + u'.' + QString::number(chapter.chapter);
    key += u'@' + shortestDecimal(bodySize);
    key += u'#';
    if (noteActions) {
        QStringList dots;
        for (std::int64_t verse : noteActions->sortedDotVerses()) dots.append(QString::number(verse));
        key += u'[' + dots.join(QStringLiteral(", ")) + u']';
    }
    key += u'/' + QString::number(chapter.blocks.size()) + u'.';
    if (!chapter.blocks.isEmpty()) key += dialogue_format::rawValue(chapter.blocks.first().kind);
    key += QStringLiteral("|rl") + (showRedLetter ? QStringLiteral("true") : QStringLiteral("false"));
    key += QStringLiteral("|f") + Fonts::readingFamily();
    key += QStringLiteral("|c") + QString::number(contentFingerprint(chapter), 16);
    return key;
}

// A chapter in the other reading style can have the same name, block count and first kind (Song of
// Solomon 1 has seventeen blocks opening with narration in both): the words and their arrangement
// tell the texts apart.
std::size_t ChapterView::contentFingerprint(const dialogue_format::Chapter& chapter) {
    const auto& d = chapter.display;
    std::size_t h = qHashMulti(0, d.bookTitle, d.chapterDisplay, d.subtitle);
    for (const dialogue_format::Block& b : chapter.blocks) {
        // Each result seeds the next hash, so the order of blocks counts as well as their words.
        // Absent values hash like their defaults: no speaker like an empty one, no christ flag
        // like false.
        h = qHashMulti(h, b.v, int(b.kind), b.sp.value_or(QString()), b.to.value_or(QString()),
                       b.voice.value_or(QString()), b.text.value_or(QString()), b.christ.value_or(false),
                       b.unit.value_or(-1));
        if (b.lines)
            for (const dialogue_format::PoeticLine& line : *b.lines)
                h = qHashMulti(h, line.text, line.indent);
    }
    return h;
}

QString ChapterView::chapterKey(const dialogue_format::Chapter& chapter) {
    return chapter.book + u'.' + QString::number(chapter.chapter);
}

// The nonce lets the host ask for the same verse again: a new nonce makes a new key, while an
// unchanged pair is not focused twice.
QString ChapterView::focusKey(std::int64_t verseID, const QString& nonce) {
    return QString::number(verseID) + u'#' + nonce;
}

// Needed on both paths of updateFields, since the gestures and note actions can change while the
// text stays the same.
void ChapterView::handGestures(RailTextView& view, const Fields& fields) {
    view.setGestures(fields.gestures);
    view.chapterShown = {fields.bookNum, fields.chapter.chapter};
    view.noteActions = fields.noteActions;
}

void ChapterView::configure(RailTextView& view, const Fields& fields) {
    handGestures(view, fields);
    // Without an apparatus an empty map is assigned, so the notes of the previous chapter do not
    // linger.
    view.marginNotes = fields.apparatus ? fields.apparatus->marginNotes : QMap<std::int64_t, MarginNote>{};
    view.bodySize = fields.bodySize;
    // The same unit as the builder's s(): a body size of 14 gives 1.4.
    view.tokenScale = fields.bodySize / 10;
    view.measure = Tokens::measure(fields.bodySize);

    // The column geometry goes onto the emptied document first: the builder keeps it, so the new
    // text is laid out once, at its final width.
    view.document()->clear();
    view.layoutMeasure();
    ChapterBuilder(fields.chapter, fields.bodySize, fields.apparatus, fields.previousLabel, fields.nextLabel)
        .withRedLetters(fields.showRedLetter)
        .build(*view.document());
    view.invalidateMarginCaches();
    // The new content has lost the column geometry the old one had.
    view.textReplaced();
    view.scheduleMarginRebuild();
}

void ChapterView::updateFields(Fields fields) {
    fields_ = std::move(fields);
    const QString key =
        contentKey(fields_.chapter, fields_.bodySize, fields_.noteActions, fields_.showRedLetter);
    if (key != lastKey_) {
        const QString chapter = chapterKey(fields_.chapter);
        const bool sameChapter = chapter == lastChapterKey_;
        configure(*textView_, fields_);
        lastKey_ = key;
        lastChapterKey_ = chapter;
        // A rebuild of the same chapter, say at another body size, does not jump to the top; only
        // a different chapter does.
        if (!sameChapter) scrollClipTo(textView_, 0);
    } else {
        handGestures(*textView_, fields_);
    }
    onScrollChange_ = fields_.onScrollChange;

    if (fields_.focusVerseID && fields_.holdsVerse(*fields_.focusVerseID)) {
        const QString focus = focusKey(*fields_.focusVerseID, fields_.focusNonce);
        if (focus != lastVerseFocus_) {
            lastVerseFocus_ = focus;
            // The steps of an older focus would pull the view back to its verse.
            textView_->cancelFocus();
            QPointer<RailTextView> view = textView_;
            // The text's anchors hold verse numbers within the chapter, so the full identifier is
            // reduced first.
            const std::int64_t verse = corpus::VerseID::verse(*fields_.focusVerseID);
            const bool mark = fields_.markFocus;
            // Read after the cancel above, so the posted step can tell whether its focus is still
            // the current one and otherwise does nothing.
            const int generation = textView_->focusGeneration();
            QTimer::singleShot(0, textView_, [view, verse, mark, generation] {
                if (view && view->focusGeneration() == generation) focusVerse(view, verse, mark);
            });
        }
    } else if (lastVerseFocus_) {
        // Forgetting the key when no verse of this chapter is asked for lets the same verse and
        // nonce trigger a focus again later.
        lastVerseFocus_.reset();
        textView_->cancelFocus();
    }
}

void ChapterView::scrollClipTo(RailTextView* view, double y) {
    if (view) view->scrollPoint(y);
}

// Scrolls only if the verse is not yet in place, so a verse already there does not move. The
// position is checked again after the scroll, and the retry is told the outcome as 1 or 0.
void ChapterView::focusVerse(QPointer<RailTextView> view, std::int64_t verse, bool mark) {
    if (!view) return;
    if (!view->isVerseInPlace(verse, false)) view->scrollToVerse(verse);
    if (mark) view->markVerse(verse);
    view->scheduleFocusRetry(verse, false, 20, view->isVerseInPlace(verse, false) ? 1 : 0);
}

// The callback is looked up when the debouncer fires, so one replaced in the meantime gets the
// offset.
void ChapterView::scrollBoundsChanged(int y) {
    // Only the last offset of a burst is reported, once the scrolling has settled.
    debounce_->schedule([this, y] {
        if (onScrollChange_) onScrollChange_(y);
    });
}

// Width comes before height because the width decides where lines wrap, and so how tall the text
// is.
void ChapterView::fitTextViewWidth() {
    if (textView_->width() != viewport()->width())
        textView_->resize(viewport()->width(), textView_->height());
    textView_->fitHeightToText();
}

void ChapterView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    fitTextViewWidth();
}

// The viewport also narrows when the vertical scroll bar appears, without the whole area changing
// size, so its own resize must refit the text too.
bool ChapterView::viewportEvent(QEvent* event) {
    const bool result = QScrollArea::viewportEvent(event);
    if (event->type() == QEvent::Resize) fitTextViewWidth();
    return result;
}

}  // namespace DodozadAre
