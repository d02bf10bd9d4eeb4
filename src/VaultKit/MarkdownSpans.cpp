/*
 * Turns note text into styled runs and one paragraph shape per line. A `Canvas` holds one value
 * per character for each attribute; `paint` writes over it in a fixed order (layers, tags, front
 * matter, elements, lists, tasks, prose references), and the callers then cut the result into
 * runs. `build` paints the whole text, while `styleLines` paints a stretch of whole lines with
 * layers found beforehand over the full text. Both go through the same `paint`, which keeps their
 * looks equal. The queries at the end search the finished, ordered runs by position.
 */
#include "VaultKit/MarkdownSpans.h"

#include "VaultKit/EditorLink.h"
#include "VaultKit/EditorPattern.h"
#include "VaultKit/MarkdownElement.h"

#include <algorithm>
#include <vector>

namespace VaultKit {

namespace {

using RE = QRegularExpression;

// Indexed by the canvas's scale byte: 0 is body size, 1 to 4 are heading sizes. Levels from 4 on
// share the last entry, so a level 6 heading is set at 1.04.
constexpr double scales[] = {1.0, 1.54, 1.31, 1.15, 1.04};
std::uint8_t headingScale(int level) { return level == 1 ? 1 : level == 2 ? 2 : level == 3 ? 3 : 4; }

// Single bits, so that one byte can hold several at once: a struck task text may also carry a
// reference's underline.
enum Flag : std::uint8_t { strikeFlag = 1, underlineFlag = 2, superscriptFlag = 4 };

// One attribute per array, one entry per character: each step writes the attributes it sets over
// its range, later steps winning, as in one pass over an attributed text. Runs are cut at the end.
// The arrays are kept per thread between passes: a pass runs on every keystroke, and fresh
// arrays of a long note would cost more in page faults than the styling itself.
struct Buffers {
    // Zero is the default in each of these arrays: body font, scale 1, label colour, no fill, no
    // flags. The first enumerator of each role must therefore stay the plain one.
    std::vector<std::uint8_t> font, scale, color, fill, flags;
    // Positions in the canvas's `links` and `suggestions` lists; -1 means none.
    std::vector<std::int32_t> link, suggestion;
};

// The arrays are shared by every canvas on a thread, so two canvases must not be in use on one
// thread at the same time: the second would resize and clear the first one's attributes.
Buffers& threadBuffers() {
    thread_local Buffers buffers;
    return buffers;
}

// The reference members bind to `b`, so `b` has to stay declared before them: members are
// initialised in order of declaration.
struct Canvas {
    qsizetype length;
    Buffers& b = threadBuffers();
    std::vector<std::uint8_t>&font = b.font, &scale = b.scale, &color = b.color, &fill = b.fill,
    &flags = b.flags;
    std::vector<std::int32_t>&link = b.link, &suggestion = b.suggestion;
    QStringList links, suggestions;
    // Paragraph shapes per line: the shape at the line's first character decides the line.
    QList<qsizetype> lineStarts;
    // Positions in `shapes`, one per line. Lines start at 0, so the base shape must be the first
    // one appended, which `paint` does before anything else.
    std::vector<std::int32_t> paragraph;
    QList<MarkdownParagraph> shapes;

    // `assign` overwrites what the last pass left behind but keeps the memory. An empty text still
    // has one line, starting at 0; "ab\n" has starts 0 and 3, the second equal to the length and
    // without any character.
    explicit Canvas(const QString& text) : length(text.size()) {
        for (auto* array : {&font, &scale, &color, &fill, &flags}) array->assign(std::size_t(length), 0);
        link.assign(std::size_t(length), -1);
        suggestion.assign(std::size_t(length), -1);
        lineStarts.append(0);
        for (qsizetype i = 0; i < length; ++i)
            if (text.at(i) == u'\n') lineStarts.append(i + 1);
        paragraph.assign(lineStarts.size(), 0);
    }

