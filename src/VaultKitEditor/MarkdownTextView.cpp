#include "VaultKitEditor/MarkdownTextView.h"

#include "VaultKit/LargeNote.h"
#include "VaultKit/VerseInsertion.h"
#include "VaultKit/WikilinkCompletion.h"
#include "VaultKitEditor/MarkdownHighlighter.h"
#include "VaultKitEditor/NoteDocumentLayout.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace VaultKit {

namespace {

// What the document layout measures against in place of the viewport: the viewport's figures, with
// its logical resolution kept at hand. The layout asks for that resolution for every paragraph after
// an edit, and a widget answers it by looking up its screen each time.
class LayoutDevice final : public QPaintDevice {
public:
    explicit LayoutDevice(QWidget* viewport) : viewport_(viewport) { refresh(); }
    // True when the resolution changed (the window went to another screen).
    bool refresh() {
        const int x = viewport_->logicalDpiX(), y = viewport_->logicalDpiY();
        const bool changed = x != dpiX_ || y != dpiY_;
        dpiX_ = x;
        dpiY_ = y;
        return changed;
    }
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return viewport_->width();
            case PdmHeight:
                return viewport_->height();
            case PdmWidthMM:
                return viewport_->widthMM();
            case PdmHeightMM:
                return viewport_->heightMM();
            case PdmNumColors:
                return viewport_->colorCount();
            case PdmDepth:
                return viewport_->depth();
            case PdmDpiX:
                return dpiX_;
            case PdmDpiY:
                return dpiY_;
            case PdmPhysicalDpiX:
                return viewport_->physicalDpiX();
            case PdmPhysicalDpiY:
                return viewport_->physicalDpiY();
            case PdmDevicePixelRatio:
                return int(viewport_->devicePixelRatio());
            case PdmDevicePixelRatioScaled:
                return int(viewport_->devicePixelRatio() * devicePixelRatioFScale());
        }
        return QPaintDevice::metric(metric);
    }

private:
    QWidget* viewport_;
    int dpiX_ = 0;
    int dpiY_ = 0;
};

bool hasRightToLeftLetter(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // Hebrew is the first right-to-left script; nothing below it needs a look-up.
        if (c < 0x0590) continue;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        const QChar::Direction direction = QChar::direction(c);
        if (direction == QChar::DirR || direction == QChar::DirAL) return true;
    }
    return false;
}

}  // namespace

// Lays the rest of a long note out a few milliseconds at a time between the frames (see
// `layOutInSlices`), keeping the line at the top of the viewport where it is while the heights
// above it become known.
class MarkdownTextView::LayoutSlicer : public QObject {
public:
    explicit LayoutSlicer(MarkdownTextView& view) : view_(view) {
        timer_.setSingleShot(true);
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, &LayoutSlicer::step);
        timer_.start();
    }
    void restart() { timer_.start(); }

private:
    static constexpr double slice = 4;  // milliseconds
    void step() {
        auto* layout = qobject_cast<NoteDocumentLayout*>(view_.document()->documentLayout());
        if (!layout) return finish();
        QScrollBar* bar = view_.verticalScrollBar();
        const int top = bar->value();
        // What the reader looks at keeps its place: the caret's line when it is on screen (blocks
        // between it and the top of the screen may still be laid out), else the top line.
        const int caretAt = view_.cursorRect().top();
        const bool caretShown = caretAt >= 0 && caretAt < view_.viewport()->height();
        const int anchor = caretShown ? view_.textCursor().block().blockNumber() : layout->blockAt(top);
        const double offset = top - layout->blockTop(anchor);
        const bool done = layout->layOutSome(slice);
        if (top > 0) {
            const int wanted = int(std::lround(layout->blockTop(anchor) + offset));
            // What is on screen stays where it is: only the heights above it became known.
            view_.keepingPlace_ = true;
            if (wanted != top) bar->setValue(wanted);
            view_.keepingPlace_ = false;
        }
        if (done) return finish();
        timer_.start();
    }
    void finish() {
        // Not from inside its own step.
        QTimer::singleShot(0, &view_, [view = &view_] {
            if (view->slicer_ && !view->slicer_->timer_.isActive()) view->slicer_.reset();
        });
    }

    MarkdownTextView& view_;
    QTimer timer_;
};

