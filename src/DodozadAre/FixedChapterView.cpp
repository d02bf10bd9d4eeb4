#include "DodozadAre/FixedChapterView.h"

#include "DodozadAre/Tokens.h"

#include <QAbstractScrollArea>
#include <QResizeEvent>
#include <QTimer>
#include <cmath>

namespace DodozadAre {

namespace {
ChapterView::Fields asChapterFields(const FixedChapterView::Fields& f) {
    ChapterView::Fields out;
    static_cast<ChapterContent&>(out) = f;
    return out;  // no footer labels, no chapter navigation, no focus
}
}  // namespace

FixedChapterView::FixedChapterView(Fields fields, ReadingTiming timing, QWidget* parent) : QWidget(parent) {
    textView_ = new RailTextView(this);
    textView_->setObjectName(QStringLiteral("railTextView"));
    textView_->setTiming(timing);
    // Made inside a column, the row starts at the column's width, so its text is first laid out at
    // the width it is shown at rather than at a default one and again once the layout places it.
    if (parent && parent->width() >= 100) {
        resize(parent->width(), height());
        textView_->resize(parent->width(), textView_->height());
        textView_->layoutMeasure();
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    updateFields(std::move(fields));
}

void FixedChapterView::updateFields(Fields fields) {
    fields_ = std::move(fields);
    const QString key = ChapterView::contentKey(fields_.chapter, fields_.bodySize, fields_.noteActions,
                                                fields_.showRedLetter);
    if (key != lastKey_) {
        ChapterView::configure(*textView_, asChapterFields(fields_));
        lastKey_ = key;
        updateGeometry();
    } else {
        ChapterView::handGestures(*textView_, asChapterFields(fields_));
    }
    if (fields_.focusVerseID && fields_.holdsVerse(*fields_.focusVerseID)) {
        const QString focus = ChapterView::focusKey(*fields_.focusVerseID, fields_.focusNonce);
        if (focus != lastVerseFocus_) {
            lastVerseFocus_ = focus;
            // The steps of an older focus would pull the view back to its verse.
            textView_->cancelFocus();
            QPointer<RailTextView> view = textView_;
            const std::int64_t verse = corpus::VerseID::verse(*fields_.focusVerseID);
            const int generation = textView_->focusGeneration();
            QTimer::singleShot(textView_->timing().focusRetryMs, textView_,
                               [view, verse, mark = fields_.markFocus, generation] {
                                   if (view && view->focusGeneration() == generation)
                                       focusVerse(view, verse, mark);
                               });
        }
    } else if (lastVerseFocus_) {
        lastVerseFocus_.reset();
        textView_->cancelFocus();
    }
}

void FixedChapterView::focusVerse(QPointer<RailTextView> view, std::int64_t verse, bool mark) {
    if (!view) return;
    if (!view->isVerseInPlace(verse, true)) view->scrollClipToVerse(verse);
    if (mark) view->markVerse(verse);
    view->scheduleFocusRetry(verse, true, 20, view->isVerseInPlace(verse, true) ? 1 : 0);
}

std::optional<QSizeF> FixedChapterView::sizeThatFits(std::optional<double> proposedWidth) {
    const double measure = Tokens::measure(fields_.bodySize);
    double width = proposedWidth.value_or(0);
    // A size hint names no width. The row fills its column, so its hint is its height at the
    // column's width: the layout holds a fixed row to its hint, and a hint taken at a wider stand-in
    // would cut a narrow column's rows to the height of their wide text.
    if (!proposedWidth)
        if (const QAbstractScrollArea* column = textView_->enclosingScrollArea())
            width = column->viewport()->width();
    if (!std::isfinite(width) || width < 100) width = measure + 96;
    const double fitted = RailTextView::fittedMeasure(width, measure);
    const QString key = lastKey_ + QStringLiteral("|w") + ChapterView::shortestDecimal(fitted);
    if (const auto it = heightCache_.constFind(key); it != heightCache_.cend()) return QSizeF(width, *it);
    // The text's height depends only on its column: a width with the column the text is laid out
    // in now is answered from that layout. Another column needs the text laid out there; the
    // layout's own questions (a size hint, each width it tries) would otherwise lay the whole text
    // out again at every one.
    if (std::abs(textView_->textContainerWidth() - fitted) > 0.5) {
        textView_->resize(int(std::lround(width)), textView_->height());
        textView_->layoutMeasure();
    }

    // The document's height holds the text and both vertical insets.
    ++heightLayouts_;
    const double height = std::max(40.0, textView_->document()->size().height());
    if (heightCache_.size() > 64) heightCache_.clear();
    heightCache_.insert(key, height);
    return QSizeF(width, height);
}

int FixedChapterView::heightForWidth(int width) const {
    const auto size = const_cast<FixedChapterView*>(this)->sizeThatFits(width);
    return size ? int(std::ceil(size->height())) : 0;
}

QSize FixedChapterView::sizeHint() const {
    const auto size = const_cast<FixedChapterView*>(this)->sizeThatFits(std::nullopt);
    // Rounded up as heightForWidth is: the layout holds a fixed row to its hint, and a hint a pixel
    // short would clip the row's last line by that pixel.
    return size ? QSize(int(std::lround(size->width())), int(std::ceil(size->height()))) : QSize();
}

void FixedChapterView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    textView_->setGeometry(rect());
    // At another width the hint (the text's height there) is another: the layout asks again.
    if (event->oldSize().width() != width()) updateGeometry();
}

}  // namespace DodozadAre
