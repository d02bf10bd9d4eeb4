#pragma once
#include "VaultKit/EditorLink.h"
#include "VaultKit/MarkdownSpanModel.h"
#include "VaultKit/MarkdownSpans.h"
#include "VaultKit/ReferenceParser.h"
#include "VaultKit/TextChange.h"

#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <optional>

class QCompleter;
class QTextDocument;
class QPlainTextEdit;
class QStringListModel;

namespace VaultKit {

// The text view in which notes are edited and previewed: plain text, styled by its owner from the
// span model it is given. On top of a plain text edit it adds a centred column of bounded width,
// pasting of quoted passages as blocks, block insertion with blank-line separation, a record of the
// view that last took the focus, opening of editor links, a "Make Wikilink" command for prose
// references, and completion of wikilink targets after "[[".
//
// Typing edits the note exactly as a plain text editor does. The document on screen carries the
// note's look in its paragraph formats, and a rich text edit treats those as the reader's own:
// Return on an empty line resets them instead of adding a line, and every change of look would sit
// in the undo history between the reader's keys. So the keys that edit go to a plain editor kept
// out of sight over the same text, which owns the undo history; each change it makes is carried to
// the document on screen (whose own history is off), and every other change of the document on
// screen (block insertion, completion, a drop) is carried back to it as an edit of its own.
// Caret moves stay with the view, which knows where its lines are drawn.
class MarkdownTextView : public QTextEdit {
    Q_OBJECT

public:
    explicit MarkdownTextView(QWidget* parent = nullptr);
    ~MarkdownTextView() override;

    // A column of at most 660 wide, centred, never closer than 16 to either edge.
    bool centersColumn() const { return centersColumn_; }
    void setCentersColumn(bool on);
    // Horizontal and vertical space between the view's edges and its text.
    QSizeF textContainerInset() const { return inset_; }
    void setTextContainerInset(QSizeF inset);

    ReferenceParser parser;
    std::function<void(const EditorLink&)> onOpenLink;
    std::function<QStringList()> noteTitles;
    // Vault-relative note paths without ".md", for completing a target written with its folders.
    std::function<QStringList()> notePaths;

    // The view that most recently took the keyboard focus; cleared only when that view is destroyed.
    static MarkdownTextView* lastFocused();
    static QString verseCalloutPasteboardType();  // "app.tovramere.verse-callout"
    static QString citeQuotePasteboardType();     // "app.tovramere.cite-quote"

    // The note's text with "\n" line ends, exactly as it is otherwise.
    QString text() const;
    // Replaces the whole text; no edit is reported and the undo history starts afresh. With
    // `onlyWhereShown` the text is laid out only where it is drawn, and in slices after that (a long
    // note's beginning, shown while the rest is made ready: nothing asks for its exact height).
    void setText(const QString& text, bool onlyWhereShown = false);

    // True between a change of the document and its report: the caret signals of an edit arrive
    // before the edit itself is reported.
    bool editPending() const { return editPending_; }
    // True between a change of the characters and its report (`textEdited`); `text` is already new.
    bool textChangePending() const { return textChangePending_; }
    // True while a key typed into the view is handled (not an undo or redo).
    bool typing() const { return typing_; }

    // Inserts a Markdown block at the caret with exactly one blank line around it, as one undo
    // step, and leaves the caret after it; false (nothing changed) for an empty block.
    bool insertBlock(const QString& block);

    // The styled spans of the current text, for link and suggestion lookups: a whole-text model
    // given by the owner, or the line model of an editor, which the view reads as it changes.
    MarkdownSpans spans() const { return model_ ? model_->spans() : spans_; }
    void setSpans(MarkdownSpans spans) { spans_ = std::move(spans); }
    void setSpanModel(const MarkdownSpanModel* model) { model_ = model; }
    MarkdownStyle styleAt(qsizetype index) const;
    std::optional<EditorLink> linkAt(qsizetype index) const;

    // The partial wikilink target before the caret, when the caret is inside an unclosed "[[".
    std::optional<TextRange> wikilinkCompletionRange() const;
    static std::optional<QStringList> completions(const QString& partial, const ReferenceParser& parser,
                                                  const QStringList& titles, const QStringList& paths = {});
    static std::optional<QStringList> referenceCompletions(const QString& partial,
                                                           const ReferenceParser& parser);
    QCompleter* completer() const { return completer_; }

