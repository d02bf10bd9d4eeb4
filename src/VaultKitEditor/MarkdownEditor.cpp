#include "VaultKitEditor/MarkdownEditor.h"

#include "VaultKit/LargeNote.h"
#include "VaultKitEditor/MarkdownTextView.h"
#include "VaultKitEditor/NoteDocumentLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace VaultKit {

namespace {

std::optional<EditorColor>& storedAccent() {
    static std::optional<EditorColor> color;
    return color;
}
std::optional<EditorColor>& storedBackground() {
    static std::optional<EditorColor> color;
    return color;
}

using ScrollAnchor = MarkdownEditor::ScrollAnchor;

// Tops of blocks and lines in document coordinates, as the layout holds them: nothing is laid out
// for them (inside a change the blocks above the change are as they were), and a block not laid out
// yet stands at its estimated place.
double blockTop(const QTextBlock& block) {
    const auto* layout = qobject_cast<const NoteDocumentLayout*>(block.document()->documentLayout());
    return layout ? layout->blockTop(block.blockNumber()) : 0;
}

double lineTop(const QTextBlock& block, int line) {
    const double top = blockTop(block);
    const QTextLayout* layout = block.layout();
    if (!layout || line >= layout->lineCount()) return top;
    return top + layout->lineAt(line).y();
}

// Found by halving over the blocks' tops (up to `lastBlock`) rather than by a hit test, which walks
// the blocks from the beginning of the note.
ScrollAnchor anchorOf(const MarkdownTextView& view, int lastBlock) {
    const QTextDocument& document = *view.document();
    const double scroll = view.verticalScrollBar()->value();
    // The last block whose top is at or above the top of the viewport (the first when none is).
    int low = 0, high = std::min(lastBlock, document.blockCount() - 1);
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (blockTop(document.findBlockByNumber(middle)) <= scroll)
            low = middle;
        else
            high = middle - 1;
    }
    const QTextBlock block = document.findBlockByNumber(low);
    if (!block.isValid()) return {};
    // Its last line whose top is at or above the top of the viewport.
    int line = 0;
    if (const QTextLayout* lines = block.layout())
        while (line + 1 < lines->lineCount() && lineTop(block, line + 1) <= scroll) ++line;
    return {low, line, lineTop(block, line) - scroll};
}

void restoreAnchor(MarkdownTextView& view, const ScrollAnchor& anchor) {
    if (anchor.block < 0) return;
    const QTextBlock block = view.document()->findBlockByNumber(anchor.block);
    if (!block.isValid()) return;
    const int wanted = int(std::lround(lineTop(block, anchor.line) - anchor.offset));
    QScrollBar* bar = view.verticalScrollBar();
    if (bar->value() != wanted) bar->setValue(wanted);
}

}  // namespace

QColor MarkdownEditor::accentColor(bool dark) {
    if (storedAccent()) return storedAccent()->resolve(dark);
    return QGuiApplication::palette().color(QPalette::Highlight);
}

void MarkdownEditor::setAccentColor(const EditorColor& color) { storedAccent() = color; }

QColor MarkdownEditor::backgroundColor(bool dark) {
    if (storedBackground()) return storedBackground()->resolve(dark);
    return QGuiApplication::palette().color(QPalette::Base);
}

void MarkdownEditor::setBackgroundColor(const EditorColor& color) { storedBackground() = color; }

