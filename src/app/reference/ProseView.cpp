#include "app/reference/ProseView.h"

#include "DodozadAre/ChromeColors.h"
#include "DodozadAre/ProseScripts.h"
#include "VaultKit/LinkedText.h"
#include "VaultKitEditor/LinkedTextDocument.h"
#include "desk/MatchCluster.h"
#include "desk/ResearchExcerpt.h"
#include "platform/AppearanceFollower.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>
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
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    document()->setDocumentMargin(0);
    platform::AppearanceFollower::follow(this, [this] { applyAppearance(); });
}

void ProseView::applyAppearance() {
    if (!hasProse_) return;
    const int scroll = verticalScrollBar()->value();
    const QTextCursor cursor = textCursor();
    const int anchor = cursor.anchor(), position = cursor.position();
    setProse(prose_, font_, lineSpacing_, headingStyle_);
    if (anchor != position) {
        QTextCursor selection(document());
        selection.setPosition(anchor);
        selection.setPosition(position, QTextCursor::KeepAnchor);
        setTextCursor(selection);
    }
    // A lazily laid text lays out as far as the old position first.
    if (scrolling_) document()->documentLayout()->blockBoundingRect(document()->lastBlock());
    verticalScrollBar()->setValue(scroll);
}

void ProseView::setScrolling(int columnWidth, int padding) {
    scrolling_ = true;
    columnWidth_ = columnWidth;
    padding_ = padding;
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    updateGeometry();
}

void ProseView::setFooter(QWidget* footer, int gap) {
    footer_ = footer;
    footerGap_ = gap;
    footer->setParent(viewport());
    footer->show();
    placeFooter();
}

void ProseView::setProse(const QString& text, const QFont& font, double lineSpacing,
                         const std::optional<Heading>& heading) {
    prose_ = text;
    heading_ = heading ? heading->text : QString();
    font_ = font;
    lineSpacing_ = lineSpacing;
    headingStyle_ = heading;
    hasProse_ = true;
    measuredWidth_ = -1;
    laidHeight_ = 0;

    // A fresh document filled before it has a layout, in one edit: the text is laid out once, and a
    // scrolling view lays out only as far as it shows.
    auto* doc = new QTextDocument(this);
    doc->setUndoRedoEnabled(false);
    doc->setDocumentMargin(0);
    doc->setDefaultFont(font);
    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    if (scrolling_) {
        const int footerHeight = footer_ ? footerGap_ + footer_->sizeHint().height() : 0;
        frame.setTopMargin(padding_);
        frame.setBottomMargin(padding_ + footerHeight);
    }
    doc->rootFrame()->setFrameFormat(frame);
    QTextCharFormat base;
    base.setFont(font);
    QTextBlockFormat block;
    block.setLineHeight(std::max(0.0, lineSpacing), QTextBlockFormat::LineDistanceHeight);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    if (heading) {
        QTextBlockFormat title;
        title.setBottomMargin(heading->gap);
        cursor.setBlockFormat(title);
        QTextCharFormat titleFormat;
        titleFormat.setFont(heading->font);
        cursor.insertText(QString(heading->text).replace(u'\n', u' '), titleFormat);
        cursor.insertBlock(block, base);
    } else {
        cursor.setBlockFormat(block);
    }
    // The accent of the tab around: a view with a style sheet has the application's palette, not the
    // window's tint.
    VaultKitEditor::LinkedTextDocument::insert(
        cursor, VaultKit::LinkedText::linkedText(text), base,
        DodozadAre::chrome::accent(parentWidget() ? parentWidget()->palette() : palette()));
    cursor.endEditBlock();
    // Lexicon lines mix English and Hebrew: each paragraph its own direction, Hebrew in its face.
    DodozadAre::ProseScripts::fit(*doc);

    // The lazy layout reports its growing size; the footer rides on it.
    connect(doc->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF& size) {
                laidHeight_ = size.height();
                placeFooter();
            });
    // The text control deletes a document of its own itself; ours (parented here) go with a new one.
    const QPointer<QTextDocument> old = document();
    // The marks hold cursors into the old document: they go while it still exists.
    setExtraSelections({});
    setDocument(doc);
    if (old && old->parent() == this) delete old;
    if (scrolling_) {
        // What the first screen laid out; a text shorter than the view is laid out whole.
        const int maximum = verticalScrollBar()->maximum();
        laidHeight_ =
            maximum > 0 ? maximum + viewport()->height() : doc->documentLayout()->documentSize().height();
        placeFooter();
    } else if (width() > 0) {
        // The height the last text needed is held as the minimum until the next resize: a short
        // entry after a long one would otherwise keep the long one's height, and the page around it
        // could be scrolled on past its end into blank space.
        setMinimumHeight(heightForWidth(width()));
    }
    applyMarks();
    updateGeometry();
}

void ProseView::scrollToTop() { verticalScrollBar()->setValue(0); }

QColor ProseView::markColor() const {
    // Opaque, so the marked word reads the same over the page in either appearance.
    const QPalette& around = parentWidget() ? parentWidget()->palette() : palette();
    const QColor page = around.color(QPalette::Window);
    const QColor accent = DodozadAre::chrome::accent(around);
    const auto mix = [](int a, int b) { return int(std::lround(a * 0.7 + b * 0.3)); };
    return QColor(mix(page.red(), accent.red()), mix(page.green(), accent.green()),
                  mix(page.blue(), accent.blue()));
}

