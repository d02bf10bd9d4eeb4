#include "VaultKit/MarkdownSpanModel.h"

#include <algorithm>
#include <cstring>

namespace VaultKit {

namespace {

// Lines of text (not blank) of context on either side of a restyled stretch.
constexpr int contextLines = 10;

// The text positions of a range of the old text, moved over an edit that replaced old [from, oldEnd)
// by new [from, newEnd); a range touching the edit grows to cover all of it.
TextRange moved(TextRange r, qsizetype from, qsizetype oldEnd, qsizetype newEnd) {
    const auto at = [&](qsizetype x, bool end) {
        if (x < from || (x == from && !end)) return x;
        if (x > oldEnd || (x == oldEnd && end)) return x + newEnd - oldEnd;
        return end ? newEnd : from;
    };
    const qsizetype start = at(r.location, false);
    return {start, std::max<qsizetype>(at(r.end(), true), start) - start};
}

// How many characters `a` and `b` have in common at their beginnings, and at their ends (up to
// `most`). Compared a stretch at a time: a note of megabytes is read once per key, and a character
// at a time that was most of the key.
constexpr qsizetype stretch = 256;

qsizetype commonBeginning(const QChar* a, const QChar* b, qsizetype most) {
    qsizetype i = 0;
    while (i + stretch <= most && std::memcmp(a + i, b + i, stretch * sizeof(QChar)) == 0) i += stretch;
    while (i < most && a[i] == b[i]) ++i;
    return i;
}

qsizetype commonEnd(const QChar* aEnd, const QChar* bEnd, qsizetype most) {
    qsizetype i = 0;
    while (i + stretch <= most &&
           std::memcmp(aEnd - i - stretch, bEnd - i - stretch, stretch * sizeof(QChar)) == 0)
        i += stretch;
    while (i < most && aEnd[-1 - i] == bEnd[-1 - i]) ++i;
    return i;
}

bool beginsFence(const QString& text, qsizetype lineStart) {
    return QStringView(text).sliced(lineStart).startsWith(u"```");
}

}  // namespace

void MarkdownSpanModel::reset() {
    styled_ = false;
    lines_.clear();
    text_.clear();
}

qsizetype MarkdownSpanModel::lineOf(qsizetype index) const {
    const auto at = std::upper_bound(lines_.cbegin(), lines_.cend(), index,
                                     [](qsizetype i, const Line& line) { return i < line.start; });
    return std::max<qsizetype>(0, at - lines_.cbegin() - 1);
}

qsizetype MarkdownSpanModel::lineEnd(qsizetype line) const {
    return line + 1 < lines_.size() ? lines_.at(line + 1).start : text_.size();
}

bool MarkdownSpanModel::blank(qsizetype line) const {
    for (qsizetype i = lines_.at(line).start, end = lineEnd(line); i < end; ++i)
        if (!text_.at(i).isSpace()) return false;
    return true;
}

bool MarkdownSpanModel::quoted(qsizetype line) const {
    const qsizetype start = lines_.at(line).start;
    return start < text_.size() && text_.at(start) == u'>';
}

bool MarkdownSpanModel::separable(qsizetype line) const {
    if (line <= 0 || line >= lines_.size()) return true;
    const Line& before = lines_.at(line - 1);
    return !before.fresh && !before.proseOverEnd && !blank(line - 1) && !(quoted(line - 1) && quoted(line));
}

QList<qsizetype> MarkdownSpanModel::update(const QString& text, std::optional<TextRange> selection,
                                           const ReferenceParser& parser, double fontSize) {
    const bool full = !styled_ || parser_ != &parser || fontSize_ != fontSize ||
                      selection.has_value() != selection_.has_value();
    parser_ = &parser;
    fontSize_ = fontSize;
    QList<qsizetype> out;

    if (full) {
        text_ = text;
        lines_.clear();
        lines_.append(Line{});
        for (qsizetype i = 0; i < text_.size(); ++i)
            if (text_.at(i) == u'\n') lines_.append(Line{i + 1, {}, false, true});
        layers_ = MarkdownSpans::layers(text_);
        selection_ = selection;
        styled_ = true;
        QList<bool> changed(lines_.size(), false);
        restyle(0, lines_.size() - 1, changed);
        out.reserve(lines_.size());
        for (qsizetype i = 0; i < lines_.size(); ++i) out.append(i);
        return out;
    }

    // The edit: the text between the common beginning and the common end.
    const qsizetype oldLength = text_.size(), newLength = text.size();
    const qsizetype shorter = std::min(oldLength, newLength);
    const QChar* a = text_.constData();
    const QChar* b = text.constData();
    // The same shared text (a caret move) is compared without reading it; another copy of the same
    // text is read once.
    const qsizetype from = a == b && oldLength == newLength ? oldLength : commonBeginning(a, b, shorter);
    const qsizetype tail = commonEnd(a + oldLength, b + newLength, shorter - from);
    const qsizetype oldEnd = oldLength - tail, newEnd = newLength - tail;
    const bool edited = from != oldLength || oldLength != newLength;

    QList<qsizetype> dirty;  // lines to restyle, in any order
    const auto dirtyRange = [&](TextRange r) {
        const qsizetype first = lineOf(r.location), last = lineOf(r.end());
        for (qsizetype line = first; line <= last; ++line) dirty.append(line);
    };

    if (edited) {
        // Lines wholly before or after the edit keep their look; the lines it touched are made anew.
        const qsizetype firstLine = lineOf(from);
        const qsizetype lastLine = lineOf(oldEnd);
        // Fences pair the lines that begin with their marker, in order: an edit that neither touched
        // nor made such a line leaves every fence where it was, moved with the text.
        bool fenceLineTouched = false;
        for (qsizetype line = firstLine; line <= lastLine && !fenceLineTouched; ++line)
            fenceLineTouched = beginsFence(text_, lines_.at(line).start);
        const qsizetype keptAfter = lastLine + 1;  // first old line kept after the edit
        const qsizetype delta = newLength - oldLength;
        const qsizetype scanEnd = keptAfter < lines_.size() ? lines_.at(keptAfter).start + delta : newLength;
        QList<Line> made;
        made.append(Line{lines_.at(firstLine).start, {}, false, true});
        for (qsizetype i = from; i < scanEnd; ++i)
            if (b[i] == u'\n' && (i + 1 < scanEnd || keptAfter >= lines_.size()))
                made.append(Line{i + 1, {}, false, true});
        if (delta != 0)
            for (qsizetype i = keptAfter; i < lines_.size(); ++i) lines_[i].start += delta;
        // A key changes one line into one line: the lines after it stay where they are in the list.
        const qsizetype replaced = keptAfter - firstLine;
        if (made.size() < replaced)
            lines_.remove(firstLine, replaced - made.size());
        else if (made.size() > replaced)
            lines_.insert(firstLine, made.size() - replaced, Line{});
        std::move(made.begin(), made.end(), lines_.begin() + firstLine);
        // The model's own copy changes where the text did (sharing the caller's would have the
        // caller copy the whole note at its next change).
        text_.replace(from, oldEnd - from, text.constData() + from, newEnd - from);
        for (qsizetype i = 0; i < made.size(); ++i) {
            dirty.append(firstLine + i);
            fenceLineTouched = fenceLineTouched || beginsFence(text_, lines_.at(firstLine + i).start);
        }

        // Fenced code and front matter: what differs between the layers before and after the edit.
        MarkdownLayers was;
        for (const TextRange& r : layers_.fences) was.fences.append(moved(r, from, oldEnd, newEnd));
        if (layers_.frontMatter) was.frontMatter = moved(*layers_.frontMatter, from, oldEnd, newEnd);
        MarkdownLayers now;
        if (fenceLineTouched)
            now = MarkdownSpans::layers(text_);
        else {
            now.fences = was.fences;
            now.frontMatter = MarkdownSpans::frontMatter(text_);
        }
        for (const TextRange& r : was.fences)
            if (!now.fences.contains(r)) dirtyRange(r);
        for (const TextRange& r : now.fences)
            if (!was.fences.contains(r)) dirtyRange(r);
        if (was.frontMatter != now.frontMatter) {
            // Hidden front matter also hides the line feed after it: one line more.
            for (const auto& r : {was.frontMatter, now.frontMatter})
                if (r) dirtyRange({r->location, std::min(r->length + 1, newLength - r->location)});
        }
        layers_ = std::move(now);
    }

    // Concealment follows the selection: the lines of the old and of the new one.
    if (selection != selection_ || edited) {
        if (selection_) dirtyRange(moved(*selection_, from, oldEnd, newEnd));
        if (selection) dirtyRange(*selection);
        selection_ = selection;
    }
    if (dirty.isEmpty()) return out;

    std::sort(dirty.begin(), dirty.end());
    dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
    QList<bool> changed(lines_.size(), false);
    for (qsizetype i = 0; i < dirty.size();) {
        qsizetype j = i;
        while (j + 1 < dirty.size() && dirty.at(j + 1) - dirty.at(j) <= 2 * contextLines) ++j;
        restyle(dirty.at(i), dirty.at(j), changed);
        i = j + 1;
    }
    for (qsizetype i = 0; i < lines_.size(); ++i)
        if (changed.at(i)) out.append(i);
    return out;
}

void MarkdownSpanModel::restyle(qsizetype first, qsizetype last, QList<bool>& changed) {
    const qsizetype count = lines_.size();
    // The stretch [begin, end) of lines restyled and kept, and the context [begin, context) read.
    qsizetype begin = first;
    for (int seen = 0; begin > 0 && seen < contextLines;)
        if (!blank(--begin)) ++seen;
    while (!separable(begin)) --begin;
    qsizetype end = last + 1;
    for (;;) {
        for (int seen = 0; end < count && seen < contextLines; ++end)
            if (!blank(end)) ++seen;
        while (!separable(end)) ++end;
        qsizetype context = end;
        for (int seen = 0; context < count && seen < contextLines; ++context)
            if (!blank(context)) ++seen;

        const qsizetype from = lines_.at(begin).start;
        const qsizetype to = context < count ? lines_.at(context).start : text_.size();
        QList<TextRange> prose;
        const QList<MarkdownLineLook> looks = MarkdownSpans::styleLines(
            text_.mid(from, to - from), from, text_.size(), layers_, selection_, *parser_, fontSize_, &prose);
        // A reference found running over the stretch's end: take the stretch further and look again.
        if (end < count) {
            const qsizetype feed = lines_.at(end).start - 1;
            if (std::any_of(prose.cbegin(), prose.cend(),
                            [&](const TextRange& r) { return r.location <= feed && feed < r.end(); })) {
                ++end;
                continue;
            }
        }
        // The references run in text order, as the lines do: one cursor over them.
        qsizetype nextProse = 0;
        for (qsizetype line = begin; line < end; ++line) {
            Line& l = lines_[line];
            // The empty last line after a final line feed has no characters and the base shape.
            const MarkdownLineLook look = line - begin < looks.size()
                                              ? looks.at(line - begin)
                                              : MarkdownLineLook{{}, MarkdownSpans::baseParagraph(fontSize_)};
            const qsizetype feed = lineEnd(line) - 1;
            while (nextProse < prose.size() && prose.at(nextProse).end() <= feed) ++nextProse;
            l.proseOverEnd =
                line + 1 < count && nextProse < prose.size() && prose.at(nextProse).location <= feed;
            if (l.fresh || l.look != look) {
                l.look = look;
                changed[line] = true;
            }
            l.fresh = false;
        }
        return;
    }
}

std::optional<MarkdownSpanModel::Position> MarkdownSpanModel::find(qsizetype index) const {
    if (index < 0 || index >= text_.size() || lines_.isEmpty()) return std::nullopt;
    const qsizetype line = lineOf(index);
    const qsizetype at = index - lines_.at(line).start;
    const QList<MarkdownSpan>& runs = lines_.at(line).look.runs;
    for (qsizetype run = 0; run < runs.size(); ++run)
        if (at < runs.at(run).range.end()) return Position{line, run};
    return std::nullopt;
}

MarkdownStyle MarkdownSpanModel::styleAt(qsizetype index) const {
    const auto at = find(index);
    return at ? lines_.at(at->line).look.runs.at(at->run).style : MarkdownStyle{};
}

std::optional<TextRange> MarkdownSpanModel::extent(qsizetype index, QString MarkdownStyle::*field) const {
    const auto at = find(index);
    if (!at) return std::nullopt;
    const QString& value = lines_.at(at->line).look.runs.at(at->run).style.*field;
    if (value.isEmpty()) return std::nullopt;
    // Walks the runs on both sides, over line ends, while they carry the same value.
    Position first = *at, last = *at;
    const auto runOf = [&](const Position& p) -> const MarkdownSpan& {
        return lines_.at(p.line).look.runs.at(p.run);
    };
    for (;;) {
        Position p = first;
        if (p.run > 0)
            --p.run;
        else {
            do --p.line;
            while (p.line >= 0 && lines_.at(p.line).look.runs.isEmpty());
            if (p.line < 0) break;
            p.run = lines_.at(p.line).look.runs.size() - 1;
        }
        if (runOf(p).style.*field != value) break;
        first = p;
    }
    for (;;) {
        Position p = last;
        if (p.run + 1 < lines_.at(p.line).look.runs.size())
            ++p.run;
        else {
            do ++p.line;
            while (p.line < lines_.size() && lines_.at(p.line).look.runs.isEmpty());
            if (p.line >= lines_.size()) break;
            p.run = 0;
        }
        if (runOf(p).style.*field != value) break;
        last = p;
    }
    const qsizetype start = lines_.at(first.line).start + runOf(first).range.location;
    const qsizetype end = lines_.at(last.line).start + runOf(last).range.end();
    return TextRange{start, end - start};
}

std::optional<TextRange> MarkdownSpanModel::linkRangeAt(qsizetype index) const {
    return extent(index, &MarkdownStyle::link);
}

std::optional<TextRange> MarkdownSpanModel::suggestionRangeAt(qsizetype index) const {
    return extent(index, &MarkdownStyle::suggestion);
}

MarkdownSpans MarkdownSpanModel::spans() const {
    MarkdownSpans out;
    for (const Line& line : lines_) {
        for (const MarkdownSpan& run : line.look.runs) {
            const TextRange range{line.start + run.range.location, run.range.length};
            if (!out.spans.isEmpty() && out.spans.last().style == run.style)
                out.spans.last().range.length += range.length;
            else
                out.spans.append({range, run.style});
        }
        out.paragraphs.append(line.look.paragraph);
        out.lineStarts.append(line.start);
    }
    return out;
}

}  // namespace VaultKit
