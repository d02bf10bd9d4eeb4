#pragma once
#include "VaultKit/EditorLink.h"
#include "VaultKit/ReferenceParser.h"
#include "VaultKit/TextChange.h"
#include "VaultKitEditor/EditorColors.h"
#include "VaultKitEditor/MarkdownHighlighter.h"

#include <QFutureWatcher>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace VaultKit {

class MarkdownTextView;

// The note editor: a MarkdownTextView kept in step with the note's text. Edits go out through
// `textEdited` as changes, never as the whole text; another view's edits of the same note come in as
// changes too (applyChange), and are not sent out again. The text, size, family, read-only state,
// titles and a pending block come in through the setters. The text is restyled after every edit and every
// selection change unlike the last, without moving what the reader sees.
//
// Text in and out is exact: "\r\n" line ends, no-break spaces, U+2028, tabs and trailing blanks
// survive, so loading a note never makes it look edited. (The text document keeps one separator
// per line; the note's line end is put back on the way out.)
class MarkdownEditor : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        QString text;
        double fontSize = 14;
        std::optional<QString> bodyFamily;
        bool readOnly = false;
        std::function<QStringList()> noteTitles;
        std::optional<QString> pendingInsertion;
        std::function<void(const EditorLink&)> onOpenLink;
        std::function<QStringList()> notePaths;  // for completing targets written with folders
    };

    explicit MarkdownEditor(Fields fields, QWidget* parent = nullptr);
    ~MarkdownEditor() override;

    MarkdownTextView* textView() const { return view_; }

    const QString& text() const { return text_; }
    // A text from outside: replaces the view's text when it differs (the editor's own edits never do).
    // `keepPlace`: the same note's newer text (a reload, an append): the caret, the selection and the
    // scroll position stay where the text allows.
    void setText(const QString& text, bool keepPlace = false);
    // An edit made elsewhere (another view of the note), in the note's units: applied where it was made,
    // the caret and selection moving with the text as in a plain editor; not reported as an edit of
    // this editor's. False (nothing changed) when it does not fit the text.
    bool applyChange(const TextChange& change);
    double fontSize() const { return fontSize_; }
    void setFontSize(double size);
    const std::optional<QString>& bodyFamily() const { return bodyFamily_; }
    void setBodyFamily(const std::optional<QString>& family);
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);
    void setNoteTitles(std::function<QStringList()> titles);
    const std::optional<QString>& pendingInsertion() const { return pendingInsertion_; }
    // A block to insert at the caret; inserted once, after which the value returns to none on the
    // next turn of the event loop (`pendingInsertionChanged`).
    void setPendingInsertion(const std::optional<QString>& block);

    // A note longer than `LargeNote::styledInBackground` is made ready for editing on a worker
    // thread (its documents built and styled whole); meanwhile its beginning is shown, styled and
    // read-only, and `text` is already the whole note. Then it is laid out in slices between frames.
    // True until both are done.
    bool isLoading() const;
    // Takes in the note being made ready now, waiting for it: a key typed or an edit asked for
    // meanwhile must reach the whole text.
    void finishLoading();
    // A long note given a new text size, family or appearance (or made read-only or editable) is
    // styled anew on a worker thread, and meanwhile shown and edited in its old look; the new look
    // comes in at once, keeping the caret, the selection and the line at the top of the view. True
    // until then (a text changed meanwhile is styled again).
    bool isRestyling() const { return restyling_ != nullptr; }
    // Takes in the new look now, waiting for it (tests).
    void finishRestyling();
    // Puts the caret at `position` of the view's text (none: its end) and brings it into view; while
    // the note is made ready, once it is taken in (the beginning shown has no place for it).
    void placeCaret(std::optional<int> position);

    // Restyles the whole text for the current selection (none when read-only).
    void rehighlight();
    // Runs a restyle still waiting for the event loop (edits and caret moves are styled once per
    // turn of the loop, however many arrived).
    void flushRestyle();
    const MarkdownSpanModel& spanModel() const { return model_; }
    const MarkdownHighlighter& highlighter() const { return highlighter_; }
    int restyleCount() const { return restyleCount_; }

    // The process-wide editor colours, set at start-up from the reading style; until then the
    // palette's highlight and base colours.
    static QColor accentColor(bool dark);
    static void setAccentColor(const EditorColor& color);
    static QColor backgroundColor(bool dark);
    static void setBackgroundColor(const EditorColor& color);

    // The first line at the top of the viewport and how far it sat from the top, so that a restyle
    // that changes heights above or within it can put it back where the reader saw it.
    struct ScrollAnchor {
        int block = -1;
        int line = 0;
        double offset = 0;
    };