MarkdownTextView::MarkdownTextView(QWidget* parent) : QTextEdit(parent) {
    setObjectName(QStringLiteral("markdownTextView"));
    setAcceptRichText(false);
    setUndoRedoEnabled(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setTabChangesFocus(false);
    // Without a parent: a key it leaves alone must not travel up to this view again.
    plain_ = new QPlainTextEdit;
    plain_->setObjectName(QStringLiteral("plainTwin"));
    plain_->setTabChangesFocus(false);
    plain_->setFocusPolicy(Qt::NoFocus);
    connect(plain_->document(), &QTextDocument::contentsChange, this, &MarkdownTextView::plainChange);
    layoutDevice_ = std::make_unique<LayoutDevice>(viewport());
    setUpDocument();

    completionModel_ = new QStringListModel(this);
    completer_ = new QCompleter(completionModel_, this);
    completer_->setObjectName(QStringLiteral("wikilinkCompleter"));
    completer_->setWidget(this);
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer_->setMaxVisibleItems(12);
    // Down on the last entry stays on it: passing it chose nothing, and Return then broke the line.
    completer_->setWrapAround(false);
    connect(completer_, qOverload<const QString&>(&QCompleter::activated), this,
            &MarkdownTextView::insertCompletion);
}

void MarkdownTextView::setUpDocument() {
    if (!qobject_cast<NoteDocumentLayout*>(document()->documentLayout())) {
        auto* layout = new NoteDocumentLayout(document(), LargeNote::styledInBackground);
        layout->setPaintDevice(layoutDevice_.get());
        document()->setDocumentLayout(layout);
    }
    document()->setDocumentMargin(0);
    // The history is the plain editor's (see the class comment).
    document()->setUndoRedoEnabled(false);
    document()->documentLayout()->setPaintDevice(layoutDevice_.get());
    connect(document(), &QTextDocument::contentsChange, this, &MarkdownTextView::documentChange);
    connect(document(), &QTextDocument::contentsChanged, this, &MarkdownTextView::contentsChanged);
    readParagraphDirections(hasRightToLeftLetter(text_));
}

std::unique_ptr<QTextDocument> MarkdownTextView::makeShownDocument(const QString& text, const QFont& font,
                                                                   double verticalInset) {
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(0);
    document->setDefaultFont(font);
    QTextOption option = document->defaultTextOption();
    option.setTextDirection(hasRightToLeftLetter(text) ? Qt::LayoutDirectionAuto : Qt::LeftToRight);
    document->setDefaultTextOption(option);
    auto* layout = new NoteDocumentLayout(document.get(), LargeNote::styledInBackground);
    document->setDocumentLayout(layout);
    document->setPlainText(text);
    // After the text: a new text comes with a new root frame. Set here, the view need not set it on
    // the window's thread, where Qt would report a change of the whole note.
    QTextFrameFormat frame = document->rootFrame()->frameFormat();
    frame.setTopMargin(verticalInset);
    frame.setBottomMargin(verticalInset);
    layout->setRootFrameFormat(frame);
    return document;
}

std::unique_ptr<QTextDocument> MarkdownTextView::makePlainDocument(const QString& text) {
    auto document = std::make_unique<QTextDocument>();
    document->setPlainText(text);
    // The plain editor takes only documents laid out as plain text; every block gets its layout here
    // rather than on the window's thread.
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) block.layout();
    return document;
}

