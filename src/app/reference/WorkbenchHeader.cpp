/*
 * Measures and places the parts of an entry's head by hand, without a QLayout. A new entry, new
 * controls, a resize or a child's changed size leads to arrange(), which asks fitsOneRow() for the
 * arrangement and fitTitle() for the title's widths and then sets the geometry of the children.
 * heightForWidth() repeats the same vertical arithmetic without moving anything, so the two must
 * be changed together or the parent layout reserves the wrong height.
 */
#include "app/reference/WorkbenchHeader.h"

#include "DodozadAre/Fonts.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Whole pixels that hold the text: the fractional advance rounded up, and a pixel for the last
// glyph's overhang (a rounded-down width made a label cut a word that had room to spare).
int textWidth(const QFont& font, const QString& text) {
    // An advance of 40.2 gives 41 + 1 = 42. Empty text gives 0, without the extra pixel, so that
    // an absent part takes no width.
    return text.isEmpty() ? 0 : int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 1;
}

QFont scaled(QFont font, double scale) {
    if (scale < 1) font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

// The distance from a control's top to the baseline of its text (a button, or the first button of
// a group of them), so the row can line it up with the title.
int textBaseline(const QWidget* control) {
    // The text is taken to be centred in the control's height. With a hint of 24, a font height of
    // 16 and an ascent of 12, the baseline lies at (24 - 16) / 2 + 12 = 16.
    const QWidget* probe = control;
    if (!qobject_cast<const QAbstractButton*>(control))
        if (const auto* button = control->findChild<QAbstractButton*>()) probe = button;
    const QFontMetrics metrics(probe->font());
    const int height = control->sizeHint().height();
    return (height - metrics.height()) / 2 + metrics.ascent();
}

// A control's width: the picker's is fixed, a button takes its natural width.
int controlWidth(const QWidget* control) {
    // Equal limits are what setFixedWidth() leaves behind; such a control keeps that width
    // whatever its contents would like.
    if (control->minimumWidth() == control->maximumWidth()) return control->minimumWidth();
    return std::max(control->sizeHint().width(), control->minimumWidth());
}

}  // namespace

