#pragma once
#include "VaultKit/MarkdownSpans.h"

#include <QList>
#include <QString>

#include <optional>

namespace VaultKit {

// The live look of a note kept line by line, so that a keystroke restyles the lines it changed and
// whatever their change reaches, and a caret move only the lines around the old and the new caret.
//
// State handed from line to line (as a syntax highlighter's block state):
// - the fenced code blocks and the front matter (the layers), found over the whole text on each
//   change by two searches that start only at lines beginning with their marker;
// - whether a prose reference runs over a line's end (a reference may be spread over lines);
// - runs of lines beginning with ">" (a callout is one element over its whole run) and lines of
//   blanks only (a list or task marker takes the blank lines before it into its match).
// A stretch of lines is restyled alone only when none of these reaches over its ends, and with ten
// lines of context on either side: any one reference is spread over at most seven lines, so a
// reference starting outside the context cannot reach the changed lines.
// Invariant: after `update`, every line's look equals that line of `MarkdownSpans::build` of the
// same text and selection.
class MarkdownSpanModel {
public:
    // Brings the model to `text` and `selection` (none: nobody is editing); returns the lines whose
    // look changed, in order. A new parser or size restyles everything.
    QList<qsizetype> update(const QString& text, std::optional<TextRange> selection,
                            const ReferenceParser& parser, double fontSize);
    // Forgets everything: the next update styles the whole text.
    void reset();
    // A model made elsewhere with an equal parser (a copy, on a worker thread) goes on with `parser`
    // without styling everything again.
    void rebind(const ReferenceParser& parser) { parser_ = &parser; }

    const QString& text() const { return text_; }
    qsizetype lineCount() const { return lines_.size(); }
    qsizetype lineStart(qsizetype line) const { return lines_.at(line).start; }
    const MarkdownLineLook& look(qsizetype line) const { return lines_.at(line).look; }
    // The line holding `index` (the last line for the end of the text).
    qsizetype lineOf(qsizetype index) const;

    // The style at `index` (the default style past the end).
    MarkdownStyle styleAt(qsizetype index) const;
    // The extent of the equal link or suggestion value around `index`; none when it has none.
    std::optional<TextRange> linkRangeAt(qsizetype index) const;
    std::optional<TextRange> suggestionRangeAt(qsizetype index) const;
    // The look of the whole text as one span model (runs of equal style merged over line ends).
    MarkdownSpans spans() const;

    // One line of the model (public only so that the list may move lines as plain memory).
    struct Line {
        qsizetype start = 0;
        MarkdownLineLook look;
        bool proseOverEnd = false;  // a prose reference takes this line's line feed
        bool fresh = true;          // text changed: its look must be made and is reported
    };

private:
    struct Position {
        qsizetype line;
        qsizetype run;
    };
    std::optional<Position> find(qsizetype index) const;
    std::optional<TextRange> extent(qsizetype index, QString MarkdownStyle::*field) const;
    qsizetype lineEnd(qsizetype line) const;
    bool blank(qsizetype line) const;
    bool quoted(qsizetype line) const;
    // Whether a stretch may end between `line` - 1 and `line`.
    bool separable(qsizetype line) const;
    void restyle(qsizetype first, qsizetype last, QList<bool>& changed);

    QString text_;
    QList<Line> lines_;
    MarkdownLayers layers_;
    std::optional<TextRange> selection_;
    const ReferenceParser* parser_ = nullptr;
    double fontSize_ = 0;
    bool styled_ = false;
};

}  // namespace VaultKit

// Lines move in memory as they are when lines are inserted or removed before them.
Q_DECLARE_TYPEINFO(VaultKit::MarkdownSpanModel::Line, Q_RELOCATABLE_TYPE);
