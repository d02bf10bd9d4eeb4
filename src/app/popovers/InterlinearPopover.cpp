/*
 * Builds the word-by-word view of a verse in one pass: a title row, then either a message or a
 * scrolling flow with one box per cell and a caption below. wordBox makes each box from an English
 * word and its lemma, transliteration and number entries, using one shared set of fonts. A click
 * on a number goes through a lambda to the stored callback. The widgets are found again by object
 * name, so those names are part of how the accessors work.
 */
#include "app/popovers/InterlinearPopover.h"
#include "DodozadAre/Fonts.h"

#include "app/popovers/FlowLayout.h"
#include "app/popovers/PopoverText.h"
#include "app/popovers/UIFont.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace app {
namespace {

// A word's box: a faint rounded fill, fainter for a word with nothing behind it.
class WordBox : public QWidget {
public:
    WordBox(double fillAlpha, QWidget* parent = nullptr) : QWidget(parent), fillAlpha_(fillAlpha) {
        setObjectName(QStringLiteral("interlinearWord"));
        // The box stays at its size hint, so the flow places it at the width of its own text.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The fill is the primary text colour at low opacity, taken from the palette at each
        // paint, so it follows a change of appearance.
        painter.setBrush(styleColor(palette(), TextStyle::primary, fillAlpha_));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }

private:
    double fillAlpha_;
};

// A Strong's number as a plain-style button: accent text, no bezel. Drawn directly: a verse can
// hold a hundred of them, and a styled push button each would slow the popover's opening.
class NumberButton : public QAbstractButton {
public:
    NumberButton(const QString& id, const QFont& font, QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("interlinearNumber"));
        setText(id);
        setFont(font);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The base class gives no size hint of its own for plain text, and the fixed size policy
    // relies on this one. The extra pixel leaves a little room beyond the measured advance.
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 1, metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Dims the text to 0.6 while the button is held down, the only pressed feedback it draws.
        painter.setPen(styleColor(palette(), TextStyle::accent, isDown() ? 0.6 : 1.0));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

}  // namespace

// The fonts of a word box, made once per popover.
struct InterlinearPopover::BoxFonts {
    // Sizes are base values times the interface factor: at factor 2 the lemma font is 27 and the
    // number font 18.
    explicit BoxFonts(double factor)
        : english(serifFont(12 * factor, QFont::Medium)),
          dash(uiFont(10 * factor)),
          lemma(uiFont(13.5 * factor)),
          translit(uiFont(9.5 * factor)),
          number(monospacedFont(9 * factor)) {
        // Set in the body because it changes a font that the initializer list has already made.
        translit.setItalic(true);
    }
    QFont english, dash, lemma, translit, number;
};

InterlinearPopover::InterlinearPopover(const QString& reference, const QString& sourceLabel,
                                       const QList<InterlinearCell>& cells, OpenWorkbench onOpenWorkbench,
                                       double factor, QWidget* parent)
    : QWidget(parent), onOpenWorkbench_(std::move(onOpenWorkbench)) {
    setObjectName(QStringLiteral("interlinearPopover"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto* titleRow = new QHBoxLayout;
    QFont titleFont = uiFont(12 * factor, QFont::DemiBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    auto* title = styledLabel(reference, titleFont, TextStyle::accent, this);
    title->setObjectName(QStringLiteral("interlinearTitle"));
    titleRow->addWidget(title, 0, Qt::AlignBaseline);
    titleRow->addStretch(1);
    auto* source = styledLabel(sourceLabel, uiFont(9.5 * factor), TextStyle::secondary, this);
    source->setObjectName(QStringLiteral("interlinearSource"));
    titleRow->addWidget(source, 0, Qt::AlignBaseline);
    column->addLayout(titleRow);

    // Without cells, neither the list nor the caption is made, and captionLabel stays null.
    if (cells.isEmpty()) {
        empty_ = styledLabel(emptyText(), uiFont(11 * factor), TextStyle::secondary, this);
        empty_->setObjectName(QStringLiteral("interlinearEmpty"));
        column->addWidget(empty_);
    } else {
        FlowLayout* flow = nullptr;
        QScrollArea* list = flowList(flow, 6, QStringLiteral("interlinearList"), this);
        const BoxFonts fonts(factor);
        // Boxes are added in the order of the cells, so the flow reads in the order the caller
        // gave.
        for (const InterlinearCell& cell : cells) flow->addWidget(wordBox(cell, fonts));
        // Runs after the boxes are added, since the fitted height depends on how they wrap. The 28
        // stands for the column's two unscaled side margins of 14: at factor 1.5 the list gets 780
        // - 28 = 752.
        fitFlowList(list, static_cast<int>(std::lround(contentWidth * factor)) - 28, maxListHeight);
        column->addWidget(list);
        caption_ = styledLabel(caption(), uiFont(9 * factor), TextStyle::tertiary, this);
        caption_->setObjectName(QStringLiteral("interlinearCaption"));
        column->addWidget(caption_);
    }
    setFixedWidth(static_cast<int>(std::lround(contentWidth * factor)));
}

// Stacks the English word over one group per original word, or over a dash when there is none. The
// box is returned without a parent, and the caller has to add it to the flow.
QWidget* InterlinearPopover::wordBox(const InterlinearCell& cell, const BoxFonts& fonts) {
    auto* box = new WordBox(cell.originals.isEmpty() ? 0.03 : 0.055);
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(7, 5, 7, 5);
    stack->setSpacing(2);
    // Ties the box to the size hint of its stack, so it grows with its labels and cannot be
    // stretched.
    stack->setSizeConstraint(QLayout::SetFixedSize);
    stack->addWidget(styledLabel(cell.english, fonts.english, TextStyle::primary, box));
    if (cell.originals.isEmpty()) {
        stack->addWidget(styledLabel(QStringLiteral("—"), fonts.dash, TextStyle::quaternary, box));
        return box;
    }
    // A word with several numbers gets one group for each, one below the other in the same box.
    for (const InterlinearCell::Original& original : cell.originals) {
        auto* entry = new QVBoxLayout;
        entry->setSpacing(1);
        // Only a lemma that contains Hebrew gets the Hebrew variant of the font; others keep the
        // plain interface font.
        auto* lemma = styledLabel(original.lemma,
                                  DodozadAre::Fonts::containsHebrew(original.lemma)
                                      ? DodozadAre::Fonts::withHebrew(fonts.lemma)
                                      : fonts.lemma,
                                  TextStyle::primary, box);
        lemma->setObjectName(QStringLiteral("interlinearLemma"));
        entry->addWidget(lemma);
        entry->addWidget(styledLabel(original.translit, fonts.translit, TextStyle::secondary, box));
        auto* number = new NumberButton(original.id, fonts.number, box);
        // Copied for the lambda, because the cell is only a reference and may be gone by the time
        // of a click.
        const QString id = original.id;
        connect(number, &QAbstractButton::clicked, this, [this, id] {
            // A copy: opening closes the popover, which may replace this content.
            auto open = onOpenWorkbench_;
            if (open) open(id);
        });
        entry->addWidget(number, 0, Qt::AlignLeft);
        stack->addLayout(entry);
    }
    return box;
}

// Finds the buttons by the object name set in NumberButton; renaming it there would leave this
// list empty.
QList<QAbstractButton*> InterlinearPopover::numberButtons() const {
    return findChildren<QAbstractButton*>(QStringLiteral("interlinearNumber"));
}

QList<QLabel*> InterlinearPopover::lemmaLabels() const {
    return findChildren<QLabel*>(QStringLiteral("interlinearLemma"));
}

}  // namespace app
