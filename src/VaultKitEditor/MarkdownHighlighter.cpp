#include "VaultKitEditor/MarkdownHighlighter.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace VaultKit {

namespace {

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

QFont systemFont(double size, QFont::Weight weight) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPointSizeF(size);
    f.setWeight(weight);
    return f;
}

// The character look last applied to a block, kept beside its layout so an unchanged block is
// recognised without comparing Qt formats.
struct AppliedRun {
    int start;
    int length;
    MarkdownStyle style;
    bool operator==(const AppliedRun&) const = default;
};

struct AppliedLook : QTextBlockUserData {
    QList<AppliedRun> runs;
    quintptr palette = 0;
};

// The edits of one styling pass: paragraph shapes go into one edit block (joined to the reader's
// last edit or a step of its own), and the blocks restyled are marked for layout at the end.
class BlockPass {
public:
    BlockPass(QTextDocument& document, MarkdownHighlighter::Shapes shapes)
        : document_(document), cursor_(&document), shapes_(shapes) {}

    // Gives `block` the shape; true when it had another.
    bool reshape(const QTextBlock& block, const QTextBlockFormat& shape) {
        if (shapes_ == MarkdownHighlighter::Shapes::keep || block.blockFormat() == shape) return false;
        if (!editOpen_) {
            if (shapes_ == MarkdownHighlighter::Shapes::joinPreviousEdit)
                cursor_.joinPreviousEditBlock();
            else
                cursor_.beginEditBlock();
            editOpen_ = true;
        }
        cursor_.setPosition(block.position());
        cursor_.setBlockFormat(shape);
        return true;
    }
    void restyled(const QTextBlock& block) {
        const int position = block.position();
        if (!dirty_.isEmpty() && dirty_.last().second == position)
            dirty_.last().second = position + block.length();
        else
            dirty_.append({position, position + block.length()});
    }
    void finish() {
        if (editOpen_) cursor_.endEditBlock();
        for (const auto& [from, to] : dirty_) document_.markContentsDirty(from, to - from);
    }

private:
    QTextDocument& document_;
    QTextCursor cursor_;
    MarkdownHighlighter::Shapes shapes_;
    bool editOpen_ = false;
    QList<std::pair<int, int>> dirty_;  // contiguous position ranges whose layout must be redone
};

// The most blocks laid out in place before Qt is asked to lay them out after all: what it holds is
// laid out in full with the next change, and a long stretch of that would cost more than it spared.
constexpr int inPlaceSpan = 16;

// The lines of a laid-out block, as `relayoutInPlace` compares them.
struct LineGeometry {
    QPointF position;
    qreal width, ascent, descent, leading;
};
using BlockGeometry = QVarLengthArray<LineGeometry, 4>;

BlockGeometry geometryOf(const QTextBlock& block) {
    BlockGeometry lines;
    if (const QTextLayout* layout = block.layout())
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines.append({line.position(), line.width(), line.ascent(), line.descent(), line.leading()});
        }
    return lines;
}

// Lays `block` out again with its new formats at the widths and places its lines had (`was`, taken
// before the formats changed, which discards the lines), when that gives as many lines of the same
// heights, none wider than its width: then each line keeps its place and the block its height.
// False otherwise (the block must then be laid out by Qt).
bool relayoutInPlace(const QTextBlock& block, const BlockGeometry& was) {
    QTextLayout* layout = block.layout();
    if (!layout || was.isEmpty()) return false;
    const qsizetype count = was.size();
    bool same = true;
    layout->beginLayout();
    for (qsizetype i = 0;; ++i) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) {
            same = i == count;
            break;
        }
        if (i == count) {
            same = false;
            break;
        }
        line.setLeadingIncluded(true);
        line.setLineWidth(was[i].width);
        line.setPosition(was[i].position);
        if (line.ascent() != was[i].ascent || line.descent() != was[i].descent ||
            line.leading() != was[i].leading || line.naturalTextWidth() > was[i].width) {
            same = false;
            break;
        }
    }
    layout->endLayout();
    return same;
}

}  // namespace

void MarkdownHighlighter::LaidOutInPlace::settle(QTextDocument& document) {
    if (first < 0) return;
    const QTextBlock from = document.findBlockByNumber(first);
    const QTextBlock to = document.findBlockByNumber(last);
    first = last = -1;
    if (from.isValid() && to.isValid())
        document.markContentsDirty(from.position(), to.position() + to.length() - from.position());
}

