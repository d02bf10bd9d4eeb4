#pragma once
#include "VaultKit/ReferenceParser.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <optional>

namespace VaultKit {

// The live look of a note as plain values: which face, colour, fill, link and paragraph shape each
// character gets for a text and a selection. Views turn these roles into real fonts and colours
// (the editor, the note preview and PDF export share one applier), so the styling rules are tested
// here without any window.

// Font roles. The body size scales every role; `concealed` is the near-invisible face of hidden markup.
enum class MarkdownFont : std::uint8_t { body, mono, bold, semibold, medium, italic, concealed };
// Foreground roles: the text colour at three strengths, the editor accent, and fully clear.
enum class MarkdownColor : std::uint8_t { label, secondary, tertiary, accent, clear };
// Background roles: code fill and the two callout tints.
enum class MarkdownFill : std::uint8_t { none, code, verseTint, citeTint };

// A paragraph's shape, in design points.
struct MarkdownParagraph {
    double lineSpacing = 0;
    double paragraphSpacing = 0;  // after the paragraph
    double spacingBefore = 0;
    double firstLineIndent = 0;
    double headIndent = 0;  // every line but the first
    // A line of a titled callout: drawn on a tinted band with a rule along its left edge.
    bool callout = false;
    bool operator==(const MarkdownParagraph&) const = default;
};

struct MarkdownStyle {
    MarkdownFont font = MarkdownFont::body;
    double scale = 1;  // of the body size (headings)
    MarkdownColor color = MarkdownColor::label;
    MarkdownFill fill = MarkdownFill::none;
    bool strike = false;
    bool dottedUnderline = false;  // in the accent colour
    bool superscript = false;      // a verse number raised above the line
    QString link;                  // an editor link URL, or empty
    QString suggestion;            // a prose reference as written, or empty
    bool operator==(const MarkdownStyle&) const = default;

    bool hidden() const { return font == MarkdownFont::concealed; }
};

struct MarkdownSpan {
    TextRange range;
    MarkdownStyle style;
    bool operator==(const MarkdownSpan&) const = default;
};

// The look of one line: runs measured from the line's start, covering the line and its line feed.
struct MarkdownLineLook {
    QList<MarkdownSpan> runs;
    MarkdownParagraph paragraph;
    bool operator==(const MarkdownLineLook&) const = default;
};

// What of a note's look reaches across any number of lines and is found over the whole text: the
// fenced code blocks and the front matter.
struct MarkdownLayers {
    QList<TextRange> fences;
    std::optional<TextRange> frontMatter;
    bool operator==(const MarkdownLayers&) const = default;
};

struct MarkdownSpans {
    // Contiguous runs of equal style covering the whole text, in order; none for an empty text.
    QList<MarkdownSpan> spans;
    // One shape per line (lines end at "\n"; a text ending in "\n" has a last, empty line).
    QList<MarkdownParagraph> paragraphs;
    QList<qsizetype> lineStarts;
    bool operator==(const MarkdownSpans&) const = default;

    // Styles `text` for a selection; none means nobody is editing: all markup and the front matter
    // are hidden. Ranges are UTF-16 code units.
    static MarkdownSpans build(const QString& text, std::optional<TextRange> selection,
                               const ReferenceParser& parser, double fontSize);

    // The look of the whole lines in `stretch`, which starts at `offset` of a text of `textLength`
    // characters (at a line start) and ends after a line feed or at the end of the text. Styled alone
    // with the layers of the whole text, each line looks as in `build` as long as no multi-line
    // element reaches over the stretch's ends (the span model keeps its stretches so). The ranges of
    // the prose references found (whole-text positions) go to `proseRanges` when given.
    static QList<MarkdownLineLook> styleLines(const QString& stretch, qsizetype offset, qsizetype textLength,
                                              const MarkdownLayers& layers,
                                              std::optional<TextRange> selection,
                                              const ReferenceParser& parser, double fontSize,
                                              QList<TextRange>* proseRanges = nullptr);
    static MarkdownLayers layers(const QString& text);
    // The front matter alone (the layers' second part).
    static std::optional<TextRange> frontMatter(const QString& text);

    // The base paragraph of a body size.
    static MarkdownParagraph baseParagraph(double fontSize);

    // The run holding the character at `index`; null past the end.
    const MarkdownSpan* spanAt(qsizetype index) const;
    // The style at `index` (the default style past the end).
    MarkdownStyle styleAt(qsizetype index) const;
    // The whole extent of the equal link or suggestion value around `index` (the runs on both sides
    // that carry the same value); none when the character has none.
    std::optional<TextRange> linkRangeAt(qsizetype index) const;
    std::optional<TextRange> suggestionRangeAt(qsizetype index) const;

    static const QRegularExpression& fenceRegex();
    static const QRegularExpression& tagRegex();
    static const QRegularExpression& frontMatterRegex();
    static const QRegularExpression& listRegex();
    static const QRegularExpression& taskRegex();
    // The name of the suggestion attribute where styled text carries it as a property.
    static constexpr QStringView proseSuggestionKey = u"velmaran.proseSuggestion";
};

}  // namespace VaultKit

// Plain values of Qt's implicitly shared types: lists may move them with memcpy.
Q_DECLARE_TYPEINFO(VaultKit::MarkdownStyle, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(VaultKit::MarkdownSpan, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(VaultKit::MarkdownParagraph, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(VaultKit::MarkdownLineLook, Q_RELOCATABLE_TYPE);