    // The plain editor that holds the note's undo history (for tests: never shown).
    QPlainTextEdit* plainEditor() const { return plain_; }

    // A long note is made ready away from the window's thread (see MarkdownEditor): its document on
    // screen and its plain twin are built on a worker thread by these two, moved to this thread, and
    // then taken in at once. `adoptDocuments` keeps the caret, the selection and the scroll position
    // (with no `plain` document, the plain editor keeps its own: a new look of the same text);
    // `shownText` is the shown document's text as `MarkdownHighlighter::documentText` reads it (read
    // on the worker: reading megabytes held the window).
    static std::unique_ptr<QTextDocument> makeShownDocument(const QString& text, const QFont& font,
                                                            double verticalInset);
    static std::unique_ptr<QTextDocument> makePlainDocument(const QString& text);
    void adoptDocuments(std::unique_ptr<QTextDocument> shown, std::unique_ptr<QTextDocument> plain,
                        QString shownText);

    // A long note's blocks are laid out a few milliseconds at a time between the frames (see
    // NoteDocumentLayout); the text is usable meanwhile, and what is scrolled to is laid out when it
    // is drawn. True until the last step.
    void layOutInSlices();
    bool layingOut() const { return slicer_ != nullptr; }

public slots:
    // The edit commands go through the plain editor, as the keys do (the window's Edit menu calls
    // these on the focused widget).
    void undo();
    void redo();
    void cut();
    void paste();

public:
    // Turns the prose reference at `range` into a wikilink, as one undoable edit.
    void acceptProseSuggestion(TextRange range);
    // The "Make Wikilink" menu for a point of the viewport (built as for a right click).
    QMenu* contextMenuAt(const QPoint& viewportPoint);

signals:
    // The text changed by an edit (typing, paste, undo, insertion), not by setText.
    void textEdited();
    // Each change of the characters as it happens, before its report (`textEdited`): what the view
    // text (line ends "\n") became, in the text's units.
    void textChanging(const VaultKit::TextChange& change);
    // A plain click on a link in an editable view.
    void linkClicked(const QString& url);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;

private:
    class LayoutSlicer;
    // Qt lays the text out again from the top (a new width or text option): a long one in slices.
    void relaidOut();
    // The document settings and connections of the view (its own document or one adopted).
    void setUpDocument();
    void documentChange(int from, int removed, int added);
    // A change of the plain editor's text, carried to the document on screen.
    void plainChange(int from, int removed, int added);
    // Runs an edit in the plain editor with the view's selection, then takes its caret.
    bool editPlainly(const std::function<void(QPlainTextEdit&)>& edit);
    // A change of the view's own document, carried to the plain editor.
    void carryToPlain(qsizetype from, qsizetype removed, const QString& inserted);
    // Pastes a verse callout or a citation block; false when `source` holds neither.
    bool pasteBlock(const QMimeData* source);
    void contentsChanged();
    // Whether Qt reads each paragraph for its direction (a note with a right-to-left letter).
    void readParagraphDirections(bool read);
    void updateCompletion();
    void insertCompletion(const QString& entry);
    void applyColumn();
    void applyVerticalInset();
    // Lays the text out again when the viewport's resolution changed.
    void followResolution();
    qsizetype indexAt(const QPoint& viewportPoint) const;

    bool centersColumn_ = false;
    QSizeF inset_{0, 0};
    QString text_;
    bool settingText_ = false;
    QPlainTextEdit* plain_ = nullptr;
    bool fromPlain_ = false;  // a change of the plain editor is being carried over
    bool toPlain_ = false;
    bool plainEdited_ = false;  // the plain editor changed the text since editPlainly began    // a change of
                                // the view is being carried to the plain editor
    bool editPending_ = false;
    bool textChangePending_ = false;
    bool typing_ = false;
    bool rightToLeftAdded_ = false;
    MarkdownSpans spans_;
    const MarkdownSpanModel* model_ = nullptr;
    QCompleter* completer_ = nullptr;
    QStringListModel* completionModel_ = nullptr;
    std::unique_ptr<QPaintDevice> layoutDevice_;
    std::optional<qsizetype> pressIndex_;
    QPoint pressPoint_;

    std::unique_ptr<LayoutSlicer> slicer_;
    bool keepingPlace_ = false;  // the scroll bar follows heights found above the text on screen

    static inline QPointer<MarkdownTextView> lastFocused_;
};

}  // namespace VaultKit