MarkdownEditor::MarkdownEditor(Fields fields, QWidget* parent)
    : QWidget(parent),
      fontSize_(fields.fontSize),
      bodyFamily_(fields.bodyFamily),
      readOnly_(fields.readOnly),
      onOpenLink_(std::move(fields.onOpenLink)),
      highlighter_(ReferenceParser(), fields.fontSize, fields.bodyFamily) {
    setObjectName(QStringLiteral("markdownEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new MarkdownTextView(this);
    layout->addWidget(view_);

    view_->setReadOnly(readOnly_);
    view_->setCentersColumn(true);
    view_->setTextContainerInset(QSizeF(16, 24));
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The text view keeps this handler for its life; titles follow every update.
    view_->onOpenLink = onOpenLink_;
    view_->noteTitles = std::move(fields.noteTitles);
    view_->notePaths = std::move(fields.notePaths);
    view_->setSpanModel(&model_);
    applyColours();

    connectDocument();
    view_->installEventFilter(this);
    connect(view_, &MarkdownTextView::textChanging, this, &MarkdownEditor::viewChanging);
    connect(view_, &MarkdownTextView::textEdited, this, &MarkdownEditor::textChanged);
    connect(view_, &QTextEdit::cursorPositionChanged, this, &MarkdownEditor::selectionChanged);
    connect(view_, &QTextEdit::selectionChanged, this, &MarkdownEditor::selectionChanged);
    connect(view_, &MarkdownTextView::linkClicked, this, &MarkdownEditor::openEditorLink);

    loadText(fields.text);
    if (fields.pendingInsertion) setPendingInsertion(fields.pendingInsertion);
}

MarkdownEditor::~MarkdownEditor() = default;

void MarkdownEditor::connectDocument() {
    // After the view's own handler, which brings its text up to the change.
    connect(view_->document(), &QTextDocument::contentsChange, this, [this](int from, int, int) {
        // Qt lays out what it held with every change it reports.
        laidOutInPlace_ = {};
        documentChange(from);
    });
}

// What the worker makes of a long note. Its documents belong to the window's thread once made; one
// never taken in (a newer text came first, or the editor went) is deleted there.
struct MarkdownEditor::Loaded {
    QTextDocument* shown = nullptr;
    QTextDocument* plain = nullptr;
    QString text;  // the shown document's, read there
    MarkdownSpanModel model;
    std::optional<TextRange> selection;
    // A restyle: the look it was made with, and the text's revision.
    std::optional<MarkdownHighlighter> highlighter;
    quint64 revision = 0;
    ~Loaded() {
        if (shown) shown->deleteLater();
        if (plain) plain->deleteLater();
    }
    // `text` as the editor shows it, styled on the worker and handed to the window's thread `home`.
    static std::shared_ptr<Loaded> styled(const QString& text, const MarkdownHighlighter& highlighter,
                                          const EditorPalette& palette, std::optional<TextRange> selection,
                                          double inset, QThread* home) {
        auto loaded = std::make_shared<Loaded>();
        loaded->selection = selection;
        auto shown = MarkdownTextView::makeShownDocument(text, highlighter.baseFont(), inset);
        loaded->text = MarkdownHighlighter::documentText(*shown);
        highlighter.restyle(*shown, loaded->text, loaded->model, selection, palette,
                            MarkdownHighlighter::Shapes::ownStep);
        shown->clearUndoRedoStacks();
        shown->moveToThread(home);
        loaded->shown = shown.release();
        return loaded;
    }
};

namespace {

// The beginning of a long note shown while the rest is made ready: whole lines where there are
// some, never a surrogate pair split.
QString beginningOf(const QString& text) {
    QString start = text.left(LargeNote::shownWhileLoading);
    if (const qsizetype feed = start.lastIndexOf(u'\n'); feed > 0) start.truncate(feed);
    if (!start.isEmpty() && start.back().isHighSurrogate()) start.chop(1);
    return start;
}

}  // namespace

void MarkdownEditor::beginLoading(const QString& text) {
    view_->setReadOnly(true);
    view_->setText(beginningOf(text), true);
    const std::optional<TextRange> selection = readOnly_ ? std::nullopt : std::optional(TextRange{0, 0});
    const EditorPalette palette = EditorPalette::of(view_->palette());
    MarkdownSpanModel beginning;
    highlighter_.restyle(*view_->document(), view_->text(), beginning, selection, palette,
                         MarkdownHighlighter::Shapes::ownStep);
    view_->document()->clearUndoRedoStacks();
    model_.reset();

    auto watcher = std::make_unique<QFutureWatcher<std::shared_ptr<Loaded>>>();
    QFutureWatcher<std::shared_ptr<Loaded>>* current = watcher.get();
    connect(current, &QFutureWatcherBase::finished, this, [this, current] {
        if (loading_.get() == current) adopt(current->result());
    });
    QThread* home = thread();
    const double inset = view_->textContainerInset().height();
    watcher->setFuture(QtConcurrent::run([text, highlighter = highlighter_, palette, selection, inset, home] {
        auto loaded = Loaded::styled(text, highlighter, palette, selection, inset, home);
        auto plain = MarkdownTextView::makePlainDocument(text);
        plain->moveToThread(home);
        loaded->plain = plain.release();
        return loaded;
    }));
    loading_ = std::move(watcher);
}

void MarkdownEditor::adopt(const std::shared_ptr<Loaded>& loaded) {
    // Not deleted inside its own signal.
    loading_.release()->deleteLater();
    // Made for editing, now read-only, or the other way: concealment differs throughout.
    if (loaded->selection.has_value() == readOnly_) {
        beginLoading(text_);
        return;
    }
    model_ = std::move(loaded->model);
    model_.rebind(highlighter_.parser());
    lastSelection_ = loaded->selection;
    pendingShapes_.reset();
    view_->adoptDocuments(std::unique_ptr<QTextDocument>(std::exchange(loaded->shown, nullptr)),
                          std::unique_ptr<QTextDocument>(std::exchange(loaded->plain, nullptr)),
                          std::move(loaded->text));
    connectDocument();
    view_->setReadOnly(readOnly_);
    if (const auto place = std::exchange(placeAfterLoading_, std::nullopt)) {
        const int end = std::max(0, view_->document()->characterCount() - 1);
        QTextCursor cursor(view_->document());
        cursor.setPosition(std::clamp(place->anchor, 0, end));
        cursor.setPosition(std::clamp(place->position, 0, end), QTextCursor::KeepAnchor);
        view_->setTextCursor(cursor);
        if (place->scroll)
            view_->verticalScrollBar()->setValue(*place->scroll);
        else
            view_->ensureCursorVisible();
    }
    view_->layOutInSlices();
    if (std::exchange(restyleAfterLoading_, false)) {
        restyleInBackground();
        return;
    }
    // The caret may have moved while the beginning was shown.
    if (currentSelection() != lastSelection_ && !readOnly_)
        scheduleRestyle(MarkdownHighlighter::Shapes::keep);
}

bool MarkdownEditor::restyleInBackground() {
    if (text_.size() <= LargeNote::styledInBackground) return false;
    // Made ready with the old look: restyled once taken in.
    if (loading_) {
        restyleAfterLoading_ = true;
        return true;
    }
    const QString text = view_->text();
    const std::optional<TextRange> selection = readOnly_ ? std::nullopt : std::optional(currentSelection());
    const EditorPalette palette = EditorPalette::of(view_->palette());
    const double inset = view_->textContainerInset().height();
    auto watcher = std::make_unique<QFutureWatcher<std::shared_ptr<Loaded>>>();
    QFutureWatcher<std::shared_ptr<Loaded>>* current = watcher.get();
    connect(current, &QFutureWatcherBase::finished, this, [this, current] {
        if (restyling_.get() == current) adoptRestyled(current->result());
    });
    QThread* home = thread();
    watcher->setFuture(
        QtConcurrent::run([text, highlighter = MarkdownHighlighter(ReferenceParser(), fontSize_, bodyFamily_),
                           palette, selection, inset, home, revision = revision_] {
            auto restyled = Loaded::styled(text, highlighter, palette, selection, inset, home);
            restyled->revision = revision;
            restyled->highlighter = highlighter;
            return restyled;
        }));
    restyling_ = std::move(watcher);
    return true;
}

void MarkdownEditor::adoptRestyled(const std::shared_ptr<Loaded>& restyled) {
    // Not deleted inside its own signal.
    restyling_.release()->deleteLater();
    // The text changed meanwhile, or the note was made read-only or editable: styled again.
    if (restyled->revision != revision_ || restyled->selection.has_value() == readOnly_) {
        restyleInBackground();
        return;
    }
    const ScrollAnchor anchor = anchorOf(*view_, INT_MAX);
    // The old styles, as large as the note, are freed off this thread.
    QThreadPool::globalInstance()->start(
        [old = std::make_shared<MarkdownSpanModel>(std::move(model_))]() mutable { old.reset(); });
    highlighter_ = std::move(*restyled->highlighter);
    model_ = std::move(restyled->model);
    model_.rebind(highlighter_.parser());
    lastSelection_ = restyled->selection;
    pendingShapes_.reset();
    // The plain editor keeps its text and the reader's undo history.
    view_->adoptDocuments(std::unique_ptr<QTextDocument>(std::exchange(restyled->shown, nullptr)), nullptr,
                          std::move(restyled->text));
    connectDocument();
    // The line at the top stays where the reader saw it; the heights above it become known in slices.
    restoreAnchor(*view_, anchor);
    view_->layOutInSlices();
    if (currentSelection() != lastSelection_ && !readOnly_)
        scheduleRestyle(MarkdownHighlighter::Shapes::keep);
}

void MarkdownEditor::finishRestyling() {
    finishLoading();
    if (!restyling_) return;
    restyling_->waitForFinished();
    adoptRestyled(restyling_->result());
}

void MarkdownEditor::placeCaret(std::optional<int> position) {
    if (loading_) {
        const int at = position.value_or(INT_MAX);
        placeAfterLoading_ = Place{at, at, std::nullopt};
        return;
    }
    const int end = std::max(0, view_->document()->characterCount() - 1);
    QTextCursor caret(view_->document());
    caret.setPosition(std::clamp(position.value_or(end), 0, end));
    view_->setTextCursor(caret);
    view_->ensureCursorVisible();
}

bool MarkdownEditor::isLoading() const { return loading_ || view_->layingOut(); }

void MarkdownEditor::finishLoading() {
    if (!loading_) return;
    loading_->waitForFinished();
    adopt(loading_->result());
}

bool MarkdownEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && loading_ &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod))
        finishLoading();
    return QWidget::eventFilter(watched, event);
}