signals:
    // The reader's edit, in the note's units (its line ends included); one signal per change of the
    // characters, after the view has taken it in.
    void textEdited(const VaultKit::TextChange& change);
    void pendingInsertionChanged(const std::optional<QString>& block);

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Loaded;
    struct Place {
        int anchor = 0;
        int position = 0;
        std::optional<int> scroll;  // none: the caret is brought into view
    };
    void beginLoading(const QString& text);
    void adopt(const std::shared_ptr<Loaded>& loaded);
    // A long note's whole restyle, on a worker (see isRestyling); false for a note styled here.
    bool restyleInBackground();
    void adoptRestyled(const std::shared_ptr<Loaded>& restyled);
    void connectDocument();
    void documentChange(int from);
    void textChanged();
    void viewChanging(const TextChange& viewChange);
    // A change of the view's text in the note's units and back, for a note with "\r\n" line ends;
    // none when it cannot be placed (mixed line ends, a place between "\r" and "\n").
    std::optional<TextChange> toNoteUnits(const TextChange& change) const;
    std::optional<TextChange> toViewUnits(const TextChange& change) const;
    void selectionChanged();
    void openEditorLink(const QString& url);
    void restyle(MarkdownHighlighter::Shapes shapes);
    void scheduleRestyle(MarkdownHighlighter::Shapes shapes);
    void loadText(const QString& text);
    void remakeHighlighter();
    void applyColours();
    TextRange currentSelection() const;

    MarkdownTextView* view_ = nullptr;
    QString text_;
    QString lineEnding_ = QStringLiteral("\n");
    bool crlfThroughout_ = false;  // every line end of the note is "\r\n"
    // The changes of the edit being reported; the whole text when one could not be placed.
    QList<TextChange> changes_;
    bool wholeChanged_ = false;
    qsizetype lengthBefore_ = 0;    // of the note's text before the edit being reported
    bool applyingOutside_ = false;  // an edit from elsewhere is being applied: not reported back
    double fontSize_;
    std::optional<QString> bodyFamily_;
    bool readOnly_;
    std::optional<QString> pendingInsertion_;
    std::function<void(const EditorLink&)> onOpenLink_;
    MarkdownHighlighter highlighter_;
    bool isRehighlighting_ = false;
    bool isInserting_ = false;
    std::optional<TextRange> lastSelection_;
    int restyleCount_ = 0;
    MarkdownSpanModel model_;
    std::optional<MarkdownHighlighter::Shapes> pendingShapes_;
    MarkdownHighlighter::LaidOutInPlace laidOutInPlace_;
    std::optional<ScrollAnchor> changeAnchor_;  // of a change styled within it, until it is reported
    std::unique_ptr<QFutureWatcher<std::shared_ptr<Loaded>>> loading_;
    std::unique_ptr<QFutureWatcher<std::shared_ptr<Loaded>>> restyling_;
    bool restyleAfterLoading_ = false;        // the look changed while the note was made ready
    quint64 revision_ = 0;                    // of the view's text: one more for every change
    std::optional<Place> placeAfterLoading_;  // where the reader was in the same note's older text
};

}  // namespace VaultKit
