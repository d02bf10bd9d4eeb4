#include "app/popovers/LinkedProseView.h"

#include "VaultKitEditor/LinkedTextDocument.h"
#include "app/popovers/RawAnchorLinks.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace app {

QColor accentColor(const QWidget* widget) {
    const QPalette palette = widget ? widget->palette() : QApplication::palette();
    return palette.color(QPalette::Highlight);
}

LinkedProseView::LinkedProseView(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred));
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    RawAnchorLinks::install(this, [this](const QString& href) {
        if (onLink) onLink(href);
    });
}

void LinkedProseView::setRuns(const QList<VaultKit::InlineRun>& runs, const QFont& font, double lineSpacing) {
    document()->setDefaultFont(font);
    QTextCharFormat base;
    base.setFont(font);
    document()->clear();
    // One edit for the text and its spacing, so the document is laid out once.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    // The accent of the view around: with its style sheet this view has the application's palette,
    // not the window's tint.
    VaultKitEditor::LinkedTextDocument::insert(cursor, runs, base,
                                               accentColor(parentWidget() ? parentWidget() : this));
    // Extra space between lines, the same in every paragraph.
    cursor.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(block);
    cursor.endEditBlock();
    updateGeometry();
}

int LinkedProseView::heightForWidth(int width) const {
    // The view lays its text out at its own width anyway; asking at that width costs nothing more.
    QTextDocument* doc = document();
    if (doc->textWidth() != width) doc->setTextWidth(width);
    return int(std::ceil(doc->size().height())) + 2;
}

QSize LinkedProseView::sizeHint() const {
    const int width = std::max(100, this->width());
    return {width, heightForWidth(width)};
}

QSize LinkedProseView::minimumSizeHint() const { return {60, 0}; }

void LinkedProseView::resizeEvent(QResizeEvent* event) {
    QTextBrowser::resizeEvent(event);
    const int wanted = heightForWidth(width());
    if (wanted != height()) updateGeometry();
}

}  // namespace app
