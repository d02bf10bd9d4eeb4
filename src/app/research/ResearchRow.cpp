/*
 * Measures and paints one research hit, and places its cite widget at the right edge. The
 * constructor settles which cite widget the row has; textWidth() then takes its width and a gap
 * from the space for text. heightForWidth() and paintEvent() walk down caption, title and passage
 * with the same fonts and gaps, so a change to one must be made in the other or text is cut off.
 * contentRect() bounds both the painted text and the clicks that open the hit.
 */
#include "app/research/ResearchRow.h"

#include "DodozadAre/Fonts.h"
#include "DodozadAre/Tokens.h"
#include "app/popovers/CiteMenu.h"
#include "desk/LayoutController.h"
#include "desk/ResearchExcerpt.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace app {
namespace {

constexpr int sidePadding = 4;
constexpr int verticalPadding = 3;
constexpr int itemSpacing = 8;
constexpr int lineSpacing = 3;

// Finds the terms in the whole passage, then clips each range to the window of `length` characters
// at `from` and counts from its start. With `from` 12 and `length` 20, a match at 10 of length 5
// becomes start 0, length 3; a match wholly outside is dropped.
QList<QTextLayout::FormatRange> boldRanges(const QString& passage, const QStringList& terms, qsizetype from,
                                           qsizetype length) {
    QList<QTextLayout::FormatRange> ranges;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (const desk::TextRange& r : desk::ResearchExcerpt::emphasised(passage, terms)) {
        const qsizetype start = std::max(r.start, from);
        const qsizetype end = std::min(r.start + r.length, from + length);
        if (end > start) ranges.append({static_cast<int>(start - from), static_cast<int>(end - start), bold});
    }
    return ranges;
}

}  // namespace

ResearchRow::ResearchRow(desk::ResearchRowSpec spec, double scale, QWidget* cite, QWidget* parent)
    : QWidget(parent), spec_(std::move(spec)), scale_(scale), cite_(cite) {
    setObjectName(QStringLiteral("researchRow"));
    // A widget passed by the caller comes before the spec's cite, and the spec's cite makes a menu
    // only while its controller still exists.
    if (!cite_ && spec_.cite && spec_.cite->controller) {
        auto* menu = new CiteMenu(*spec_.cite->controller, spec_.source, spec_.cite->question, true,
                                  spec_.cite->block);
        menu->setLabelColor(DodozadAre::Tokens::accent().resolve());
        cite_ = menu;
    }
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (cite_) {
        cite_->setParent(this);
        QFont font = QApplication::font();
        font.setPointSizeF(10.5 * scale_);
        cite_->setFont(font);
        // setGraphicsEffect() gives the effect to the cite widget, so the row holds a plain
        // pointer and does not delete it.
        citeEffect_ = new QGraphicsOpacityEffect(cite_);
        citeEffect_->setOpacity(0.4);
        cite_->setGraphicsEffect(citeEffect_);
        // setParent() hides a widget, so it has to be shown again.
        cite_->show();
    }
}

void ResearchRow::setHovering(bool hovering) {
    // An unchanged state returns early and causes no repaint.
    if (hovering_ == hovering) return;
    hovering_ = hovering;
    if (citeEffect_) citeEffect_->setOpacity(hovering ? 1.0 : 0.4);
    update();
}

double ResearchRow::citeOpacity() const { return citeEffect_ ? citeEffect_->opacity() : 0.0; }

QFont ResearchRow::captionFont() const {
    QFont font = QApplication::font();
    font.setPointSizeF(10.5 * scale_);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont ResearchRow::titleFont() const {
    QFont font = QApplication::font();
    font.setPointSizeF(spec_.size * 0.85 * scale_);
    font.setWeight(QFont::Medium);
    return font;
}

// The passage is smaller under a title: at size 20 it is 16 with one and 18.4 alone. `scale_`
// plays no part here, unlike in the caption and title fonts.
QFont ResearchRow::passageFont() const {
    return DodozadAre::Fonts::reading(false, spec_.size * (spec_.title ? 0.8 : 0.92));
}

QColor ResearchRow::passageColor() const {
    return spec_.title ? palette().color(QPalette::PlaceholderText) : palette().color(QPalette::WindowText);
}

bool ResearchRow::showsPassage() const { return spec_.passage && !spec_.passage->isEmpty(); }

// A row 320 wide with a cite widget 60 wide leaves 320 - 8 - 68 = 244 for the text. The result is
// at least 1, so a very narrow row still has a width to lay text out in.
int ResearchRow::textWidth(int rowWidth) const {
    int width = rowWidth - 2 * sidePadding;
    if (cite_) width -= cite_->sizeHint().width() + itemSpacing;
    return std::max(1, width);
}

QRect ResearchRow::contentRect() const {
    return QRect(sidePadding, verticalPadding, textWidth(width()), height() - 2 * verticalPadding);
}

// Adds up at most three lines, with leading between them but not above the first. At size 20 the
// leading is 2.4, so three lines of 24 make 76.8, rounded up to 77 so that the last line keeps its
// full height.
int ResearchRow::passageHeight(int width) const {
    if (!showsPassage()) return 0;
    QTextLayout layout(*spec_.passage, passageFont());
    const double leading = spec_.size * 0.12;
    double height = 0;
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid() && lines < maxPassageLines;
         line = layout.createLine(), ++lines) {
        line.setLineWidth(width);
        height += line.height() + (lines > 0 ? leading : 0);
    }
    layout.endLayout();
    return static_cast<int>(std::ceil(height));
}

