/*
 * Shows one sentence and its citation labels as a read-only text document that acts like a button.
 * The constructor fills the document once; after that each resize measures the text at the new
 * width and fixes the widget's height to it, which matters because both scroll bars are off.
 * Releasing the left button runs the callback, if one was given.
 */
#include "app/research/SummarySentenceRow.h"

#include "DodozadAre/Fonts.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

namespace app {

SummarySentenceRow::SummarySentenceRow(const QString& sentence, const QStringList& labels, double bodySize,
                                       double scale, std::function<void()> open, QWidget* parent)
    : QTextEdit(parent), sentence_(sentence), open_(std::move(open)) {
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setCursor(Qt::PointingHandCursor);
    viewport()->setCursor(Qt::PointingHandCursor);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    document()->setDocumentMargin(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    QTextCursor cursor(document());
    QTextCharFormat body;
    body.setFont(DodozadAre::Fonts::reading(false, bodySize));
    body.setForeground(palette().color(QPalette::WindowText));
    // The space separates the labels from the sentence; it goes in even when there are none.
    cursor.insertText(sentence + " ", body);
    if (!labels.isEmpty()) {
        QTextCharFormat cite;
        QFont font = QApplication::font();
        font.setPointSizeF(DodozadAre::Fonts::qtPointSize(9.5 * scale));
        cite.setFont(font);
        cite.setForeground(palette().color(QPalette::Highlight));
        cursor.insertText(labels.join(QStringLiteral(" · ")), cite);
    }
}

int SummarySentenceRow::heightForWidth(int width) const {
    // Measured on a copy, so trying a width does not rewrap the document on screen. The clone has
    // to be deleted here.
    QTextDocument* doc = document()->clone();
    doc->setTextWidth(width);
    const int height = int(std::ceil(doc->size().height()));
    delete doc;
    return height;
}

// Until the row has a width, 320 stands in for it.
QSize SummarySentenceRow::sizeHint() const { return {320, heightForWidth(width() > 0 ? width() : 320)}; }

void SummarySentenceRow::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    const int wanted = heightForWidth(width());
    // Fixing the height brings another resize event; at the same width it finds the height already
    // right, and the check ends the round.
    if (height() != wanted) setFixedHeight(wanted);
}

void SummarySentenceRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && open_) open_();
    QTextEdit::mouseReleaseEvent(event);
}

}  // namespace app