void MarkdownTextView::adoptDocuments(std::unique_ptr<QTextDocument> shown,
                                      std::unique_ptr<QTextDocument> plain, QString shownText) {
    slicer_.reset();
    int anchor = textCursor().anchor(), position = textCursor().position();
    const int scroll = verticalScrollBar()->value();
    // The end of what was shown (where a note just opened for writing puts the caret) is the end of
    // the note.
    const int shownEnd = int(text_.size());
    disconnect(document(), nullptr, this, nullptr);
    disconnect(plain_->document(), nullptr, this, nullptr);
    // Parented here: each is deleted with the view or by the text edit when it is replaced.
    QTextDocument* view = shown.release();
    view->setParent(this);
    QPointer<QTextDocument> oldView = document(), oldTwin = plain_->document();
    QTextDocument* twin = plain ? plain.release() : plain_->document();
    if (twin != oldTwin) twin->setParent(plain_);
    settingText_ = true;
    setDocument(view);
    if (twin != oldTwin) plain_->setDocument(twin);
    settingText_ = false;
    // The editors delete a document they made themselves; one adopted earlier is deleted here.
    if (oldView && oldView->parent() == this) {
        // A long note's document takes tens of milliseconds to delete: it goes away off this thread.
        oldView->setParent(nullptr);
        oldView->moveToThread(nullptr);
        QThreadPool::globalInstance()->start([document = oldView.data()] { delete document; });
    }
    if (oldTwin && oldTwin != twin && oldTwin->parent() == plain_) delete oldTwin;
    connect(twin, &QTextDocument::contentsChange, this, &MarkdownTextView::plainChange);
    text_ = std::move(shownText);
    textChangePending_ = false;
    editPending_ = false;
    setUpDocument();
    applyVerticalInset();
    const int end = int(text_.size());
    if (anchor == shownEnd) anchor = end;
    if (position == shownEnd) position = end;
    QTextCursor cursor(view);
    cursor.setPosition(std::min(anchor, end));
    cursor.setPosition(std::min(position, end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    verticalScrollBar()->setValue(scroll);
}

void MarkdownTextView::layOutInSlices() {
    if (!slicer_) slicer_ = std::make_unique<LayoutSlicer>(*this);
}

MarkdownTextView::~MarkdownTextView() {
    delete plain_;
    // The document outlives this part of the view; it must not measure against a device gone.
    if (QAbstractTextDocumentLayout* layout = document()->documentLayout();
        layout && layout->paintDevice() == layoutDevice_.get())
        layout->setPaintDevice(viewport());
}

MarkdownTextView* MarkdownTextView::lastFocused() { return lastFocused_.data(); }

QString MarkdownTextView::verseCalloutPasteboardType() {
    return QStringLiteral("app.tovramere.verse-callout");
}
QString MarkdownTextView::citeQuotePasteboardType() { return QStringLiteral("app.tovramere.cite-quote"); }

QString MarkdownTextView::text() const { return text_; }

void MarkdownTextView::setText(const QString& text, bool onlyWhereShown) {
    slicer_.reset();
    if (auto* layout = qobject_cast<NoteDocumentLayout*>(document()->documentLayout()))
        layout->setEagerLength(onlyWhereShown ? 0 : LargeNote::styledInBackground);
    settingText_ = true;
    setPlainText(text);
    plain_->setPlainText(text);
    settingText_ = false;
    text_ = MarkdownHighlighter::documentText(*document());
    textChangePending_ = false;
    readParagraphDirections(hasRightToLeftLetter(text_));
    applyVerticalInset();
    document()->clearUndoRedoStacks();
}

// Qt finds a paragraph's direction by reading it up to its first letter whenever it lays the
// paragraph out, and an edit lays out every paragraph after the edit: in a long note that reading
// was a large part of each key. Without a right-to-left letter anywhere every paragraph reads left to
// right, so the document says so once; the first right-to-left letter brings back the reading.
void MarkdownTextView::readParagraphDirections(bool read) {
    QTextOption option = document()->defaultTextOption();
    const Qt::LayoutDirection wanted = read ? Qt::LayoutDirectionAuto : Qt::LeftToRight;
    if (option.textDirection() == wanted) return;
    option.setTextDirection(wanted);
    document()->setDefaultTextOption(option);
    // Qt lays the text out again from the top.
    relaidOut();
}

// The text follows each change as Qt reports it, before the change is laid out, so that the owner
// can restyle within the change; reading the whole document back would cost a copy of the note per
// key. A report whose figures do not add up falls back to the whole text.
void MarkdownTextView::documentChange(int from, int removed, int added) {
    editPending_ = true;
    if (settingText_) return;
    const qsizetype length = document()->characterCount() - 1;
    const qsizetype oldLength = text_.size();
    // Qt's figures may reach over the last paragraph's end, which the text leaves out.
    const qsizetype oldEnd = std::min<qsizetype>(qsizetype(from) + removed, oldLength);
    const qsizetype newEnd = std::min<qsizetype>(qsizetype(from) + added, length);
    if (from < 0 || from > oldEnd || from > newEnd ||
        oldLength - (oldEnd - from) + (newEnd - from) != length) {
        QString now = MarkdownHighlighter::documentText(*document());
        if (now == text_) return;
        const QString before = std::exchange(text_, std::move(now));
        textChangePending_ = true;
        rightToLeftAdded_ = rightToLeftAdded_ || hasRightToLeftLetter(text_);
        if (!fromPlain_) carryToPlain(0, before.size(), text_);
        emit textChanging({0, before.size(), text_});
        return;
    }
    QTextCursor range(document());
    range.setPosition(from);
    range.setPosition(int(newEnd), QTextCursor::KeepAnchor);
    QString piece = range.selectedText();
    piece.replace(QChar::ParagraphSeparator, u'\n');
    // Format changes are reported too; only a change of the characters is an edit.
    if (QStringView(text_).sliced(from, oldEnd - from) == piece) return;
    text_.replace(from, oldEnd - from, piece);
    textChangePending_ = true;
    rightToLeftAdded_ = rightToLeftAdded_ || hasRightToLeftLetter(piece);
    if (!fromPlain_) carryToPlain(from, oldEnd - from, piece);
    emit textChanging({from, oldEnd - from, piece});
}

// A change made to the view's document elsewhere than in the plain editor (block insertion,
// completion, a drop): the plain editor takes it as one step of its history, never merged with
// typing around it.
void MarkdownTextView::carryToPlain(qsizetype from, qsizetype removed, const QString& inserted) {
    toPlain_ = true;
    QTextCursor cursor(plain_->document());
    cursor.beginEditBlock();
    cursor.setPosition(int(from));
    cursor.setPosition(int(from + removed), QTextCursor::KeepAnchor);
    if (inserted.isEmpty())
        cursor.removeSelectedText();
    else
        cursor.insertText(inserted);
    cursor.endEditBlock();
    toPlain_ = false;
}

void MarkdownTextView::plainChange(int from, int removed, int added) {
    if (toPlain_ || settingText_) return;
    // Handled by the plain editor, even when the text comes out the same (a line break typed
    // over a selected line break).
    plainEdited_ = true;
    const QTextDocument& plain = *plain_->document();
    const qsizetype length = plain.characterCount() - 1;
    const qsizetype oldLength = text_.size();
    const qsizetype oldEnd = std::min<qsizetype>(qsizetype(from) + removed, oldLength);
    const qsizetype newEnd = std::min<qsizetype>(qsizetype(from) + added, length);
    qsizetype at = from, replaced = oldEnd - from;
    QString piece;
    if (from < 0 || from > oldEnd || from > newEnd ||
        oldLength - (oldEnd - from) + (newEnd - from) != length) {
        // Figures that do not add up: the whole text.
        at = 0;
        replaced = oldLength;
        piece = MarkdownHighlighter::documentText(plain);
        if (piece == text_) return;
    } else {
        QTextCursor range(plain_->document());
        range.setPosition(from);
        range.setPosition(int(newEnd), QTextCursor::KeepAnchor);
        piece = range.selectedText();
        piece.replace(QChar::ParagraphSeparator, u'\n');
        if (QStringView(text_).sliced(from, oldEnd - from) == piece) return;
    }
    fromPlain_ = true;
    QTextCursor cursor(document());
    cursor.setPosition(int(at));
    cursor.setPosition(int(at + replaced), QTextCursor::KeepAnchor);
    if (piece.isEmpty())
        cursor.removeSelectedText();
    else
        cursor.insertText(piece);
    fromPlain_ = false;
}

bool MarkdownTextView::editPlainly(const std::function<void(QPlainTextEdit&)>& edit) {
    if (isReadOnly()) return false;
    const QTextCursor mine = textCursor();
    QTextCursor theirs(plain_->document());
    theirs.setPosition(mine.anchor());
    theirs.setPosition(mine.position(), QTextCursor::KeepAnchor);
    plain_->setTextCursor(theirs);
    plainEdited_ = false;
    edit(*plain_);
    if (!std::exchange(plainEdited_, false)) return false;
    const QTextCursor after = plain_->textCursor();
    QTextCursor caret(document());
    caret.setPosition(after.anchor());
    caret.setPosition(after.position(), QTextCursor::KeepAnchor);
    setTextCursor(caret);
    ensureCursorVisible();
    return true;
}

void MarkdownTextView::undo() {
    editPlainly([](QPlainTextEdit& plain) { plain.undo(); });
}

void MarkdownTextView::redo() {
    editPlainly([](QPlainTextEdit& plain) { plain.redo(); });
}

void MarkdownTextView::cut() {
    editPlainly([](QPlainTextEdit& plain) { plain.cut(); });
}

void MarkdownTextView::paste() {
    if (isReadOnly()) return;
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(); data && pasteBlock(data)) return;
    editPlainly([](QPlainTextEdit& plain) { plain.paste(); });
}

void MarkdownTextView::contentsChanged() {
    editPending_ = false;
    if (settingText_ || !textChangePending_) return;
    textChangePending_ = false;
    // Once the change is laid out: a new direction lays the whole text out again.
    if (std::exchange(rightToLeftAdded_, false)) readParagraphDirections(true);
    emit textEdited();
    // After the edit is laid out, so the list opens at the caret's new place.
    QTimer::singleShot(0, this, [this] { updateCompletion(); });
}

// --- column ---------------------------------------------------------------------------------

void MarkdownTextView::setCentersColumn(bool on) {
    centersColumn_ = on;
    applyColumn();
}

void MarkdownTextView::setTextContainerInset(QSizeF inset) {
    if (inset == inset_) return;
    inset_ = inset;
    const int horizontal = int(std::lround(inset.width()));
    setViewportMargins(horizontal, 0, horizontal, 0);
    applyVerticalInset();
}

// The vertical inset belongs to the text so that it scrolls with it; it is set outside the undo
// history (a fresh text clears the history right after).
void MarkdownTextView::applyVerticalInset() {
    QTextFrame* root = document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    if (format.topMargin() == inset_.height() && format.bottomMargin() == inset_.height()) return;
    const int undoSteps = document()->availableUndoSteps();
    format.setTopMargin(inset_.height());
    format.setBottomMargin(inset_.height());
    // Qt reports it as a change of the whole text, which it is not.
    const bool setting = std::exchange(settingText_, true);
    if (auto* layout = qobject_cast<NoteDocumentLayout*>(document()->documentLayout()))
        layout->setRootFrameFormat(format);
    else
        root->setFrameFormat(format);
    settingText_ = setting;
    if (undoSteps == 0) document()->clearUndoRedoStacks();
}

void MarkdownTextView::applyColumn() {
    if (!centersColumn_) return;
    const double horizontal = std::max((width() - 660.0) * 0.5, 16.0);
    if (inset_ != QSizeF(horizontal, 24)) setTextContainerInset(QSizeF(horizontal, 24));
}

void MarkdownTextView::resizeEvent(QResizeEvent* event) {
    followResolution();
    // The column's margins first: the text edit then lays the text out at the column's width, not
    // at the width the viewport had before the margins moved.
    applyColumn();
    QTextEdit::resizeEvent(event);
    // A new width (the viewport's too, when the scroll bar comes or goes) lays the text out again
    // from the top.
    relaidOut();
}

void MarkdownTextView::relaidOut() {
    const auto* layout = qobject_cast<const NoteDocumentLayout*>(document()->documentLayout());
    if (!layout || layout->isComplete()) return;
    if (slicer_)
        slicer_->restart();
    else
        layOutInSlices();
}

void MarkdownTextView::scrollContentsBy(int dx, int dy) {
    // The text on screen did not move (see LayoutSlicer): moving its pixels would draw it off its place.
    if (keepingPlace_) return;
    QTextEdit::scrollContentsBy(dx, dy);
}

bool MarkdownTextView::event(QEvent* event) {
    if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::Show) followResolution();
    return QTextEdit::event(event);
}