int ResearchRow::heightForWidth(int width) const {
    const int w = textWidth(width);
    int height = QFontMetrics(captionFont()).height();
    if (spec_.title) height += lineSpacing + QFontMetrics(titleFont()).height();
    if (showsPassage()) height += lineSpacing + passageHeight(w);
    // The cite widget stands beside the text, so the taller of the two sets the height.
    if (cite_) height = std::max(height, cite_->sizeHint().height());
    return height + 2 * verticalPadding;
}

// The height depends on the width, so each hint gives the height that belongs to the width it
// names.
QSize ResearchRow::sizeHint() const { return {320, heightForWidth(320)}; }
QSize ResearchRow::minimumSizeHint() const { return {120, heightForWidth(120)}; }

void ResearchRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovering_) {
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.05);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(path, fill);
    }
    const QRect content = contentRect();
    const int w = content.width();
    double y = content.top();

    const QFont caption = captionFont();
    painter.setFont(caption);
    painter.setPen(DodozadAre::Tokens::accent().resolve());
    const QFontMetricsF captionMetrics(caption);
    // drawText() takes the baseline, hence the ascent added to the top of the line.
    painter.drawText(QPointF(content.left(), y + captionMetrics.ascent()),
                     captionMetrics.elidedText(spec_.source, Qt::ElideRight, w));
    y += captionMetrics.height();

    if (spec_.title) {
        const QFont font = titleFont();
        const QFontMetricsF metrics(font);
        y += lineSpacing;
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QPointF(content.left(), y + metrics.ascent()),
                         metrics.elidedText(*spec_.title, Qt::ElideRight, w));
        y += metrics.height();
    }
    if (!showsPassage()) return;
    y += lineSpacing;
    const QString& passage = *spec_.passage;
    const QFont font = passageFont();
    const double leading = spec_.size * 0.12;
    painter.setPen(passageColor());

    // Lay out two lines in full; the third line takes the rest, elided at the right.
    QTextLayout layout(passage, font);
    layout.setFormats(boldRanges(passage, spec_.emphasis, 0, passage.size()));
    layout.beginLayout();
    // Stays -1 when the passage ends within two lines; otherwise it is where the third line starts
    // in the passage.
    qsizetype rest = -1;
    double lineY = y;
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine(), ++count) {
        line.setLineWidth(w);
        if (count == maxPassageLines - 1) {
            rest = line.textStart();
            break;
        }
        // Positions are relative to `y`, which draw() adds back as the origin, while `lineY` runs
        // on to the top of the third line.
        line.setPosition(QPointF(0, lineY - y));
        lineY += line.height() + leading;
    }
    layout.endLayout();
    // The third line was laid out only to find where the rest begins: it is drawn elided below,
    // never here (unpositioned, it would land on the first line).
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (rest < 0 || line.textStart() < rest) line.draw(&painter, QPointF(content.left(), y));
    }
    if (rest < 0) return;
    const QString tail = QFontMetricsF(font).elidedText(passage.mid(rest), Qt::ElideRight, w);
    QTextLayout last(tail, font);
    // A final ellipsis is left out of the window, so that a match in the words cut away does not
    // turn it bold.
    const qsizetype kept = tail.endsWith(QChar(0x2026)) ? tail.size() - 1 : tail.size();
    last.setFormats(boldRanges(passage, spec_.emphasis, rest, kept));
    last.beginLayout();
    QTextLine line = last.createLine();
    line.setLineWidth(w * 2);  // already cut to width: one line
    last.endLayout();
    last.draw(&painter, QPointF(content.left(), lineY));
}

void ResearchRow::enterEvent(QEnterEvent* event) {
    setHovering(true);
    QWidget::enterEvent(event);
}

void ResearchRow::leaveEvent(QEvent* event) {
    setHovering(false);
    QWidget::leaveEvent(event);
}

void ResearchRow::mouseReleaseEvent(QMouseEvent* event) {
    // The row opens on release of the left button, and only over the text column; a spec without
    // an `open` callback ignores the click.
    if (event->button() == Qt::LeftButton && contentRect().contains(event->position().toPoint()) &&
        spec_.open)
        spec_.open();
    QWidget::mouseReleaseEvent(event);
}

void ResearchRow::resizeEvent(QResizeEvent* event) {
    placeCite();
    QWidget::resizeEvent(event);
}

void ResearchRow::placeCite() {
    if (!cite_) return;
    const QSize hint = cite_->sizeHint();
    // No layout manages the cite widget. In a row 320 wide a widget 60 wide starts at 256, and the
    // text ends at 248, which leaves the gap of 8.
    cite_->setGeometry(width() - sidePadding - hint.width(), verticalPadding, hint.width(), hint.height());
}

}  // namespace app
