/*
 * Shows a passage of linked text at its full height, without scroll bars of its own, and reports
 * clicked links. setProse fills the document and drops the cached measurement; heightForWidth then
 * wraps the text at a given width and caches the height for the size hints and resizeEvent. Links
 * are not opened here: press and release together decide whether a click took place, and
 * linkClicked passes the anchor on.
 */
#include "app/panes/reference/ProseView.h"

#include "VaultKit/LinkedText.h"
#include "VaultKitEditor/LinkedTextDocument.h"
#include "app/panes/ChromeColors.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>
#include <utility>

namespace app {

ProseView::ProseView(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                            Qt::LinksAccessibleByMouse);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag, layouts would not ask heightForWidth and the text could not claim more
    // height when it wraps.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    document()->setDocumentMargin(0);
}

void ProseView::setProse(const QString& text, const QFont& font, double lineSpacing) {
    prose_ = text;
    // No real width is -1, so the next heightForWidth call has to measure the new text.
    measuredWidth_ = -1;
    document()->setDefaultFont(font);
    QTextCharFormat base;
    base.setFont(font);
    VaultKitEditor::LinkedTextDocument::fill(*document(), VaultKit::LinkedText::linkedText(text), base,
                                             chrome::accent(palette()));
    QTextCursor cursor(document());
    // The line spacing is merged after fill, because it applies to the blocks that exist at that
    // moment.
    cursor.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setLineHeight(std::max(0.0, lineSpacing), QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(block);
    updateGeometry();
}

int ProseView::heightForWidth(int width) const {
    // Laying out a long section costs milliseconds; the layouts ask the same width many times.
    if (width == measuredWidth_) return measuredHeight_;
    QTextDocument* doc = document();
    // The view wraps its text at its own width, so the document keeps the width it is measured at.
    doc->setTextWidth(std::max(0, width - 2 * frameWidth()));
    measuredWidth_ = width;
    // Rounded up so the last line is not cut: a text height of 100.2 needs 101 pixels.
    measuredHeight_ = static_cast<int>(std::ceil(doc->size().height())) + 2 * frameWidth();
    return measuredHeight_;
}

QSize ProseView::sizeHint() const {
    // A viewport that is still very narrow would wrap the text into a far too tall column, so the
    // hint is measured at 200 or more.
    const int width = std::max(viewport()->width(), 200);
    return {width, heightForWidth(width)};
}

QSize ProseView::minimumSizeHint() const { return {50, sizeHint().height()}; }

void ProseView::resizeEvent(QResizeEvent* event) {
    QTextBrowser::resizeEvent(event);
    const int wanted = heightForWidth(width());
    // Once the height agrees with the text nothing more is requested, which ends the round of
    // resizes.
    if (wanted != height()) {
        setMinimumHeight(wanted);
        updateGeometry();
    }
}

void ProseView::mousePressEvent(QMouseEvent* event) {
    // A press with another button stores an empty anchor, which the release handler treats as no
    // link.
    pressedAnchor_ = event->button() == Qt::LeftButton ? anchorAt(event->position().toPoint()) : QString();
    pressPosition_ = event->position();
    QTextBrowser::mousePressEvent(event);
}

void ProseView::mouseReleaseEvent(QMouseEvent* event) {
    QTextBrowser::mouseReleaseEvent(event);
    // The anchor is cleared before any test, so a press can lead to one click at most, even when
    // the release returns early.
    const QString pressed = std::exchange(pressedAnchor_, QString());
    if (event->button() != Qt::LeftButton || pressed.isEmpty()) return;
    // A click, not the end of a selection drag that began on the link.
    if (anchorAt(event->position().toPoint()) == pressed &&
        (event->position() - pressPosition_).manhattanLength() < QApplication::startDragDistance())
        emit linkClicked(pressed);
}

}  // namespace app