void MarkdownTextView::followResolution() {
    if (static_cast<LayoutDevice*>(layoutDevice_.get())->refresh()) {
        document()->markContentsDirty(0, document()->characterCount());
        relaidOut();
    }
}

void MarkdownTextView::paintEvent(QPaintEvent* event) {
    {
        // Callout bands go beneath the text, which the text edit draws over them.
        QPainter painter(viewport());
        const QPointF scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
        painter.translate(-scrolled);
        MarkdownHighlighter::paintCallouts(painter, *document(), QRectF(event->rect()).translated(scrolled),
                                           EditorPalette::of(palette()));
    }
    QTextEdit::paintEvent(event);
}

// --- focus, links, menu -----------------------------------------------------------------------

void MarkdownTextView::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    lastFocused_ = this;
}

qsizetype MarkdownTextView::indexAt(const QPoint& viewportPoint) const {
    return cursorForPosition(viewportPoint).position();
}

std::optional<EditorLink> MarkdownTextView::linkAt(qsizetype index) const {
    if (index < 0 || index >= text_.size()) return std::nullopt;
    const QString link = styleAt(index).link;
    if (link.isEmpty()) return std::nullopt;
    return EditorLink::fromURL(link);
}

MarkdownStyle MarkdownTextView::styleAt(qsizetype index) const {
    return model_ ? model_->styleAt(index) : spans_.styleAt(index);
}