void MarkdownEditor::applyColours() {
    const bool dark = EditorPalette::isDark(palette());
    QPalette p = view_->palette();
    p.setColor(QPalette::Base, backgroundColor(dark));
    p.setColor(QPalette::Window, backgroundColor(dark));
    view_->setPalette(p);
    view_->setAutoFillBackground(true);
    view_->document()->setDefaultFont(highlighter_.baseFont());
}

void MarkdownEditor::loadText(const QString& text) {
    text_ = text;
    lineEnding_ = text.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    // Every line end "\r\n": one line end of the view's text stands for each, and an edit's place is
    // found by counting the lines before it.
    const qsizetype feeds = text.count(u'\n');
    crlfThroughout_ =
        lineEnding_ != u"\n" && text.count(u'\r') == feeds && text.count(QStringLiteral("\r\n")) == feeds;
    // A note still being made ready, or restyled, is an older text.
    loading_.reset();
    restyling_.reset();
    restyleAfterLoading_ = false;
    ++revision_;
    placeAfterLoading_.reset();
    if (text.size() > LargeNote::styledInBackground) {
        beginLoading(text);
        return;
    }
    view_->setReadOnly(readOnly_);
    view_->setText(text);
    pendingShapes_.reset();
    model_.reset();
    restyle(MarkdownHighlighter::Shapes::ownStep);
    // Shaping a fresh text is no edit of the reader's.
    view_->document()->clearUndoRedoStacks();
}