    // Clamping lets callers pass ranges that reach over the canvas. With length 10, the range at
    // -3 of length 5 fills positions 0 and 1; a range wholly outside fills nothing.
    template <typename T, typename V>
    void fillRange(std::vector<T>& array, TextRange r, V value) {
        const qsizetype from = std::clamp<qsizetype>(r.location, 0, length);
        const qsizetype to = std::clamp<qsizetype>(r.end(), from, length);
        std::fill(array.begin() + from, array.begin() + to, T(value));
    }
    // The scale is written along with the face, so a call without `s` puts its range back to body
    // size even where a heading was set before.
    void setFont(TextRange r, MarkdownFont f, std::uint8_t s = 0) {
        fillRange(font, r, std::uint8_t(f));
        fillRange(scale, r, s);
    }
    void setColor(TextRange r, MarkdownColor c) { fillRange(color, r, std::uint8_t(c)); }
    void setFill(TextRange r, MarkdownFill f) { fillRange(fill, r, std::uint8_t(f)); }
    // Flags are added, not replaced: no later step takes one away, unlike the other attributes,
    // where the last write wins.
    void addFlag(TextRange r, Flag f) {
        const qsizetype from = std::clamp<qsizetype>(r.location, 0, length);
        const qsizetype to = std::clamp<qsizetype>(r.end(), from, length);
        for (qsizetype i = from; i < to; ++i) flags[i] |= f;
    }
    // Each call gets its own index, even for a URL already in the list. Touching ranges with equal
    // URLs thus stay separate runs, and `extent` joins them again by value.
    void setLink(TextRange r, const QString& url) {
        links.append(url);
        fillRange(link, r, std::int32_t(links.size() - 1));
    }
    void setSuggestion(TextRange r, const QString& value) {
        suggestions.append(value);
        fillRange(suggestion, r, std::int32_t(suggestions.size() - 1));
    }
    // Only face, scale and colour change; fill, flags, link and suggestion stay on the hidden
    // characters.
    void conceal(TextRange r) {
        setFont(r, MarkdownFont::concealed);
        setColor(r, MarkdownColor::clear);
    }
    // Every line whose first character lies in `r` takes the shape.
    void setParagraph(TextRange r, const MarkdownParagraph& shape) {
        const qsizetype from = std::max<qsizetype>(r.location, 0);
        const qsizetype to = std::min<qsizetype>(r.end(), length);
        // An empty range must leave before the append, so that no unused shape is stored.
        if (from >= to) return;
        shapes.append(shape);
        // The first line starting at or after `from`; a line that began earlier keeps its shape.
        // With starts 0, 4 and 9, a range from 2 to 10 shapes the lines at 4 and 9 but not the
        // first.
        const auto first = std::lower_bound(lineStarts.cbegin(), lineStarts.cend(), from);
        for (auto it = first; it != lineStarts.cend() && *it < to; ++it)
            paragraph[std::size_t(it - lineStarts.cbegin())] = std::int32_t(shapes.size() - 1);
    }