WorkbenchHeader::WorkbenchHeader(const QFont& lemmaFont, const QFont& translitFont, const QFont& numberFont,
                                 QWidget* parent)
    : QWidget(parent),
      lemmaFont_(lemmaFont),
      lemmaBaseFont_(lemmaFont),
      translitFont_(translitFont),
      numberFont_(numberFont) {
    setObjectName(QStringLiteral("workbenchHeader"));
    lemma_ = new QLabel(this);
    lemma_->setObjectName(QStringLiteral("workbenchLemma"));
    lemma_->setFont(lemmaFont_);
    lemma_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    translit_ = new QLabel(this);
    translit_->setObjectName(QStringLiteral("workbenchTranslit"));
    translit_->setFont(translitFont_);
    number_ = new QLabel(this);
    number_->setObjectName(QStringLiteral("workbenchNumber"));
    number_->setFont(numberFont_);
    // Plain text keeps characters of an entry from being read as markup. Without margins and
    // indent the glyphs begin at the label's left edge, so the widths from textWidth() are enough.
    for (QLabel* label : {lemma_, translit_, number_}) {
        label->setTextFormat(Qt::PlainText);
        label->setContentsMargins(0, 0, 0, 0);
        label->setIndent(0);
    }
    // A narrower header may stack and grow taller, so the parent layout has to ask for the height
    // at a given width.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Neither control may be null here, though the measuring loops accept missing ones so that the
// header can be laid out before this call. Call it before the header is shown: Qt hides a visible
// widget when its parent changes.
void WorkbenchHeader::setControls(QWidget* noteButton, QWidget* picker) {
    noteButton_ = noteButton;
    picker_ = picker;
    for (QWidget* control : {noteButton_, picker_}) control->setParent(this);
    updateGeometry();
    arrange();
}

void WorkbenchHeader::setEntry(const QString& lemma, const QString& translit, const QString& number) {
    // The face is chosen from the base font each time, so a Hebrew entry leaves nothing behind for
    // the next one. It is set before arrange(), which measures with it.
    lemmaFont_ = DodozadAre::Fonts::containsHebrew(lemma) ? DodozadAre::Fonts::withHebrew(lemmaBaseFont_)
                                                          : lemmaBaseFont_;
    lemma_->setText(lemma);
    // The full transliteration is kept apart from the label, whose text arrange() may cut;
    // measuring the label would then take the cut text for the whole. The tooltip shows the full
    // form.
    translitText_ = translit;
    translit_->setToolTip(translit);
    number_->setText(number);
    // updateGeometry() makes the parent layout ask for the size again, but no resize event follows
    // if the size stays the same, so the parts are placed here as well.
    updateGeometry();
    arrange();
}

int WorkbenchHeader::titleIdealWidth() const {
    // Both gaps count even when the transliteration is empty, as they do in fitTitle(). Parts of
    // 100, 60 and 40 give 100 + 10 + 60 + 10 + 40 = 220.
    return textWidth(lemmaFont_, lemma_->text()) + spacing + textWidth(translitFont_, translitText_) +
           spacing + textWidth(numberFont_, number_->text());
}

// The sum has one gap after each control, including the last: widths of 120 and 230 give 370.
// Where the bare row is needed, the callers take one `spacing` off and get 360.
int WorkbenchHeader::controlsWidth() const {
    int width = 0;
    for (const QWidget* control : {noteButton_, picker_})
        if (control) width += controlWidth(control) + spacing;
    return width;
}

int WorkbenchHeader::controlsHeight() const {
    int height = 0;
    for (const QWidget* control : {noteButton_, picker_})
        if (control) height = std::max(height, control->sizeHint().height());
    return height;
}

// With a title of 220 and controls of 370 the row needs 220 + 370 + 10 = 600: a width of 600 fits
// and 599 stacks. The gap inside controlsWidth() and the one added here leave at least 20 between
// title and controls.
bool WorkbenchHeader::fitsOneRow(int width) const {
    // Title, a flexible space, the note button and the picker, ten points apart.
    return titleIdealWidth() + controlsWidth() + spacing <= width;
}

WorkbenchHeader::TitleFit WorkbenchHeader::fitTitle(int width) const {
    TitleFit fit;
    const int numberWidth = textWidth(numberFont_, number_->text());
    // The number keeps its size; the lemma is served before the transliteration.
    const int room = std::max(0, width - numberWidth - 2 * spacing);
    const int lemmaIdeal = textWidth(lemmaFont_, lemma_->text());
    // In a width of 300 a number of 40 leaves a room of 240. A lemma of 300 is then scaled by 0.8;
    // one of 500 would need 0.48, stops at 0.6, and its label is limited to the room below.
    if (lemmaIdeal > room && lemmaIdeal > 0)
        fit.lemmaScale = std::max(lemmaMinimumScale, static_cast<double>(room) / lemmaIdeal);
    const QFont lemmaFont = scaled(lemmaFont_, fit.lemmaScale);
    fit.lemmaWidth = std::min(room, textWidth(lemmaFont, lemma_->text()));
    // The transliteration gets what the lemma leaves, down to 0, at which arrange() hides it.
    fit.translitWidth = std::min(textWidth(translitFont_, translitText_), room - fit.lemmaWidth);
    int ascent = 0;
    int descent = 0;
    // The deepest ascent sets the common baseline and the deepest descent the space under it. The
    // lemma counts at its shrunken size, so a scaled title is also lower.
    for (const QFont& font : {lemmaFont, translitFont_, numberFont_}) {
        const QFontMetrics metrics(font);
        ascent = std::max(ascent, metrics.ascent());
        descent = std::max(descent, metrics.descent());
    }
    fit.ascent = ascent;
    fit.height = ascent + descent;
    return fit;
}

int WorkbenchHeader::heightForWidth(int width) const {
    const TitleFit fit = fitTitle(width);
    const int controls = controlsHeight();
    if (!fitsOneRow(width)) return fit.height + stackSpacing + controls;
    // In one row, title and controls share the deepest baseline. With a title ascent of 30 and
    // height of 38, and a button of height 24 with its baseline at 16, the button ends at 30 - 16
    // + 24 = 38, level with the title. Stacked, the same parts need 38 + 8 + 24 = 70.
    int baseline = fit.ascent;
    for (const QWidget* control : {noteButton_, picker_})
        if (control) baseline = std::max(baseline, textBaseline(control));
    int bottom = baseline - fit.ascent + fit.height;
    for (const QWidget* control : {noteButton_, picker_})
        if (control)
            bottom = std::max(bottom, baseline - textBaseline(control) + control->sizeHint().height());
    return bottom;
}

QSize WorkbenchHeader::sizeHint() const {
    // This is the smallest width that fitsOneRow() accepts, so the hinted height is that of the
    // single row.
    const int width = titleIdealWidth() + controlsWidth() + spacing;
    return {width, heightForWidth(width)};
}

QSize WorkbenchHeader::minimumSizeHint() const {
    // Narrow enough for the stacked arrangement's controls row.
    const int width = std::max(controlsWidth() - spacing, 0);
    return {width, heightForWidth(width)};
}

// With no QLayout in the header, Qt posts a LayoutRequest to it when a visible child's size hint
// changes. The event still goes on to QWidget, which also dispatches the resize events.
bool WorkbenchHeader::event(QEvent* event) {
    // A control changed its size (the note button's label): measure and place again.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        arrange();
    }
    return QWidget::event(event);
}

void WorkbenchHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void WorkbenchHeader::arrange() {
    const int width = this->width();
    stacked_ = !fitsOneRow(width);
    const TitleFit fit = fitTitle(width);

    int titleTop = 0;
    int controlsTop = 0;
    int baseline = fit.ascent;
    if (!stacked_) {
        // A control whose baseline lies deeper than the title's pushes the title down rather than
        // being placed above the top edge.
        for (const QWidget* control : {noteButton_, picker_})
            if (control) baseline = std::max(baseline, textBaseline(control));
        titleTop = baseline - fit.ascent;
    } else {
        controlsTop = fit.height + stackSpacing;
    }

    // The title group on its first baseline.
    const QFont lemmaFont = scaled(lemmaFont_, fit.lemmaScale);
    lemma_->setFont(lemmaFont);
    // The width given is at most the full one, so this holds just when nothing has to be cut.
    translit_->setText(
        fit.translitWidth >= textWidth(translitFont_, translitText_)
            ? translitText_
            : QFontMetrics(translitFont_).elidedText(translitText_, Qt::ElideRight, fit.translitWidth));
    translit_->setVisible(fit.translitWidth > 0 && !translitText_.isEmpty());
    int x = 0;
    // Each label's own ascent is taken off the common one: with a common ascent of 30, a number of
    // ascent 10 starts 20 lower than the title's top. `x` moves on with every call, so the order
    // of the calls is the order on screen.
    const auto place = [&](QLabel* label, const QFont& font, int labelWidth) {
        const QFontMetrics metrics(font);
        label->setGeometry(x, titleTop + fit.ascent - metrics.ascent(), labelWidth, metrics.height());
        x += labelWidth + spacing;
    };
    place(lemma_, lemmaFont, fit.lemmaWidth);
    // isVisibleTo() answers correctly even while the header itself is not shown yet. A hidden
    // transliteration is passed over together with its gap.
    if (translit_->isVisibleTo(this)) place(translit_, translitFont_, fit.translitWidth);
    place(number_, numberFont_, textWidth(numberFont_, number_->text()));

    // The controls: trailing on the title's baseline, or leading under it, centred on one another.
    const int controlsHeight = this->controlsHeight();
    // The gap after the last control is taken off so the row ends at the right edge: at a width of
    // 700, controls of 370 begin at 700 - 360 = 340.
    x = stacked_ ? 0 : width - (controlsWidth() - spacing);
    for (QWidget* control : {noteButton_, picker_}) {
        if (!control) continue;
        const QSize size(controlWidth(control), control->sizeHint().height());
        const int top =
            stacked_ ? controlsTop + (controlsHeight - size.height()) / 2 : baseline - textBaseline(control);
        control->setGeometry(x, top, size.width(), size.height());
        x += size.width() + spacing;
    }
}

}  // namespace app