void MarkdownEditor::setText(const QString& text, bool keepPlace) {
    if (text == text_) return;
    // Plain numbers: a cursor would move with the text it is replaced by.
    const int anchor = view_->textCursor().anchor(), position = view_->textCursor().position();
    const int scroll = view_->verticalScrollBar()->value();
    loadText(text);
    if (!keepPlace) return;
    if (loading_) {
        placeAfterLoading_ = Place{anchor, position, scroll};
        return;
    }
    const int end = std::max(0, view_->document()->characterCount() - 1);
    QTextCursor cursor(view_->document());
    cursor.setPosition(std::min(anchor, end));
    cursor.setPosition(std::min(position, end), QTextCursor::KeepAnchor);
    view_->setTextCursor(cursor);
    view_->verticalScrollBar()->setValue(scroll);
    // The layout may finish later; the place is set again once it has.
    QPointer<MarkdownTextView> view = view_;
    QTimer::singleShot(0, view_, [view, scroll] {
        if (view) view->verticalScrollBar()->setValue(scroll);
    });
}

bool MarkdownEditor::applyChange(const TextChange& change) {
    if (!change.fits(text_.size())) return false;
    // Made where the whole note is.
    finishLoading();
    const std::optional<TextChange> shown =
        lineEnding_ == u"\n" ? std::optional(change) : toViewUnits(change);
    if (!shown) {
        QString text = text_;
        change.applyTo(text);
        setText(text, true);
        return true;
    }
    applyingOutside_ = true;
    QTextCursor cursor(view_->document());
    cursor.setPosition(int(shown->position));
    cursor.setPosition(int(shown->position + shown->removed), QTextCursor::KeepAnchor);
    if (shown->inserted.isEmpty())
        cursor.removeSelectedText();
    else
        cursor.insertText(shown->inserted);
    applyingOutside_ = false;
    return true;
}