void MarkdownTextView::mousePressEvent(QMouseEvent* event) {
    pressIndex_.reset();
    if (event->button() == Qt::LeftButton) {
        const QPoint point = event->position().toPoint();
        const qsizetype index = indexAt(point);
        if ((event->modifiers() & Qt::ControlModifier) || isReadOnly()) {
            if (const auto link = linkAt(index)) {
                // Opens the link and leaves the caret where it was.
                if (onOpenLink) onOpenLink(*link);
                event->accept();
                return;
            }
        } else {
            pressIndex_ = index;
            pressPoint_ = point;
        }
    }
    QTextEdit::mousePressEvent(event);
}

void MarkdownTextView::mouseReleaseEvent(QMouseEvent* event) {
    QTextEdit::mouseReleaseEvent(event);
    const auto pressed = std::exchange(pressIndex_, std::nullopt);
    if (event->button() != Qt::LeftButton || !pressed || textCursor().hasSelection()) return;
    // The press itself may reveal markup and shift the text, so the character is the one pressed,
    // and a click is a release where the press was.
    if ((event->position().toPoint() - pressPoint_).manhattanLength() >= QApplication::startDragDistance())
        return;
    if (*pressed < 0 || *pressed >= text_.size()) return;
    if (const QString link = styleAt(*pressed).link; !link.isEmpty()) emit linkClicked(link);
}