    // Links and suggestions are compared by index, which spares comparing strings for each
    // character. A new attribute array must be compared here too, or runs would swallow its
    // changes.
    bool same(qsizetype a, qsizetype b) const {
        return font[a] == font[b] && scale[a] == scale[b] && color[a] == color[b] && fill[a] == fill[b] &&
               flags[a] == flags[b] && link[a] == link[b] && suggestion[a] == suggestion[b];
    }
    // Expects a default-constructed `s`: without a link or suggestion the strings are left as they
    // are.
    void styleOf(qsizetype i, MarkdownStyle& s) const {
        s.font = MarkdownFont(font[i]);
        s.scale = scales[scale[i]];
        s.color = MarkdownColor(color[i]);
        s.fill = MarkdownFill(fill[i]);
        s.strike = flags[i] & strikeFlag;
        s.dottedUnderline = flags[i] & underlineFlag;
        s.superscript = flags[i] & superscriptFlag;
        if (link[i] >= 0) s.link = links.at(link[i]);
        if (suggestion[i] >= 0) s.suggestion = suggestions.at(suggestion[i]);
    }
};

TextRange whole(const QRegularExpressionMatch& m, int n = 0) {
    return {m.capturedStart(n), m.capturedLength(n)};
}

// Decides whether an element shows its markup. A selection must share at least one character with
// it: for an element from 5 to 10, a selection from 10 to 12 gives 10 - 10 = 0 and reveals
// nothing.
bool revealed(const MarkdownElement& e, std::optional<TextRange> selection) {
    if (!selection) return false;
    if (selection->length > 0)
        return std::min(selection->end(), e.range.end()) - std::max(selection->location, e.range.location) >
               0;
    // A bare caret counts at both edges: for the element from 5 to 10, carets at 5 and at 10 both
    // reveal it.
    return e.range.location <= selection->location && selection->location <= e.range.end();
}

// The first occurrence of `needle` inside `block`; none for an empty needle.
std::optional<TextRange> occurrence(const QString& text, TextRange block, const QString& needle) {
    if (needle.isEmpty()) return std::nullopt;
    const qsizetype at = QStringView(text).mid(block.location, block.length).indexOf(needle);
    if (at < 0) return std::nullopt;
    return TextRange{block.location + at, needle.size()};
}

// Writes the look of one element over its range, markup included. Hiding the markup is left to
// `paint`, which does it afterwards so that it wins over what is written here.
void styleElement(Canvas& c, const QString& text, const MarkdownElement& e, const ReferenceParser& parser,
                  const MarkdownParagraph& base, double F) {
    using Type = MarkdownElement::Type;
    switch (e.kind.type) {
        case Type::heading: {
            c.setFont(e.range, MarkdownFont::semibold, headingScale(e.kind.level));
            MarkdownParagraph shape = base;
            shape.spacingBefore = 0.85 * F;
            shape.paragraphSpacing = 0.35 * F;
            c.setParagraph(e.range, shape);
            break;
        }
        case Type::bold:
            c.setFont(e.range, MarkdownFont::bold);
            break;
        case Type::italic:
            c.setFont(e.range, MarkdownFont::italic);
            break;
        case Type::code:
            c.setFont(e.range, MarkdownFont::mono);
            c.setFill(e.range, MarkdownFill::code);
            break;
        case Type::quote: {
            c.setFont(e.range, MarkdownFont::italic);
            c.setColor(e.range, MarkdownColor::secondary);
            MarkdownParagraph shape = base;
            shape.firstLineIndent = 14;
            shape.headIndent = 14;
            c.setParagraph(e.range, shape);
            break;
        }
        case Type::verseCallout: {
            c.setFill(e.range, MarkdownFill::verseTint);
            const auto ref = parser.parse(e.kind.label, RefKind::prose, {});
            // A label that does not parse as a reference keeps the tint but gets neither accent
            // nor link.
            if (!ref) break;
            if (const auto at = occurrence(text, e.range, e.kind.label)) {
                c.setColor(*at, MarkdownColor::accent);
                c.setLink(*at, EditorLink::verseURL(ref->start));
            }
            break;
        }
        case Type::citeCallout: {
            c.setFill(e.range, MarkdownFill::citeTint);
            if (const auto at = occurrence(text, e.range, e.kind.label))
                c.setColor(*at, MarkdownColor::accent);
            // The last " on " splits off the reference, so a title may contain the word itself: in
            // "A on B on John 3:16" it is found at 6, and the part from 6 + 4 = 10 is "John 3:16".
            // The whole label takes the accent, only this part the link.
            const qsizetype on = e.kind.label.lastIndexOf(QStringLiteral(" on "));
            if (on < 0) break;
            const QString part = e.kind.label.mid(on + 4);
            const auto ref = parser.parse(part, RefKind::prose, {});
            if (!ref) break;
            if (const auto at = occurrence(text, e.range, part))
                c.setLink(*at, EditorLink::verseURL(ref->start));
            break;
        }
        case Type::callout: {
            // The title line in the accent colour, semibold (with no title, the type word); the
            // lines below keep the quote's look. Inside the band the lines sit close together and
            // the gap after the block comes after its last line.
            qsizetype titleEnd = text.indexOf(u'\n', e.range.location);
            // A one-line callout has no line feed inside its range, so its title runs to the end
            // of the range.
            if (titleEnd < 0 || titleEnd > e.range.end()) titleEnd = e.range.end();
            // After the marker ("> [!" type "]"), which keeps its own concealed look.
            const qsizetype typeStart = e.range.location + 4;
            // For "> [!note] Title" with the target "note", the title range starts at 4 + 4 + 1 =
            // 9, just after the "]". Without a title it is the four characters from 4.
            const TextRange title = e.kind.label.isEmpty()
                                        ? TextRange{typeStart, e.kind.target.size()}
                                        : TextRange{typeStart + e.kind.target.size() + 1,
                                                    titleEnd - (typeStart + e.kind.target.size() + 1)};
            c.setFont(title, MarkdownFont::semibold);
            c.setColor(title, MarkdownColor::accent);
            MarkdownParagraph shape = base;
            shape.firstLineIndent = 16;
            shape.headIndent = 16;
            shape.paragraphSpacing = 0;
            shape.callout = true;
            c.setParagraph(e.range, shape);
            // The length check keeps a start of -1 away from `lastIndexOf`, which would take it to
            // mean the end of the text.
            const qsizetype lastLine =
                e.range.length > 0 ? text.lastIndexOf(u'\n', e.range.end() - 1) + 1 : e.range.location;
            // `setParagraph` stores a copy, so the shape can be altered and used again. This
            // second call has to follow the first, as it overrides the zero gap for the last line.
            shape.paragraphSpacing = base.paragraphSpacing;
            c.setParagraph(
                {std::max(lastLine, e.range.location), e.range.end() - std::max(lastLine, e.range.location)},
                shape);
            break;
        }
        case Type::verseNumber:
            c.addFlag(e.range, superscriptFlag);
            c.setColor(e.range, MarkdownColor::accent);
            // Raised text is set smaller: a little larger than the body first, to stay legible.
            c.setFont(e.range, MarkdownFont::semibold, headingScale(3));
            break;
        case Type::wikilink: {
            c.setColor(e.range, MarkdownColor::accent);
            const auto ref = parser.parse(e.kind.target, RefKind::wikilink, {});
            // Every wikilink gets a link: to the verse when its target parses as a reference,
            // otherwise to the note target as written.
            c.setLink(e.range, ref ? EditorLink::verseURL(ref->start) : EditorLink::wikiURL(e.kind.target));
            break;
        }
    }
}

// Finds the run holding `index` by binary search, then widens it both ways while the neighbours
// carry the same value of `field`, whatever their other attributes.
std::optional<TextRange> extent(const QList<MarkdownSpan>& spans, qsizetype index,
                                QString MarkdownStyle::*field) {
    const auto at = std::upper_bound(spans.cbegin(), spans.cend(), index,
                                     [](qsizetype i, const MarkdownSpan& s) { return i < s.range.location; });
    if (at == spans.cbegin()) return std::nullopt;
    auto it = at - 1;
    if (index >= it->range.end()) return std::nullopt;
    const QString& value = it->style.*field;
    // Without this check an index on plain text would match its neighbours' empty values and
    // return a range.
    if (value.isEmpty()) return std::nullopt;
    auto first = it, last = it;
    while (first != spans.cbegin() && (first - 1)->style.*field == value) --first;
    while (last + 1 != spans.cend() && (last + 1)->style.*field == value) ++last;
    return TextRange{first->range.location, last->range.end() - first->range.location};
}

}  // namespace

// `m` lets ^ match at each line and `s` lets the dot cross line feeds. The match ends right after
// the three closing backticks, and a fence that is never closed does not match.
const RE& MarkdownSpans::fenceRegex() {
    static const RE re = editorPattern(uR"((?ms)^```.*?^```)", false);
    return re;
}
// A letter must follow the "#", which keeps out "# Title" and "#1"; the lookbehind keeps out "a#b"
// without taking the white space into the match.
const RE& MarkdownSpans::tagRegex() {
    static const RE re = editorPattern(uR"((?<=\s|^)#[A-Za-z][\w/-]*)", false);
    return re;
}
// `frontMatter` finds the same range without this pattern, so a change to one has to be made in
// the other.
const RE& MarkdownSpans::frontMatterRegex() {
    static const RE re = editorPattern(uR"((?ms)\A---\n.*?^---)", false);
    return re;
}
// Group 1 is the leading white space, group 2 the marker. The lookahead turns away "- [", so task
// lines get their look from `taskRegex` alone.
const RE& MarkdownSpans::listRegex() {
    static const RE re = editorPattern(uR"(^(\s*)([-*+]|\d{1,3}\.) (?!\[))", true);
    return re;
}
// Group 2 is the state between the brackets, group 3 the task's text up to the end of its line.
const RE& MarkdownSpans::taskRegex() {
    static const RE re = editorPattern(uR"(^(\s*)- \[( |x|X)\] (.*)$)", true);
    return re;
}

// Both gaps grow with the body size: at 20 they are 6 between lines and 10 after a paragraph.
MarkdownParagraph MarkdownSpans::baseParagraph(double fontSize) {
    MarkdownParagraph p;
    p.lineSpacing = 0.3 * fontSize;
    p.paragraphSpacing = 0.5 * fontSize;
    return p;
}

namespace {

// Every step of the pass over a stretch of the text (the whole text, or whole lines of it), in the
// order that decides which attribute wins. Canvas positions are stretch positions; `offset` turns
// them into text positions, in which the layers and the selection are given.
void paint(Canvas& c, const QString& text, qsizetype offset, qsizetype textLength,
           const MarkdownLayers& layers, std::optional<TextRange> selection, const ReferenceParser& parser,
           double F, QList<TextRange>* proseRanges) {
    const MarkdownParagraph base = MarkdownSpans::baseParagraph(F);
    // Shape 0, used by the lines no step shapes; `build` and `styleLines` read it back as the
    // first entry.
    c.shapes.append(base);
    // For a stretch at offset 100, a fence from 90 to 130 becomes -10 to 30, and the canvas clamps
    // it to 0 to 30.
    const auto local = [offset](TextRange r) { return TextRange{r.location - offset, r.length}; };
    if (selection) selection->location -= offset;

    // Painted first, so any later step that matches inside a fence writes over its look.
    for (const TextRange& fence : layers.fences) {
        c.setFont(local(fence), MarkdownFont::mono);
        c.setFill(local(fence), MarkdownFill::code);
    }
    const RE::MatchOptions options = subjectOptions(text);
    for (auto it = MarkdownSpans::tagRegex().globalMatch(text, 0, RE::NormalMatch, options); it.hasNext();) {
        const TextRange r = whole(it.next());
        c.setColor(r, MarkdownColor::accent);
        c.setFont(r, MarkdownFont::medium);
    }
    // Comes after the tags, so that a tag inside the front matter loses its accent and face.
    if (layers.frontMatter) {
        TextRange r = *layers.frontMatter;
        if (!selection) {
            // Hides one character more, the line feed after a bare closing "---", so that no empty
            // line is left on top. The test uses the length of the whole text because `r` is still
            // in text positions here.
            if (r.end() < textLength) ++r.length;
            c.conceal(local(r));
        } else {
            c.setFont(local(r), MarkdownFont::mono);
            c.setColor(local(r), MarkdownColor::secondary);
        }
    }
    // Elements are painted in the order `scan` gives them, a later one writing over an earlier one
    // where they overlap, its concealed marks included.
    for (const MarkdownElement& e : MarkdownElement::scan(text)) {
        styleElement(c, text, e, parser, base, F);
        if (!revealed(e, selection))
            for (const TextRange& r : e.concealed) c.conceal(r);
    }
    for (auto it = MarkdownSpans::listRegex().globalMatch(text, 0, RE::NormalMatch, options); it.hasNext();) {
        const auto m = it.next();
        c.setColor(whole(m, 2), MarkdownColor::accent);
        // The leading white space may run over blank lines before the item (\s takes line feeds):
        // only the blanks on the marker's own line indent it, and only that line is shaped.
        const QStringView leading = m.capturedView(1);
        // For leading white space "\n\n  " the last line feed is at 1, so 4 - 2 = 2 blanks count
        // and the item is indented by 16, its further lines by 32. With no line feed, -1 + 1 = 0
        // and all of it counts.
        const qsizetype ownLine = leading.size() - (leading.lastIndexOf(u'\n') + 1);
        MarkdownParagraph shape = base;
        shape.paragraphSpacing = 0.18 * F;
        shape.firstLineIndent = 8.0 * double(ownLine);
        shape.headIndent = shape.firstLineIndent + 16;
        // The range has to begin at the first character of the marker's line, since `setParagraph`
        // passes over a line that starts before the range.
        c.setParagraph({m.capturedStart(2) - ownLine, m.capturedEnd(0) - m.capturedStart(2) + ownLine},
                       shape);
    }
    for (auto it = MarkdownSpans::taskRegex().globalMatch(text, 0, RE::NormalMatch, options); it.hasNext();) {
        const auto m = it.next();
        // Accent from the start of the match up to the task's text, so the brackets and the state
        // are covered as well.
        c.setColor({m.capturedStart(0), m.capturedStart(3) - m.capturedStart(0)}, MarkdownColor::accent);
        // Done tasks only. The tertiary colour covers the whole text, replacing colours that
        // elements inside it were given.
        if (m.capturedView(2).compare(u"x", Qt::CaseInsensitive) == 0) {
            c.addFlag(whole(m, 3), strikeFlag);
            c.setColor(whole(m, 3), MarkdownColor::tertiary);
        }
    }
    // Runs last, so a reference's link replaces one set earlier on the same characters. Face and
    // colour are not touched, so concealed characters stay hidden.
    for (const VerseRef& ref : parser.proseRefs(text)) {
        c.addFlag(ref.range, underlineFlag);
        c.setLink(ref.range, EditorLink::verseURL(ref.start));
        c.setSuggestion(ref.range, text.mid(ref.range.location, ref.range.length));
        if (proseRanges) proseRanges->append({ref.range.location + offset, ref.range.length});
    }
}

}  // namespace

// Ranges are positions in `text`, which must be the whole note: a stretch alone could miss a
// fence's opening or closing line.
MarkdownLayers MarkdownSpans::layers(const QString& text) {
    MarkdownLayers out;
    // Both searches start only at a line beginning with their marker; a note without one costs a scan.
    if (text.contains(QStringLiteral("```")))
        for (auto it = fenceRegex().globalMatch(text, 0, RE::NormalMatch, subjectOptions(text));
             it.hasNext();)
            out.fences.append(whole(it.next()));
    out.frontMatter = frontMatter(text);
    return out;
}

// What `frontMatterRegex` matches, found by hand: a regular expression reads the whole note to check
// its encoding before every match, and this runs on every key.
std::optional<TextRange> MarkdownSpans::frontMatter(const QString& text) {
    // The first line must be exactly three dashes; a blank after them already rules front matter
    // out.
    if (!text.startsWith(QStringLiteral("---\n"))) return std::nullopt;
    // The first line from the second on that begins with "---" closes it.
    for (qsizetype line = 4; line < text.size();) {
        // The range ends after the three dashes: in "---\na: b\n---\n" the closing line starts at
        // 9, giving 0 to 12. In "---\n---" the second line closes at once, giving 0 to 7.
        if (QStringView(text).sliced(line).startsWith(u"---")) return TextRange{0, line + 3};
        line = text.indexOf(u'\n', line);
        if (line < 0) break;
        ++line;
    }
    return std::nullopt;
}

// Paints the whole text at offset 0, then cuts a run wherever any attribute differs from the run's
// first character. An empty text gives no runs but still one line with the base shape.
MarkdownSpans MarkdownSpans::build(const QString& text, std::optional<TextRange> selection,
                                   const ReferenceParser& parser, double F) {
    Canvas c(text);
    paint(c, text, 0, text.size(), layers(text), selection, parser, F, nullptr);
    const MarkdownParagraph& base = c.shapes.constFirst();

    MarkdownSpans out;
    for (qsizetype start = 0; start < c.length;) {
        qsizetype end = start + 1;
        while (end < c.length && c.same(start, end)) ++end;
        MarkdownSpan& span = out.spans.emplaceBack();
        span.range = {start, end - start};
        c.styleOf(start, span.style);
        start = end;
    }
    out.paragraphs.reserve(c.lineStarts.size());
    // A line that starts at the end of the text has no character to carry a shape and takes the
    // base one.
    for (qsizetype line = 0; line < c.lineStarts.size(); ++line)
        out.paragraphs.append(c.lineStarts.at(line) < c.length ? c.shapes.at(c.paragraph[std::size_t(line)])
                                                               : base);
    // Moved only now, because the loop above still reads the line starts.
    out.lineStarts = std::move(c.lineStarts);
    return out;
}

// Paints the stretch alone, then cuts runs line by line. `layers` and `selection` are positions in
// the whole text; `paint` shifts them by `offset`.
QList<MarkdownLineLook> MarkdownSpans::styleLines(const QString& stretch, qsizetype offset,
                                                  qsizetype textLength, const MarkdownLayers& layers,
                                                  std::optional<TextRange> selection,
                                                  const ReferenceParser& parser, double F,
                                                  QList<TextRange>* proseRanges) {
    Canvas c(stretch);
    paint(c, stretch, offset, textLength, layers, selection, parser, F, proseRanges);
    const MarkdownParagraph& base = c.shapes.constFirst();

    QList<MarkdownLineLook> out;
    // A stretch ending in a line feed ends there; its empty last "line" belongs to the next stretch.
    const qsizetype lines =
        c.lineStarts.size() - (c.length > 0 && c.lineStarts.constLast() == c.length ? 1 : 0);
    // For "a\nb\n" the starts are 0, 2 and 4 and the length is 4, so two lines are made. An empty
    // stretch keeps its one line, with no runs.
    out.reserve(lines);
    for (qsizetype line = 0; line < lines; ++line) {
        const qsizetype from = c.lineStarts.at(line);
        const qsizetype to = line + 1 < c.lineStarts.size() ? c.lineStarts.at(line + 1) : c.length;
        MarkdownLineLook& look = out.emplaceBack();
        for (qsizetype start = from; start < to;) {
            // Runs stop at the line's end even when the next line starts with the same style.
            qsizetype end = start + 1;
            while (end < to && c.same(start, end)) ++end;
            MarkdownSpan& span = look.runs.emplaceBack();
            // Measured from the line's start, so a look stays valid when text inserted above moves
            // the line.
            span.range = {start - from, end - start};
            c.styleOf(start, span.style);
            start = end;
        }
        look.paragraph = from < c.length ? c.shapes.at(c.paragraph[std::size_t(line)]) : base;
    }
    return out;
}

// Finds the last run starting at or before `index`, which works because the runs are in order
// without gaps. The pointer refers into `spans` and lasts only until that list changes; a negative
// index gives null.
const MarkdownSpan* MarkdownSpans::spanAt(qsizetype index) const {
    const auto at = std::upper_bound(spans.cbegin(), spans.cend(), index,
                                     [](qsizetype i, const MarkdownSpan& s) { return i < s.range.location; });
    if (at == spans.cbegin()) return nullptr;
    const MarkdownSpan* span = &*(at - 1);
    return index < span->range.end() ? span : nullptr;
}

MarkdownStyle MarkdownSpans::styleAt(qsizetype index) const {
    const MarkdownSpan* span = spanAt(index);
    return span ? span->style : MarkdownStyle{};
}

// A link with a bold word in its middle is three runs, yet one range here.
std::optional<TextRange> MarkdownSpans::linkRangeAt(qsizetype index) const {
    return extent(spans, index, &MarkdownStyle::link);
}

std::optional<TextRange> MarkdownSpans::suggestionRangeAt(qsizetype index) const {
    return extent(spans, index, &MarkdownStyle::suggestion);
}

}  // namespace VaultKit