void MarkdownEditor::setFontSize(double size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    remakeHighlighter();
}

void MarkdownEditor::setBodyFamily(const std::optional<QString>& family) {
    if (family == bodyFamily_) return;
    bodyFamily_ = family;
    remakeHighlighter();
}

void MarkdownEditor::remakeHighlighter() {
    // A long note keeps its old look (and the highlighter that made it) until the new one is ready.
    if (restyleInBackground()) return;
    finishLoading();
    highlighter_ = MarkdownHighlighter(ReferenceParser(), fontSize_, bodyFamily_);
    view_->document()->setDefaultFont(highlighter_.baseFont());
    model_.reset();
    restyle(MarkdownHighlighter::Shapes::ownStep);
    // New paragraph shapes of every block would otherwise sit in the history as an edit of their own.
    view_->document()->clearUndoRedoStacks();
}

void MarkdownEditor::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    // Taken up once the note is made ready.
    if (loading_) return;
    if (view_->isReadOnly() == readOnly) return;
    view_->setReadOnly(readOnly);
    rehighlight();
}

void MarkdownEditor::setNoteTitles(std::function<QStringList()> titles) {
    view_->noteTitles = std::move(titles);
}

void MarkdownEditor::setPendingInsertion(const std::optional<QString>& block) {
    pendingInsertion_ = block;
    if (!block || isInserting_) return;
    finishLoading();
    isInserting_ = true;
    view_->insertBlock(*block);
    QTimer::singleShot(0, this, [this] {
        pendingInsertion_.reset();
        isInserting_ = false;
        emit pendingInsertionChanged(pendingInsertion_);
    });
}