MarkdownHighlighter::MarkdownHighlighter(ReferenceParser parser, double fontSize,
                                         std::optional<QString> bodyFamily, double pointScale)
    : parser_(std::move(parser)),
      fontSize_(fontSize),
      bodyFamily_(std::move(bodyFamily)),
      pointScale_(pointScale) {
    const double size = fontSize_ * pointScale_;
    baseFont_ = font(bodyFamily_, size, QFont::Normal).value_or(systemFont(size, QFont::Normal));
    monoFont_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    monoFont_.setPointSizeF(std::max(fontSize_ - 1, 9.0) * pointScale_);
    monoFont_.setWeight(QFont::Normal);
}

std::optional<QFont> MarkdownHighlighter::font(const std::optional<QString>& family, double size,
                                               QFont::Weight weight) {
    if (!family || family->isEmpty() || size <= 0) return std::nullopt;
    QFont f(*family);
    f.setPointSizeF(size);
    f.setWeight(weight);
    if (QFontInfo(f).family() != *family) return std::nullopt;
    return f;
}

QFont MarkdownHighlighter::roleFont(MarkdownFont role, double scale) const {
    const double size = fontSize_ * pointScale_;
    const auto weighted = [&](double at, QFont::Weight weight) {
        return font(bodyFamily_, at, weight).value_or(systemFont(at, weight));
    };
    switch (role) {
        case MarkdownFont::body: {
            QFont f = baseFont_;
            f.setPointSizeF(size * scale);
            return f;
        }
        case MarkdownFont::mono:
            return monoFont_;
        case MarkdownFont::bold:
            return weighted(size * scale, QFont::Bold);
        case MarkdownFont::semibold:
            return weighted(size * scale, QFont::DemiBold);
        case MarkdownFont::medium:
            return weighted(size * scale, QFont::Medium);
        case MarkdownFont::italic: {
            QFont f = baseFont_;
            f.setItalic(true);
            return f;
        }
        case MarkdownFont::concealed:
            // Hidden markup keeps its place in the text but takes almost no room.
            return systemFont(0.1, QFont::Normal);
    }
    return baseFont_;
}

QTextCharFormat MarkdownHighlighter::charFormat(const MarkdownStyle& style,
                                                const EditorPalette& palette) const {
    // Links and suggestions draw nothing of their own; the look depends on the other roles only.
    if (palette != formatsPalette_) {
        formats_.clear();
        formatsPalette_ = palette;
    }
    const quint64 key = quint64(style.font) | quint64(std::lround(style.scale * 100)) << 8 |
                        quint64(style.color) << 24 | quint64(style.fill) << 32 | quint64(style.strike) << 40 |
                        quint64(style.dottedUnderline) << 41 | quint64(style.superscript) << 42;
    if (const auto it = formats_.constFind(key); it != formats_.cend()) return *it;

    QTextCharFormat f;
    f.setFont(roleFont(style.font, style.scale), QTextCharFormat::FontPropertiesAll);
    switch (style.color) {
        case MarkdownColor::label:
            f.setForeground(withAlpha(palette.text, LabelOpacity::label));
            break;
        case MarkdownColor::secondary:
            f.setForeground(withAlpha(palette.text, LabelOpacity::secondary));
            break;
        case MarkdownColor::tertiary:
            f.setForeground(withAlpha(palette.text, LabelOpacity::tertiary));
            break;
        case MarkdownColor::accent:
            f.setForeground(palette.accent);
            break;
        case MarkdownColor::clear:
            f.setForeground(QColor(Qt::transparent));
            break;
    }
    switch (style.fill) {
        case MarkdownFill::none:
            break;
        case MarkdownFill::code:
            f.setBackground(withAlpha(palette.text, LabelOpacity::quaternaryFill));
            break;
        case MarkdownFill::verseTint:
            f.setBackground(withAlpha(palette.accent, palette.dark ? 0.10 : 0.07));
            break;
        case MarkdownFill::citeTint:
            f.setBackground(withAlpha(palette.text, palette.dark ? 0.07 : 0.045));
            break;
    }
    if (style.superscript) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (style.strike) f.setFontStrikeOut(true);
    if (style.dottedUnderline) {
        f.setUnderlineStyle(QTextCharFormat::DotLine);
        f.setUnderlineColor(palette.accent);
    }
    formats_.insert(key, f);
    return f;
}

QTextBlockFormat MarkdownHighlighter::blockFormat(const MarkdownParagraph& p) const {
    // Only what differs from Qt's defaults: the layout looks up a block's properties one by one, on
    // every edit, for every block after the edit.
    QTextBlockFormat f;
    f.setLineHeight(p.lineSpacing, QTextBlockFormat::LineDistanceHeight);
    if (p.paragraphSpacing != 0) f.setBottomMargin(p.paragraphSpacing);
    if (p.spacingBefore != 0) f.setTopMargin(p.spacingBefore);
    if (p.headIndent != 0) f.setLeftMargin(p.headIndent);
    if (p.firstLineIndent != p.headIndent) f.setTextIndent(p.firstLineIndent - p.headIndent);
    if (p.callout) f.setProperty(calloutProperty, true);
    return f;
}

