/*
 * Finds the Markdown elements of a note with one regular expression per type, run one after
 * another over the whole text. `scan` turns the matches into elements whose `concealed` ranges
 * come from the numbered capture groups, so a pattern's groups and the code reading them must
 * change together. The passes know nothing of one another: a callout's lines are reported as quote
 * lines too. Ranges are absolute positions in the text.
 */
#include "VaultKit/MarkdownElement.h"

#include "VaultKit/EditorPattern.h"

#include <algorithm>

namespace VaultKit {

namespace {

using RE = QRegularExpression;

TextRange group(const QRegularExpressionMatch& m, int n) { return {m.capturedStart(n), m.capturedLength(n)}; }

// A group that took no part starts at -1, while one that matched nothing still has a position.
// That tells "[[a]]" from "[[a|]]".
bool took(const QRegularExpressionMatch& m, int n) { return m.capturedStart(n) >= 0; }

// The marker and the one character after it; a marker ending the text hides only itself.
QList<TextRange> markerRange(const QString& text, TextRange block, QStringView marker) {
    const qsizetype at = QStringView(text).mid(block.location, block.length).indexOf(marker);
    if (at < 0) return {};
    // `at` counts from the block, the result from the text. For "> [!verse] John" at 10 the marker
    // is found at 2, so the range starts at 12 and has 9 units, the space included.
    const qsizetype start = block.location + at;
    const qsizetype end = std::min<qsizetype>(start + marker.size() + 1, text.size());
    return {TextRange{start, end - start}};
}

// Reads the block's first line alone, as the lines below are the callout's body: "> [!cite]
// Source" gives "Source". Returns an empty label when nothing but the marker stands there.
QString calloutLabel(const QString& text, TextRange block, QStringView spaced, QStringView tight) {
    QStringView firstLine = QStringView(text).mid(block.location, block.length);
    if (const qsizetype feed = firstLine.indexOf(u'\n'); feed >= 0) firstLine = firstLine.left(feed);
    QString label = firstLine.toString();
    label.remove(spaced.toString());
    label.remove(tight.toString());
    return trimBlanks(label);
}

template <typename Make>
void collect(QList<MarkdownElement>& out, const RE& re, const QString& text, RE::MatchOptions options,
             Make make) {
    // Matches of one pattern come in text order and do not overlap, which gives each group in
    // `scan` its order.
    for (auto it = re.globalMatch(text, 0, RE::NormalMatch, options); it.hasNext();)
        out.append(make(it.next()));
}

}  // namespace

// The pattern is built at the first call and shared afterwards, as in the functions below. The
// blank after the hashes is required, so "#tag" is no heading, and it belongs to group 1, so it
// hides with them.
const RE& MarkdownElement::headingRegex() {
    static const RE re = editorPattern(uR"(^(#{1,6}[ \t])(.*)$)", true);
    return re;
}
const RE& MarkdownElement::boldRegex() {
    static const RE re = editorPattern(uR"((\*\*)([^*\n]+)(\*\*))", false);
    return re;
}
// The look-arounds refuse a star next to another star or a word character, which keeps "**bold**"
// and "2*3*4" from being read as italic.
const RE& MarkdownElement::italicRegex() {
    static const RE re = editorPattern(uR"((?<![*\w])(\*)([^*\n]+)(\*)(?![*\w]))", false);
    return re;
}
const RE& MarkdownElement::codeRegex() {
    static const RE re = editorPattern(uR"((`)([^`\n]+)(`))", false);
    return re;
}
const RE& MarkdownElement::quoteRegex() {
    static const RE re = editorPattern(uR"(^(> ?)(.*)$)", true);
    return re;
}
// The block takes in the following lines that start with ">" and stops before the line feed ahead
// of the first that does not. A second callout with no line between belongs to the first one's
// block.
const RE& MarkdownElement::verseCalloutRegex() {
    static const RE re = editorPattern(uR"((?m)^> \[!verse\][^\n]*(?:\n^>[^\n]*)*)", false);
    return re;
}
const RE& MarkdownElement::citeCalloutRegex() {
    static const RE re = editorPattern(uR"((?m)^> \[!cite\][^\n]*(?:\n^>[^\n]*)*)", false);
    return re;
}
// The look-ahead includes the closing bracket, so it bars the exact words alone: "[!verses]" still
// matches here.
const RE& MarkdownElement::calloutRegex() {
    // Any type word but the two the builders write, which have looks of their own.
    static const RE re =
        editorPattern(uR"((?m)^> \[!(?!(?:verse|cite)\])([A-Za-z][\w-]*)\][^\n]*(?:\n^>[^\n]*)*)", false);
    return re;
}
const RE& MarkdownElement::verseNumberRegex() {
    static const RE re = editorPattern(uR"((\^)(\d{1,3})(\^))", false);
    return re;
}
// Groups 1 and 5 are the brackets, 2 the target, 3 the bar and 4 the alias; `scan` relies on these
// numbers. A target cannot contain "#", so "[[Note#Part]]" does not match.
const RE& MarkdownElement::wikilinkRegex() {
    static const RE re = editorPattern(uR"((\[\[)([^\]\|#\n]+)(?:(\|)([^\]\n]*))?(\]\]))", false);
    return re;
}

QList<MarkdownElement> MarkdownElement::scan(const QString& text) {
    QList<MarkdownElement> out;
    const RE::MatchOptions options = subjectOptions(text);
    collect(out, headingRegex(), text, options, [](const QRegularExpressionMatch& m) {
        // Group 1 holds just the hashes and one blank, so hashes in the heading's own text do not
        // raise the level.
        const int level = int(m.capturedView(1).count(u'#'));
        return MarkdownElement{Kind::heading(level), group(m, 0), {group(m, 1)}};
    });
    // Serves patterns with the opening marker in group 1 and the closing one in group 3; group 2
    // between them stays visible.
    const auto span = [](Type type) {
        return [type](const QRegularExpressionMatch& m) {
            return MarkdownElement{Kind::of(type), group(m, 0), {group(m, 1), group(m, 3)}};
        };
    };
    collect(out, boldRegex(), text, options, span(Type::bold));
    collect(out, italicRegex(), text, options, span(Type::italic));
    collect(out, codeRegex(), text, options, span(Type::code));
    collect(out, quoteRegex(), text, options, [](const QRegularExpressionMatch& m) {
        return MarkdownElement{Kind::of(Type::quote), group(m, 0), {group(m, 1)}};
    });
    collect(out, verseCalloutRegex(), text, options, [&text](const QRegularExpressionMatch& m) {
        const TextRange block = group(m, 0);
        return MarkdownElement{Kind::verseCallout(calloutLabel(text, block, u"> [!verse]", u">[!verse]")),
                               block, markerRange(text, block, u"[!verse]")};
    });
    collect(out, citeCalloutRegex(), text, options, [&text](const QRegularExpressionMatch& m) {
        const TextRange block = group(m, 0);
        return MarkdownElement{Kind::citeCallout(calloutLabel(text, block, u"> [!cite]", u">[!cite]")), block,
                               markerRange(text, block, u"[!cite]")};
    });
    collect(out, calloutRegex(), text, options, [&text](const QRegularExpressionMatch& m) {
        const TextRange block = group(m, 0);
        const QString type = m.captured(1);
        const QString marker = QStringLiteral("[!") + type + u']';
        QString title =
            calloutLabel(text, block, QString(QStringLiteral("> ") + marker), QString(u'>' + marker));
        // With a title the whole marker hides; alone, the type word stays as the callout's title.
        QList<TextRange> concealed;
        // For "> [!tip]" the type word lies at 4 to 7, so the ranges {2, 2} and {7, 1} hide "[!"
        // and "]" and leave "tip".
        if (!title.isEmpty())
            concealed = markerRange(text, block, marker);
        else
            concealed = {{m.capturedStart(1) - 2, 2}, {m.capturedEnd(1), 1}};
        return MarkdownElement{Kind::callout(type, title), block, concealed};
    });
    collect(out, verseNumberRegex(), text, options, [](const QRegularExpressionMatch& m) {
        return MarkdownElement{Kind::of(Type::verseNumber), group(m, 0), {group(m, 1), group(m, 3)}};
    });
    collect(out, wikilinkRegex(), text, options, [](const QRegularExpressionMatch& m) {
        const bool aliased = took(m, 3);
        std::optional<QString> alias;
        QList<TextRange> concealed;
        // In "[[John 3|Jn]]" the first range runs from 0 through the bar, 9 units, and the second
        // hides the brackets at 11, leaving "Jn". Without a bar the target itself stays visible.
        if (aliased) {
            alias = m.captured(4);
            concealed = {{m.capturedStart(1), m.capturedEnd(3) - m.capturedStart(1)}, group(m, 5)};
        } else {
            concealed = {group(m, 1), group(m, 5)};
        }
        // Blanks around the target are trimmed for the lookup name alone; the ranges still cover
        // the text as typed, and the alias keeps its blanks.
        return MarkdownElement{Kind::wikilink(trimBlanks(m.captured(2)), std::move(alias)), group(m, 0),
                               std::move(concealed)};
    });
    return out;
}

}  // namespace VaultKit