qsizetype ProseView::markTerms(const QStringList& terms) {
    markTerms_ = terms;
    applyMarks();
    return extraSelections().size();
}

void ProseView::applyMarks() {
    QList<QTextEdit::ExtraSelection> marks;
    if (!markTerms_.isEmpty()) {
        QTextCharFormat format;
        format.setBackground(markColor());
        // The document's plain text counts one character per block break, as its cursors do.
        for (const desk::TextRange& range :
             desk::ResearchExcerpt::emphasised(document()->toPlainText(), markTerms_)) {
            QTextCursor cursor(document());
            cursor.setPosition(int(range.start));
            cursor.setPosition(int(range.start + range.length), QTextCursor::KeepAnchor);
            marks.append({cursor, format});
        }
    }
    setExtraSelections(marks);
}

QStringList ProseView::markedWords() const {
    QStringList words;
    for (const QTextEdit::ExtraSelection& mark : extraSelections()) words << mark.cursor.selectedText();
    return words;
}

bool ProseView::scrollToFirstMark() {
    const QList<QTextEdit::ExtraSelection> marks = extraSelections();
    if (marks.isEmpty()) return false;
    scrollToPosition(marks.first().cursor.position());
    return true;
}

bool ProseView::scrollToBestMark(const QList<QStringList>& termGroups) {
    if (extraSelections().isEmpty()) return false;
    const auto cluster = desk::MatchCluster::best(document()->toPlainText(), termGroups);
    if (!cluster) return scrollToFirstMark();
    scrollToPosition(int(cluster->start));
    return true;
}

void ProseView::scrollToPosition(int position) {
    // A lazily laid text is laid out as far as the position first.
    const QTextBlock block = document()->findBlock(position);
    const QRectF blockRect = document()->documentLayout()->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    const double y = blockRect.top() + (line.isValid() ? line.y() : 0);
    verticalScrollBar()->setValue(std::max(0, int(y) - viewport()->height() / 4));
}

int ProseView::heightForWidth(int width) const {
    if (scrolling_) return QTextBrowser::heightForWidth(width);
    // Laying out a long text costs milliseconds; the layouts ask the same width many times.
    if (width == measuredWidth_) return measuredHeight_;
    QTextDocument* doc = document();
    // The view wraps its text at its own width, so the document keeps the width it is measured at
    // (setting even the same width again lays the whole text out anew).
    const int textWidth = std::max(0, width - 2 * frameWidth());
    if (doc->textWidth() != textWidth) doc->setTextWidth(textWidth);
    measuredWidth_ = width;
    measuredHeight_ = static_cast<int>(std::ceil(doc->size().height())) + 2 * frameWidth();
    return measuredHeight_;
}

QSize ProseView::sizeHint() const {
    if (scrolling_) return QTextBrowser::sizeHint();
    const int width = std::max(viewport()->width(), 200);
    return {width, heightForWidth(width)};
}

QSize ProseView::minimumSizeHint() const {
    if (scrolling_) return {100, 100};
    return {50, sizeHint().height()};
}

void ProseView::resizeEvent(QResizeEvent* event) {
    if (scrolling_) placeColumn();
    QTextBrowser::resizeEvent(event);
    if (scrolling_) {
        placeFooter();
        return;
    }
    const int wanted = heightForWidth(width());
    if (wanted != height()) {
        setMinimumHeight(wanted);
        updateGeometry();
    }
}

void ProseView::placeColumn() {
    // The column centred in the room beside the scroll bar, the padding at least on either side.
    QScrollBar* bar = verticalScrollBar();
    const int room = contentsRect().width() - (bar->isVisibleTo(this) ? bar->sizeHint().width() : 0);
    const int column = std::max(0, std::min(columnWidth_, room - 2 * padding_));
    const int left = std::max(padding_, (room - column) / 2);
    const int right = std::max(0, room - column - left);
    const QMargins margins(left, 0, right, 0);
    if (viewportMargins() != margins) setViewportMargins(margins);
}

void ProseView::placeFooter() {
    if (!scrolling_ || !footer_) return;
    const int height = footer_->sizeHint().height();
    const int top =
        static_cast<int>(std::ceil(laidHeight_)) - padding_ - height - verticalScrollBar()->value();
    footer_->setGeometry(0, top, viewport()->width(), height);
}

void ProseView::scrollContentsBy(int dx, int dy) {
    QTextBrowser::scrollContentsBy(dx, dy);
    placeFooter();
}

void ProseView::mousePressEvent(QMouseEvent* event) {
    pressedAnchor_ = event->button() == Qt::LeftButton ? anchorAt(event->position().toPoint()) : QString();
    pressPosition_ = event->position();
    QTextBrowser::mousePressEvent(event);
}

void ProseView::mouseReleaseEvent(QMouseEvent* event) {
    QTextBrowser::mouseReleaseEvent(event);
    const QString pressed = std::exchange(pressedAnchor_, QString());
    if (event->button() != Qt::LeftButton || pressed.isEmpty()) return;
    // A click, not the end of a selection drag that began on the link.
    if (anchorAt(event->position().toPoint()) == pressed &&
        (event->position() - pressPosition_).manhattanLength() < QApplication::startDragDistance())
        emit linkClicked(pressed);
}

}  // namespace app