QTextCharFormat MarkdownHighlighter::typingFormat(const EditorPalette& palette) const {
    return charFormat(MarkdownStyle{}, palette);
}

void MarkdownHighlighter::paintCallouts(QPainter& painter, const QTextDocument& document, const QRectF& area,
                                        const EditorPalette& palette) {
    const QAbstractTextDocumentLayout* layout = document.documentLayout();
    if (!layout) return;
    const QTextFrameFormat root = document.rootFrame()->frameFormat();
    const double left = root.leftMargin() + root.padding();
    // The text width, not the document's size, which would lay out the whole text first.
    const double width = document.textWidth() > 0 ? document.textWidth() : document.size().width();
    const double right = width - root.rightMargin() - root.padding();
    const QColor tint = withAlpha(palette.accent, palette.dark ? 0.12 : 0.08);
    // From the block before the first on screen (its band may reach down into the area) to the last.
    QTextBlock start =
        document.findBlock(std::max(0, layout->hitTest(QPointF(left, area.top()), Qt::FuzzyHit)));
    if (start.previous().isValid()) start = start.previous();
    for (QTextBlock block = start; block.isValid(); block = block.next()) {
        // The block's lines (its margins lie outside the rectangle).
        QRectF band = layout->blockBoundingRect(block);
        if (band.top() > area.bottom()) break;
        const QTextBlockFormat format = block.blockFormat();
        if (!format.boolProperty(calloutProperty) || band.bottom() < area.top()) continue;
        // Down to the next line of the same band: the spacing between lines lies outside both.
        if (const QTextBlock next = block.next();
            next.isValid() && next.blockFormat().boolProperty(calloutProperty))
            band.setBottom(std::max(band.bottom(), layout->blockBoundingRect(next).top()));
        band.setLeft(left);
        band.setRight(right);
        painter.fillRect(band, tint);
        painter.fillRect(QRectF(left, band.top(), 3, band.height()), palette.accent);
    }
}

QString MarkdownHighlighter::documentText(const QTextDocument& document) {
    QString text = document.toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

MarkdownHighlighter::Outcome MarkdownHighlighter::highlight(QTextDocument& document,
                                                            std::optional<TextRange> selection,
                                                            const EditorPalette& palette, Shapes shapes,
                                                            const std::atomic<bool>* stop) const {
    Outcome out;
    const auto stopped = [&] {
        out.stopped = stop && stop->load(std::memory_order_relaxed);
        return out.stopped;
    };
    out.spans = MarkdownSpans::build(documentText(document), selection, parser_, fontSize_);
    if (stopped()) return out;
    const MarkdownSpans& model = out.spans;
    const quintptr paletteKey =
        quintptr(qHash(palette.text.rgba()) ^ (qHash(palette.accent.rgba()) << 1) ^ quintptr(palette.dark));

    // A note has a handful of distinct shapes; each is made into a format once per pass.
    QList<std::pair<MarkdownParagraph, QTextBlockFormat>> shapeCache;
    const auto shapeFor = [&](const MarkdownParagraph& p) -> const QTextBlockFormat& {
        for (const auto& entry : shapeCache)
            if (entry.first == p) return entry.second;
        shapeCache.append({p, blockFormat(p)});
        return shapeCache.last().second;
    };

    BlockPass pass(document, shapes);
    qsizetype spanIndex = 0;
    qsizetype line = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next(), ++line) {
        if (line % 256 == 0 && stopped()) break;
        const int position = block.position();
        const int length = block.length() - 1;

        if (shapes != Shapes::keep) {
            const MarkdownParagraph& paragraph =
                line < model.paragraphs.size() ? model.paragraphs.at(line) : model.paragraphs.constLast();
            if (pass.reshape(block, shapeFor(paragraph))) ++out.reshapedBlocks;
        }

        while (spanIndex < model.spans.size() && model.spans.at(spanIndex).range.end() <= position)
            ++spanIndex;
        // The runs of this block, clipped to it, compared in place with what was applied last.
        const auto runAt = [&](qsizetype i) {
            const MarkdownSpan& span = model.spans.at(i);
            const qsizetype from = std::max<qsizetype>(span.range.location, position);
            const qsizetype to = std::min<qsizetype>(span.range.end(), position + length);
            return std::tuple<int, int, const MarkdownStyle&>(int(from - position), int(to - from),
                                                              span.style);
        };
        qsizetype endIndex = spanIndex;
        while (endIndex < model.spans.size() && model.spans.at(endIndex).range.location < position + length)
            ++endIndex;
        auto* applied = static_cast<AppliedLook*>(block.userData());
        if (applied && applied->palette == paletteKey && applied->runs.size() == endIndex - spanIndex) {
            bool same = true;
            for (qsizetype i = spanIndex; same && i < endIndex; ++i) {
                const auto [start, runLength, style] = runAt(i);
                const AppliedRun& run = applied->runs.at(i - spanIndex);
                same = run.start == start && run.length == runLength && run.style == style;
            }
            if (same) continue;
        }
        QList<AppliedRun> runs;
        runs.reserve(endIndex - spanIndex);
        for (qsizetype i = spanIndex; i < endIndex; ++i) {
            const auto [start, runLength, style] = runAt(i);
            runs.append({start, runLength, style});
        }

        QList<QTextLayout::FormatRange> ranges;
        ranges.reserve(runs.size());
        for (const AppliedRun& run : runs)
            ranges.append({run.start, run.length, charFormat(run.style, palette)});
        block.layout()->setFormats(ranges);
        if (!applied) {
            applied = new AppliedLook;
            block.setUserData(applied);
        }
        applied->runs = std::move(runs);
        applied->palette = paletteKey;
        ++out.restyledBlocks;
        pass.restyled(block);
    }
    pass.finish();
    return out;
}

