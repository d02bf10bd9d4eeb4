#pragma once
#include "VaultKit/MarkdownSpanModel.h"
#include "VaultKit/MarkdownSpans.h"
#include "VaultKit/ReferenceParser.h"
#include "VaultKitEditor/EditorColors.h"

#include <QFont>
#include <QHash>
#include <QRectF>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>

#include <atomic>
#include <optional>

class QPainter;

namespace VaultKit {

// Gives a text document the live look of a note: the spans of the whole text are computed for the
// selection, then only the blocks whose look changed are re-applied. Character styles go into the
// blocks' layouts (they are no part of the text and never reach the undo history); paragraph
// shapes are block formats and change only where the text changed them.
//
// A plain value per font size and family; the editor makes a new one when either changes.
class MarkdownHighlighter {
public:
    // `pointScale` turns design points into Qt points: 0.75 on screen (a design point is a
    // device-independent pixel), 1 on a 72-dpi page.
    MarkdownHighlighter(ReferenceParser parser, double fontSize, std::optional<QString> bodyFamily,
                        double pointScale = 0.75);

    const ReferenceParser& parser() const { return parser_; }
    double fontSize() const { return fontSize_; }
    const std::optional<QString>& bodyFamily() const { return bodyFamily_; }
    const QFont& baseFont() const { return baseFont_; }
    const QFont& monoFont() const { return monoFont_; }

    // The family at the size (Qt points) and weight; none without a family, and none when the font
    // system would substitute another family.
    static std::optional<QFont> font(const std::optional<QString>& family, double size, QFont::Weight weight);

    struct Outcome {
        MarkdownSpans spans;
        int restyledBlocks = 0;  // blocks whose character look was re-applied
        int reshapedBlocks = 0;  // blocks whose paragraph shape changed
        bool stopped = false;    // ended early at `stop`, the document partly styled
        bool operator==(const Outcome&) const = default;
    };
    // How paragraph-shape changes enter the undo history: joined to the edit just made (so undo
    // brings text and shape back together), or as a step of their own (fresh text, whose history
    // the caller clears).
    // Shapes depend on the text alone, so a restyle for a new selection over an unchanged text
    // may `keep` them without looking.
    enum class Shapes { joinPreviousEdit, ownStep, keep };

    // Restyles the whole document for a selection (none: nobody is editing, all markup hidden).
    // `stop`, when set meanwhile from another thread, ends the work between two stretches of lines.
    Outcome highlight(QTextDocument& document, std::optional<TextRange> selection,
                      const EditorPalette& palette, Shapes shapes = Shapes::ownStep,
                      const std::atomic<bool>* stop = nullptr) const;

    struct Restyled {
        int restyledBlocks = 0;
        int reshapedBlocks = 0;
    };
    // Blocks a caret move laid out again in place (see `restyle`): Qt still holds their change, and
    // lays it out with the next change of the document, whatever that is. The caller keeps this
    // between restyles and forgets it at every change Qt reports (which lays out what it held).
    struct LaidOutInPlace {
        int first = -1;  // block numbers; none when first < 0
        int last = -1;
        // Has Qt lay out what it holds now, alone.
        void settle(QTextDocument& document);
    };
    // Restyles only the blocks whose look changed since the model last saw the document: the edited
    // ones and whatever their change reaches, or those around the old and new selection. A model
    // that was reset (new text, palette, size) restyles every block.
    // `text` is the document's text as `documentText` gives it (a view keeps it at hand).
    //
    // With `inPlace`, the few neighbouring lines a caret move restyles are laid out again where
    // they stand when their lines keep their number and heights, as concealing or revealing markup
    // mostly leaves them: nothing after them moves, and Qt's layout, which walks every paragraph
    // after a change, is spared. Lines that do change height are laid out by Qt as before.
    Restyled restyle(QTextDocument& document, const QString& text, MarkdownSpanModel& model,
                     std::optional<TextRange> selection, const EditorPalette& palette, Shapes shapes,
                     LaidOutInPlace* inPlace = nullptr) const;

    // The document's text as the span model reads it: block separators as "\n", every other
    // character (tabs, no-break spaces, U+2028) as it is.
    static QString documentText(const QTextDocument& document);

    // Block property of the lines of a titled callout (bool): the views paint its band and rule.
    static constexpr int calloutProperty = QTextFormat::UserProperty + 0x76;
    // Paints the tinted band and the left rule of every callout line of `document` that meets
    // `area` (document coordinates), beneath the text: call before the text is drawn.
    static void paintCallouts(QPainter& painter, const QTextDocument& document, const QRectF& area,
                              const EditorPalette& palette);

    QTextCharFormat charFormat(const MarkdownStyle& style, const EditorPalette& palette) const;
    QTextBlockFormat blockFormat(const MarkdownParagraph& paragraph) const;
    // The look of newly typed text: the body font in the label colour.
    QTextCharFormat typingFormat(const EditorPalette& palette) const;

private:
    QFont roleFont(MarkdownFont role, double scale) const;

    ReferenceParser parser_;
    double fontSize_;
    std::optional<QString> bodyFamily_;
    double pointScale_;
    QFont baseFont_;
    QFont monoFont_;
    mutable QHash<quint64, QTextCharFormat> formats_;
    mutable EditorPalette formatsPalette_;
};

}  // namespace VaultKit