QMenu* MarkdownTextView::contextMenuAt(const QPoint& viewportPoint) {
    QMenu* menu = createStandardContextMenu(viewportPoint);
    if (!menu) return nullptr;
    const qsizetype index = indexAt(viewportPoint);
    if (index >= text_.size()) return menu;
    const auto range = model_ ? model_->suggestionRangeAt(index) : spans_.suggestionRangeAt(index);
    if (!range) return menu;
    const QString value = styleAt(index).suggestion;
    auto* action = new QAction(QStringLiteral("Make Wikilink: [[") + value + QStringLiteral("]]"), menu);
    action->setObjectName(QStringLiteral("makeWikilinkAction"));
    connect(action, &QAction::triggered, this, [this, range = *range] { acceptProseSuggestion(range); });
    QAction* first = menu->actions().value(0);
    menu->insertAction(first, action);
    menu->insertSeparator(first);
    return menu;
}

void MarkdownTextView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = contextMenuAt(viewport()->mapFrom(this, event->pos()));
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void MarkdownTextView::acceptProseSuggestion(TextRange range) {
    if (isReadOnly() || range.location < 0 || range.end() > text_.size() || range.length <= 0) return;
    const QString wikilink =
        QStringLiteral("[[") + text_.mid(range.location, range.length) + QStringLiteral("]]");
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(int(range.location));
    cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
    cursor.insertText(wikilink);
    cursor.endEditBlock();
}

// --- paste and block insertion ------------------------------------------------------------------

bool MarkdownTextView::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasFormat(verseCalloutPasteboardType()) || source->hasFormat(citeQuotePasteboardType()) ||
           QTextEdit::canInsertFromMimeData(source);
}

bool MarkdownTextView::pasteBlock(const QMimeData* source) {
    QString block;
    if (source->hasFormat(verseCalloutPasteboardType()))
        block = QString::fromUtf8(source->data(verseCalloutPasteboardType()));
    else if (source->hasFormat(citeQuotePasteboardType()))
        block = QString::fromUtf8(source->data(citeQuotePasteboardType()));
    return !block.isEmpty() && insertBlock(block);
}

void MarkdownTextView::insertFromMimeData(const QMimeData* source) {
    if (pasteBlock(source)) return;
    QTextEdit::insertFromMimeData(source);
}

bool MarkdownTextView::insertBlock(const QString& block) {
    if (block.isEmpty()) return false;
    const bool wasReadOnly = isReadOnly();
    setReadOnly(false);
    const qsizetype location = std::min<qsizetype>(textCursor().selectionStart(), text_.size());
    const VerseInsertion::Insertion joined = VerseInsertion::insert(block, text_, location);
    const QString inserted = joined.text.mid(location, joined.location - location);

    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(int(location));
    cursor.insertText(inserted);
    cursor.endEditBlock();

    QTextCursor caret(document());
    caret.setPosition(int(std::min<qsizetype>(text_.size(), location + inserted.size())));
    setTextCursor(caret);
    ensureCursorVisible();
    setReadOnly(wasReadOnly);
    return true;
}