MarkdownHighlighter::Restyled MarkdownHighlighter::restyle(QTextDocument& document, const QString& text,
                                                           MarkdownSpanModel& model,
                                                           std::optional<TextRange> selection,
                                                           const EditorPalette& palette, Shapes shapes,
                                                           LaidOutInPlace* inPlace) const {
    Restyled out;
    const QList<qsizetype> lines = model.update(text, selection, parser_, fontSize_);
    if (lines.isEmpty()) return out;

    // In place only for a caret move's few neighbouring lines, near what Qt already holds (any
    // change asked of Qt is laid out together with what it holds, over the whole stretch between).
    bool tryInPlace = false;
    if (inPlace) {
        const qsizetype first =
            inPlace->first < 0 ? lines.constFirst() : std::min<qsizetype>(inPlace->first, lines.constFirst());
        const qsizetype last =
            inPlace->first < 0 ? lines.constLast() : std::max<qsizetype>(inPlace->last, lines.constLast());
        tryInPlace = shapes == Shapes::keep && last - first < inPlaceSpan;
        if (!tryInPlace) inPlace->settle(document);
    }
    bool laidOutByQt = false;

    std::optional<BlockPass> pass(std::in_place, document, shapes);
    QTextBlock block = document.findBlockByNumber(int(lines.constFirst()));
    qsizetype at = lines.constFirst();
    for (const qsizetype line : lines) {
        if (line - at > 8) {
            // Lines far apart (around the old and the new caret) are laid out apart: one change
            // from the first to the last would lay out every paragraph between them.
            pass->finish();
            pass.emplace(document, shapes);
            block = document.findBlockByNumber(int(line));
        } else
            for (; at < line; ++at) block = block.next();
        at = line;
        if (!block.isValid()) break;
        const MarkdownLineLook& look = model.look(line);
        const int length = block.length() - 1;
        if (shapes != Shapes::keep && pass->reshape(block, blockFormat(look.paragraph))) ++out.reshapedBlocks;

        QList<QTextLayout::FormatRange> ranges;
        ranges.reserve(look.runs.size());
        for (const MarkdownSpan& run : look.runs) {
            const qsizetype to = std::min<qsizetype>(run.range.end(), length);
            if (run.range.location < to)
                ranges.append(
                    {int(run.range.location), int(to - run.range.location), charFormat(run.style, palette)});
        }
        const BlockGeometry was = tryInPlace ? geometryOf(block) : BlockGeometry();
        block.layout()->setFormats(ranges);
        // A block restyled here is no longer what the whole-document pass last applied.
        block.setUserData(nullptr);
        ++out.restyledBlocks;
        if (tryInPlace && relayoutInPlace(block, was)) {
            const int number = int(line);
            inPlace->first = inPlace->first < 0 ? number : std::min(inPlace->first, number);
            inPlace->last = std::max(inPlace->last, number);
            emit document.documentLayout()->update(document.documentLayout()->blockBoundingRect(block));
            continue;
        }
        laidOutByQt = true;
        pass->restyled(block);
    }
    pass->finish();
    // Qt laid out what it held together with this pass's own blocks.
    if (inPlace && laidOutByQt) *inPlace = {};
    return out;
}

}  // namespace VaultKit