TextRange MarkdownEditor::currentSelection() const {
    const QTextCursor cursor = view_->textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void MarkdownEditor::rehighlight() {
    if (restyleInBackground()) return;
    finishLoading();
    model_.reset();
    restyle(MarkdownHighlighter::Shapes::ownStep);
}

void MarkdownEditor::restyle(MarkdownHighlighter::Shapes shapes) {
    // The beginning shown while a note is made ready was styled with it.
    if (isRehighlighting_ || loading_) return;
    pendingShapes_.reset();
    isRehighlighting_ = true;
    ++restyleCount_;
    lastSelection_ = currentSelection();
    const std::optional<TextRange> selection = readOnly_ ? std::nullopt : lastSelection_;
    const ScrollAnchor anchor = anchorOf(*view_, INT_MAX);
    QTextDocument& document = *view_->document();
    const auto outcome = highlighter_.restyle(document, view_->text(), model_, selection,
                                              EditorPalette::of(view_->palette()), shapes, &laidOutInPlace_);
    if (outcome.restyledBlocks > 0 || outcome.reshapedBlocks > 0) {
        // Heights changed by hidden or revealed markup are known only once the whole text is laid out
        // (a note laid out in slices is laid out as far as the slices have come).
        if (!view_->layingOut()) document.documentLayout()->documentSize();
        restoreAnchor(*view_, anchor);
    }
    isRehighlighting_ = false;
}

// Edits and caret moves are styled on the next turn of the event loop, ahead of painting: keys that
// arrive together (a burst of typing, a held key) make one restyle.
namespace {
const QEvent::Type restyleEvent = QEvent::Type(QEvent::registerEventType());
}

void MarkdownEditor::scheduleRestyle(MarkdownHighlighter::Shapes shapes) {
    // Shapes join the latest edit of the burst; a caret move after an edit keeps that.
    if (pendingShapes_) {
        if (shapes != MarkdownHighlighter::Shapes::keep) pendingShapes_ = shapes;
        return;
    }
    pendingShapes_ = shapes;
    QCoreApplication::postEvent(this, new QEvent(restyleEvent), Qt::HighEventPriority);
}

void MarkdownEditor::flushRestyle() {
    if (pendingShapes_) restyle(*pendingShapes_);
}

bool MarkdownEditor::event(QEvent* event) {
    if (event->type() == restyleEvent) {
        flushRestyle();
        return true;
    }
    return QWidget::event(event);
}

// A key typed where the reader sees it is styled inside the change, before Qt lays the change out:
// the one layout of the edit then takes in the new look too, where a restyle afterwards would lay
// out every paragraph after the edit a second time. Undo and redo, edits from elsewhere and edits
// that begin above the top of the viewport wait for the next turn of the event loop as before.
void MarkdownEditor::documentChange(int from) {
    if (isRehighlighting_ || loading_ || !view_->typing() || !view_->textChangePending()) return;
    // A restyle already waiting that puts its shapes in a step of their own keeps its turn.
    if (pendingShapes_ && *pendingShapes_ != MarkdownHighlighter::Shapes::keep) return;
    const QTextDocument& document = *view_->document();
    const QTextBlock edited = document.findBlock(from);
    const double scroll = view_->verticalScrollBar()->value();
    if (!edited.isValid() || blockTop(edited) <= scroll) return;
    // The lines above the edit are laid out as the reader sees them; the first on screen stays put
    // even if the new look reaches above the edit.
    changeAnchor_ = anchorOf(*view_, edited.blockNumber() - 1);
    pendingShapes_.reset();
    isRehighlighting_ = true;
    ++restyleCount_;
    lastSelection_ = currentSelection();
    const std::optional<TextRange> selection = readOnly_ ? std::nullopt : lastSelection_;
    highlighter_.restyle(*view_->document(), view_->text(), model_, selection,
                         EditorPalette::of(view_->palette()), MarkdownHighlighter::Shapes::joinPreviousEdit);
    isRehighlighting_ = false;
}

// The view's text has "\n" line ends; so has the note's, unless it was read with "\r\n" ones, which
// every line end then takes on the way out. A change's place in such a note is the view's place and
// one more for each line before it; a note whose line ends are mixed goes out as the whole text.
std::optional<TextChange> MarkdownEditor::toNoteUnits(const TextChange& change) const {
    if (!crlfThroughout_) return std::nullopt;
    // The lines before the change are as they were (Qt reports the change once it is made).
    const QTextBlock block = view_->document()->findBlock(int(change.position));
    if (!block.isValid()) return std::nullopt;
    const qsizetype at = change.position + block.blockNumber();
    if (at > text_.size() || (at > 0 && text_.at(at - 1) == u'\r')) return std::nullopt;
    qsizetype end = at;
    for (qsizetype left = change.removed; left > 0; --left) {
        if (end >= text_.size()) return std::nullopt;
        end += text_.at(end) == u'\r' ? 2 : 1;
    }
    if (end > text_.size()) return std::nullopt;
    QString inserted = change.inserted;
    inserted.replace(u'\n', lineEnding_);
    return TextChange{at, end - at, std::move(inserted)};
}

std::optional<TextChange> MarkdownEditor::toViewUnits(const TextChange& change) const {
    if (!crlfThroughout_) return std::nullopt;
    const qsizetype end = change.position + change.removed;
    const auto splitsLineEnd = [this](qsizetype at) {
        return at > 0 && at < text_.size() && text_.at(at - 1) == u'\r';
    };
    if (splitsLineEnd(change.position) || splitsLineEnd(end)) return std::nullopt;
    const qsizetype feeds = change.inserted.count(u'\n');
    if (change.inserted.count(u'\r') != feeds || change.inserted.count(QStringLiteral("\r\n")) != feeds)
        return std::nullopt;
    const QChar* text = text_.constData();
    const qsizetype before = std::count(text, text + change.position, u'\r');
    const qsizetype within = std::count(text + change.position, text + end, u'\r');
    QString inserted = change.inserted;
    inserted.remove(u'\r');
    return TextChange{change.position - before, change.removed - within, std::move(inserted)};
}

void MarkdownEditor::viewChanging(const TextChange& viewChange) {
    ++revision_;
    if (changes_.isEmpty() && !wholeChanged_) lengthBefore_ = text_.size();
    const std::optional<TextChange> mapped =
        lineEnding_ == u"\n" ? std::optional(viewChange) : toNoteUnits(viewChange);
    if (wholeChanged_ || !mapped || !mapped->fits(text_.size())) {
        wholeChanged_ = true;
        return;
    }
    const TextChange& change = *mapped;
    // Qt reports from the start of the paragraphs it touched (a key styled within its change reports
    // its whole paragraph): only what differs goes out, so that another view's caret in the same
    // paragraph stays where it is.
    const QStringView before = QStringView(text_).sliced(change.position, change.removed);
    const QStringView after(change.inserted);
    qsizetype head = 0, tail = 0;
    const qsizetype shorter = std::min(before.size(), after.size());
    while (head < shorter && before[head] == after[head]) ++head;
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    if (head == before.size() && head == after.size()) return;  // the same characters
    TextChange trimmed{change.position + head, change.removed - head - tail,
                       change.inserted.sliced(head, after.size() - head - tail)};
    trimmed.applyTo(text_);
    changes_.append(std::move(trimmed));
}

void MarkdownEditor::textChanged() {
    if (std::exchange(wholeChanged_, false)) {
        QString text = view_->text();
        if (lineEnding_ != u"\n") text.replace(u'\n', lineEnding_);
        // Now every line end is the note's.
        crlfThroughout_ = lineEnding_ != u"\n";
        changes_ = {TextChange{0, lengthBefore_, text}};
        text_ = std::move(text);
    }
    const QList<TextChange> changes = std::exchange(changes_, {});
    if (!applyingOutside_)
        for (const TextChange& change : changes) emit textEdited(change);
    if (isRehighlighting_) return;
    if (const auto anchor = std::exchange(changeAnchor_, std::nullopt)) {
        // Styled with the change, which is laid out by now.
        if (!view_->layingOut()) view_->document()->documentLayout()->documentSize();
        restoreAnchor(*view_, *anchor);
        return;
    }
    // Shapes changed by an edit join that edit, so undo brings text and shape back together; while
    // undoing or redoing they already match the text.
    const bool undoing = view_->document()->availableRedoSteps() > 0;
    const auto shapes =
        undoing ? MarkdownHighlighter::Shapes::ownStep : MarkdownHighlighter::Shapes::joinPreviousEdit;
    scheduleRestyle(shapes);
}

void MarkdownEditor::selectionChanged() {
    // The caret move of an edit is styled with the edit, once it is reported.
    if (isRehighlighting_ || loading_ || view_->editPending()) return;
    if (currentSelection() == lastSelection_ && !pendingShapes_) return;
    scheduleRestyle(MarkdownHighlighter::Shapes::keep);
}

void MarkdownEditor::openEditorLink(const QString& url) {
    const auto link = EditorLink::fromURL(url);
    if (link && onOpenLink_) onOpenLink_(*link);
}

void MarkdownEditor::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && view_) {
        applyColours();
        rehighlight();
    }
}

}  // namespace VaultKit