// --- completion -------------------------------------------------------------------------------

std::optional<TextRange> MarkdownTextView::wikilinkCompletionRange() const {
    return WikilinkCompletion::range(text_, textCursor().position());
}

std::optional<QStringList> MarkdownTextView::completions(const QString& partial,
                                                         const ReferenceParser& parser,
                                                         const QStringList& titles,
                                                         const QStringList& paths) {
    return WikilinkCompletion::completions(partial, parser, titles, paths);
}

std::optional<QStringList> MarkdownTextView::referenceCompletions(const QString& partial,
                                                                  const ReferenceParser& parser) {
    return WikilinkCompletion::referenceCompletions(partial, parser);
}

void MarkdownTextView::updateCompletion() {
    const auto range = textCursor().hasSelection() ? std::nullopt : wikilinkCompletionRange();
    const QString partial = range ? text_.mid(range->location, range->length) : QString();
    const auto entries = range
                             ? completions(partial, parser, noteTitles ? noteTitles() : QStringList{},
                                           notePaths && partial.contains(u'/') ? notePaths() : QStringList{})
                             : std::nullopt;
    if (!entries) {
        completer_->popup()->hide();
        return;
    }
    completionModel_->setStringList(*entries);
    completer_->setCompletionPrefix(QString());
    // The caret's rectangle is the viewport's; the completer places its list in this widget's frame.
    QRect rect = cursorRect().translated(viewport()->geometry().topLeft());
    rect.setWidth(completer_->popup()->sizeHintForColumn(0) +
                  completer_->popup()->verticalScrollBar()->sizeHint().width() + 24);
    completer_->complete(rect);
    // The first match is chosen, so Return or Tab takes it at once.
    completer_->popup()->setCurrentIndex(completionModel_->index(0, 0));
}

void MarkdownTextView::insertCompletion(const QString& entry) {
    const auto range = wikilinkCompletionRange();
    if (!range || isReadOnly()) return;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(int(range->location));
    cursor.setPosition(int(range->end()), QTextCursor::KeepAnchor);
    // The link is closed unless its "]]" is already there.
    const bool closed = text_.mid(range->end(), 2) == QStringLiteral("]]");
    cursor.insertText(closed ? entry : entry + QStringLiteral("]]"));
    cursor.endEditBlock();
    QTextCursor caret(document());
    caret.setPosition(int(range->location + entry.size() + 2));
    setTextCursor(caret);
    completer_->popup()->hide();
}

void MarkdownTextView::keyPressEvent(QKeyEvent* event) {
    if (completer_->popup()->isVisible()) {
        switch (event->key()) {
            case Qt::Key_Enter:
            case Qt::Key_Return:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                // Nothing chosen (the mouse moved off the list): the first entry is taken, as it
                // would have been had the list just opened.
                if (!completer_->popup()->currentIndex().isValid() && completionModel_->rowCount() > 0)
                    completer_->popup()->setCurrentIndex(completionModel_->index(0, 0));
                if (completer_->popup()->currentIndex().isValid()) {
                    event->ignore();  // the completer takes the chosen entry
                    return;
                }
                completer_->popup()->hide();
                break;
            case Qt::Key_Escape:
                event->ignore();
                return;
            default:
                break;
        }
    }
    // Undo and redo rewrite the history; the owner must not add to it while they run.
    typing_ = !event->matches(QKeySequence::Undo) && !event->matches(QKeySequence::Redo);
    const bool pastedBlock = event->matches(QKeySequence::Paste) && !isReadOnly() &&
                             QGuiApplication::clipboard()->mimeData() &&
                             pasteBlock(QGuiApplication::clipboard()->mimeData());
    // A key that edits is the plain editor's; one that does not (a caret move) is the view's.
    if (pastedBlock ||
        editPlainly([event](QPlainTextEdit& plain) { QCoreApplication::sendEvent(&plain, event); })) {
        event->accept();
    } else {
        event->accept();
        QTextEdit::keyPressEvent(event);
    }
    typing_ = false;
}

}  // namespace VaultKit
