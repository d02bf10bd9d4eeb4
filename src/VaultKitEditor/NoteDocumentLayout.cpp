/*
 * Lays out and draws a text document as one column of paragraphs, breaking lines with QTextLayout
 * and keeping a height and two margins for each block. Tops are running sums of those heights and
 * are worked out on demand. A block without a real height counts at an estimate until it is drawn,
 * hit, measured or reached by a timed slice, while a document within eagerLength_ is laid out
 * whole when its size or geometry is asked for. Edits arrive in documentChanged, which renews the
 * touched entries, repaints and reports the size. Const methods fill these shared caches too, so
 * reading geometry can lay out text.
 */
#include "VaultKitEditor/NoteDocumentLayout.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace VaultKit {

namespace {

// Qt's layout works in 1/64 of a pixel, truncating each figure it takes in; so does this one, or the
// lines of a note would drift from where Qt's layout puts them.
qint64 fixed(qreal value) { return qint64(int(value * 64)); }
qreal real(qint64 value) { return qreal(value) / 64; }

// The resolution Qt's layout scales margins and line distances against: the primary screen's.
int defaultDpi() {
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi)) return 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return int(std::lround(screen->logicalDotsPerInchY()));
    return 100;
}

// A change of this many blocks or fewer (a key, a paste of a few lines) is laid out as it is made.
constexpr int laidOutAtOnce = 16;
// Lets documentChanged tell a change of the default text option, which needs new lines, from a
// mere change of the page's height.
bool sameOptions(const QTextOption& a, const QTextOption& b) {
    return a.alignment() == b.alignment() && a.wrapMode() == b.wrapMode() && a.flags() == b.flags() &&
           a.textDirection() == b.textDirection() && a.tabStopDistance() == b.tabStopDistance() &&
           a.tabs() == b.tabs() && a.useDesignMetrics() == b.useDesignMetrics();
}

// Blocks laid out above one asked for before the rest is: more than a screen's lines.
constexpr int screenOfBlocks = 64;

// Without a text width the lines are as long as their text.
constexpr qint64 unbounded = qint64(1) << 36;

}  // namespace

// eagerLength is counted in characters and compared with the document's characterCount, which
// includes the paragraph separators.
NoteDocumentLayout::NoteDocumentLayout(QTextDocument* document, qsizetype eagerLength)
    : QAbstractTextDocumentLayout(document), eagerLength_(eagerLength) {}

NoteDocumentLayout::~NoteDocumentLayout() = default;

void NoteDocumentLayout::setCursorWidth(int width) { cursorWidth_ = width; }

// The flag stands while the format is set, so a documentChanged call made from inside
// setFrameFormat can take its short path and move the text without breaking lines again.
void NoteDocumentLayout::setRootFrameFormat(const QTextFrameFormat& format) {
    settingFrame_ = true;
    document()->rootFrame()->setFrameFormat(format);
    settingFrame_ = false;
}

// Factor for indents and line heights given in pixels: a device of 192 dpi against a default of 96
// gives 2. Without a paint device nothing is scaled.
double NoteDocumentLayout::deviceScale() const {
    const QPaintDevice* device = paintDevice();
    if (!device) return 1;
    const int dpi = defaultDpi();
    return device->logicalDpiY() != dpi ? qreal(device->logicalDpiY()) / qreal(dpi) : 1;
}

bool NoteDocumentLayout::eager() const { return document()->characterCount() <= eagerLength_; }

// Takes the root frame's edges and the text width from the document: a page 692 wide with side
// margins of 16 and no border or padding leaves 660. A negative page width means no wrapping. The
// new figures are compared before frame_ is overwritten, because a new top edge or margin scale
// makes the stored tops wrong; a new bottom edge moves no block.
void NoteDocumentLayout::readFrame() const {
    const QTextFrameFormat format = document()->rootFrame()->frameFormat();
    const qint64 edge = fixed(format.border()) + fixed(format.padding());
    Frame frame;
    frame.left = fixed(format.leftMargin()) + edge;
    frame.right = fixed(format.rightMargin()) + edge;
    frame.top = fixed(format.topMargin()) + edge;
    frame.bottom = fixed(format.bottomMargin()) + edge;
    const qreal pageWidth = document()->pageSize().width();
    frame.wraps = pageWidth >= 0;
    frame.width = frame.wraps ? fixed(pageWidth) - frame.left - frame.right : unbounded;
    if (const QPaintDevice* device = paintDevice())
        frame.marginScale = qreal(device->logicalDpiY()) / qreal(defaultDpi());
    if (frame.top != frame_.top || frame.marginScale != frame_.marginScale) forget(0);
    frame_ = frame;
}

// Breaks one block into lines and fills its entry. Lines are placed relative to the block's own
// top and the frame's left edge, so moving the block later takes just a new layout position, which
// `place` sets. The margins are stored unscaled; `gap` scales them.
void NoteDocumentLayout::layOut(const QTextBlock& block, Block& entry) const {
    const QTextBlockFormat format = block.blockFormat();
    QTextLayout* layout = block.layout();
    const Qt::LayoutDirection direction = block.textDirection();
    const QTextOption defaults = document()->defaultTextOption();
    QTextOption option = defaults;
    option.setTextDirection(direction);
    option.setTabs(format.tabPositions());
    Qt::Alignment alignment = defaults.alignment();
    if (format.hasProperty(QTextFormat::BlockAlignment)) alignment = format.alignment();
    option.setAlignment(QStyle::visualAlignment(direction, alignment));
    // With manual wrapping a line ends just where the text itself has a line break.
    if (format.nonBreakableLines() || !frame_.wraps) option.setWrapMode(QTextOption::ManualWrap);
    layout->setTextOption(option);
    // Read once before the loop: the option is switched further down and left at WordWrap, and
    // later lines of the block still have to know that they may break anywhere.
    const bool wrapsAnywhere = option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;

    const double scale = deviceScale();
    qint64 extra = 0;
    if (defaults.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        extra = fixed(QFontMetricsF(block.charFormat().font()).horizontalAdvance(QChar(0x21B5)));
    const double indentSteps = format.indent();
    // Indent 2 with an indent width of 40 at scale 1 gives 80 pixels, taken from the left, or from
    // the right in a right-to-left paragraph. The room for the separator mark goes to the opposite
    // side.
    const qint64 indent = indentSteps == 0 ? 0 : fixed(indentSteps * scale * document()->indentWidth());
    const bool rightToLeft = direction == Qt::RightToLeft;
    const qint64 totalLeft = fixed(format.leftMargin()) + (rightToLeft ? extra : indent);
    const qint64 totalRight = fixed(format.rightMargin()) + (rightToLeft ? indent : extra);
    const qint64 l = frame_.left + totalLeft;
    const qint64 r = frame_.left + frame_.width - totalRight;
    const int heightType = format.lineHeightType();

    qint64 y = 0, bottom = 0;
    bool firstLine = true;
    layout->beginLayout();
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) break;
        line.setLeadingIncluded(true);
        qint64 left = l, right = r, textIndent = 0;
        if (firstLine) {
            textIndent = fixed(format.textIndent());
            if (rightToLeft)
                right -= textIndent;
            else
                left += textIndent;
            firstLine = false;
        }
        line.setLineWidth(real(right - left));
        if (fixed(line.naturalTextWidth()) > right - left) {
            // A word longer than the line: broken anywhere, as Qt's layout does.
            line.setLineWidth(real(right - left));
            if (fixed(line.naturalTextWidth()) > right - left) {
                if (wrapsAnywhere) {
                    option.setWrapMode(QTextOption::WrapAnywhere);
                    layout->setTextOption(option);
                }
                line.setLineWidth(std::max(line.naturalTextWidth(), real(right - left)));
                if (wrapsAnywhere) {
                    option.setWrapMode(QTextOption::WordWrap);
                    layout->setTextOption(option);
                }
            }
        }
        const qreal raw = std::ceil(line.ascent() + line.descent() + line.leading());
        const qint64 lineHeight = fixed(format.lineHeight(raw, scale));
        const qint64 lineBottom = fixed(format.lineHeight(line.height(), scale));
        qint64 adjustment = 0;
        if (heightType == QTextBlockFormat::FixedHeight)
            adjustment = fixed(line.ascent() + std::max(line.leading(), qreal(0))) - lineHeight * 4 / 5;
        else if (heightType == QTextBlockFormat::MinimumHeight)
            adjustment = fixed(line.height()) - lineHeight;
        line.setPosition(QPointF(real(left - frame_.left), real(y - adjustment)));
        bottom = y + lineBottom;
        y += lineHeight;
    }
    layout->endLayout();
    // The larger of the two, so that a last line reaching below its advance still fits in the
    // block. A height of 0 or more is also what marks the block as laid out.
    entry.height = std::max(y, bottom);
    entry.topMargin = format.topMargin();
    entry.bottomMargin = format.bottomMargin();
}

// Lays out one block and keeps the sums right: unknown_ and knownCount_ together make up the
// number of blocks, and knownHeights_ is the sum behind the average in heightOf. An old height has
// to be taken out before layOut overwrites it. Tops from this block down are forgotten when its
// figures changed; those above stand, even if they rest on an earlier average.
void NoteDocumentLayout::layOutNumber(int number, const QTextBlock& block) const {
    Block& entry = blocks_[size_t(number)];
    const bool wasKnown = entry.height >= 0;
    const qint64 before = entry.height;
    const double topBefore = entry.topMargin, bottomBefore = entry.bottomMargin;
    if (wasKnown) {
        knownHeights_ -= entry.height;
        --knownCount_;
    } else
        --unknown_;
    layOut(block, entry);
    knownHeights_ += entry.height;
    ++knownCount_;
    // Its own top too: its top margin joins the gap above it.
    if (!wasKnown || before != entry.height || topBefore != entry.topMargin ||
        bottomBefore != entry.bottomMargin)
        forget(number);
}

// Blocks before firstUnknown_ all have real heights, so the walk starts there and ends as soon as
// none is missing. Blocks further down may already be known, because `place` lays them out in any
// order.
void NoteDocumentLayout::ensureAll() const {
    if (unknown_ == 0) return;
    int number = firstUnknown_;
    for (QTextBlock block = document()->findBlockByNumber(number); block.isValid() && unknown_ > 0;
         block = block.next(), ++number)
        if (blocks_[size_t(number)].height < 0) layOutNumber(number, block);
    firstUnknown_ = int(blocks_.size());
}

// Lays out blocks until the time is spent and returns true once none is left. A budget of 4 is
// 4,000,000 ns. The clock is read after a block is done, so a call makes progress even with a
// budget of 0, and one very long paragraph can overrun it.
bool NoteDocumentLayout::layOutSome(double milliseconds) {
    QElapsedTimer clock;
    clock.start();
    const qint64 budget = qint64(milliseconds * 1e6);
    int number = firstUnknown_;
    for (QTextBlock block = document()->findBlockByNumber(number); block.isValid() && unknown_ > 0;
         block = block.next(), ++number) {
        if (blocks_[size_t(number)].height >= 0) continue;
        layOutNumber(number, block);
        if (clock.nsecsElapsed() > budget) {
            // Leaving the loop skips its own increment, so the next slice is made to start after
            // the block just finished.
            ++number;
            break;
        }
    }
    firstUnknown_ = unknown_ == 0 ? int(blocks_.size()) : number;
    reportSize();
    return unknown_ == 0;
}

// The best height at hand: the real one, then the one held before a change of width, then the
// average of the known blocks, then one line of the default font. Three known blocks summing to
// 3840 give an estimate of 1280, which is 20 pixels.
qint64 NoteDocumentLayout::heightOf(int number) const {
    const Block& entry = blocks_[size_t(number)];
    if (entry.height >= 0) return entry.height;
    if (entry.before >= 0) return entry.before;
    if (knownCount_ > 0) return knownHeights_ / knownCount_;
    if (fallbackHeight_ < 0)
        fallbackHeight_ = fixed(std::ceil(QFontMetricsF(document()->defaultFont(), paintDevice()).height()));
    return fallbackHeight_;
}

// Adjoining margins collapse into the larger one: 12 below and 8 above give 12, or 18 at a margin
// scale of 1.5. A negative result is left unscaled.
qint64 NoteDocumentLayout::gap(int above, int below) const {
    double margin = std::max(blocks_[size_t(below)].topMargin, blocks_[size_t(above)].bottomMargin);
    if (margin > 0) margin *= frame_.marginScale;
    return fixed(margin);
}

// Extends the running sums as far as `number`, starting from the last valid top. With a frame top
// of 16, a first block 20 high and a gap of 12, the second block starts at 48. The first block
// sits right at the frame's top, so its own top margin adds nothing.
void NoteDocumentLayout::ensureTops(int number) const {
    const int count = int(blocks_.size());
    if (tops_.size() != blocks_.size()) tops_.resize(blocks_.size());
    number = std::min(number, count - 1);
    if (number < 0 || number < topsValid_) return;
    if (topsValid_ == 0) {
        tops_[0] = frame_.top;
        topsValid_ = 1;
    }
    for (int i = topsValid_; i <= number; ++i)
        tops_[size_t(i)] = tops_[size_t(i - 1)] + heightOf(i - 1) + gap(i - 1, i);
    topsValid_ = std::max(topsValid_, number + 1);
}

qint64 NoteDocumentLayout::topOf(int number) const {
    ensureTops(number);
    return tops_[size_t(number)];
}

// Ends with the last block's height and the frame's bottom edge; the last block's bottom margin is
// not added. Blocks not yet laid out count at their estimates.
qint64 NoteDocumentLayout::totalHeight() const {
    const int count = int(blocks_.size());
    if (count == 0) return frame_.top + frame_.bottom;
    return topOf(count - 1) + heightOf(count - 1) + frame_.bottom;
}

double NoteDocumentLayout::blockTop(int blockNumber) const {
    if (blockNumber < 0 || blockNumber >= int(blocks_.size())) return 0;
    return real(topOf(blockNumber));
}

bool NoteDocumentLayout::isLaidOut(int blockNumber) const {
    return blockNumber >= 0 && blockNumber < int(blocks_.size()) && blocks_[size_t(blockNumber)].height >= 0;
}

// Finds the last block whose top is at or above `y`, so a gap belongs to the block above it. With
// tops 16, 48 and 80, a `y` of 50 gives block 1, 5 gives block 0 and 500 gives block 2. All tops
// are brought up to date first because the search covers the whole list.
int NoteDocumentLayout::blockAt(double y) const {
    const int count = int(blocks_.size());
    if (count == 0) return 0;
    ensureTops(count - 1);
    const qint64 at = fixed(y);
    const auto after = std::upper_bound(tops_.begin(), tops_.end(), at);
    return std::max(0, int(after - tops_.begin()) - 1);
}

// Makes sure a block has lines and gives its layout the current top. A stored layout position goes
// stale when anything above changes height, so drawing, hit testing and measuring call this before
// they read it.
void NoteDocumentLayout::place(const QTextBlock& block) const {
    const int number = block.blockNumber();
    if (number < 0 || number >= int(blocks_.size())) return;
    if (blocks_[size_t(number)].height < 0) {
        // With the blocks a screen above it, so that what is shown with it (a caret brought into
        // view) stands where it will be drawn.
        QTextBlock above = block;
        // Covers at most 64 blocks, the one asked for included. The position has to be set after
        // this loop, since new heights above move the block.
        for (int i = number; i >= 0 && number - i < screenOfBlocks; --i, above = above.previous())
            if (blocks_[size_t(i)].height < 0) layOutNumber(i, above);
        reportSizeLater();
    }
    block.layout()->setPosition(QPointF(real(frame_.left), real(topOf(number))));
}

// Exact for a document within eagerLength_, which is laid out whole here; for a longer one it may
// rest on estimates.
QSizeF NoteDocumentLayout::documentSize() const {
    if (eager()) ensureAll();
    return sizeNow();
}

// The size as known at this moment, without laying anything out. When lines don't wrap, the width
// comes from the widest line found by walking all blocks; a block without lines yet adds nothing
// to it.
QSizeF NoteDocumentLayout::sizeNow() const {
    qint64 widest = frame_.width;
    if (!frame_.wraps) {
        widest = 0;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            if (const QTextLayout* layout = block.layout())
                for (int i = 0; i < layout->lineCount(); ++i)
                    widest =
                        std::max(widest, fixed(layout->lineAt(i).x() + layout->lineAt(i).naturalTextWidth()));
    }
    return QSizeF(real(widest + frame_.left + frame_.right), real(totalHeight()));
}

QRectF NoteDocumentLayout::frameBoundingRect(QTextFrame* frame) const {
    if (frame != document()->rootFrame()) return {};
    return QRectF(QPointF(0, 0), documentSize());
}

QRectF NoteDocumentLayout::blockBoundingRect(const QTextBlock& block) const {
    if (!block.isValid() || block.document() != document()) return {};
    if (eager()) ensureAll();
    place(block);
    const QTextLayout* layout = block.layout();
    QRectF rect = layout->boundingRect();
    rect.moveTopLeft(layout->position());
    return rect;
}

int NoteDocumentLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const {
    if (eager()) ensureAll();
    if (blocks_.empty()) return 0;
    const QTextBlock block = document()->findBlockByNumber(blockAt(point.y()));
    if (!block.isValid()) return 0;
    place(block);
    const QTextLayout* layout = block.layout();
    const QRectF area = layout->boundingRect().translated(layout->position());
    // Rounded as the layout rounds, so that the point and the line edges are compared on the same
    // 1/64 grid.
    const QPointF at(real(fixed(point.x())), real(fixed(point.y())));
    enum Hit { before, after, inside, exact } hit = before;
    int position = block.position();
    bool within = false;
    if (at.y() < area.top()) {
        hit = before;
    } else if (at.y() > area.bottom()) {
        // Below the block's lines: the start of the next block, as between blocks in Qt's layout.
        position += block.length();
        hit = after;
    } else {
        within = true;
        hit = inside;
        const QPointF local = at - layout->position();
        int offset = 0;
        // Lines wholly above the point push the offset to their end, so a point between two lines
        // lands where the upper one ends. With lines covering 0 to 9 and 10 to 19, that is 10.
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QRectF lineArea = line.naturalTextRect();
            if (lineArea.top() > local.y()) {
                offset = std::min(offset, line.textStart());
            } else if (lineArea.bottom() <= local.y()) {
                offset = std::max(offset, line.textStart() + line.textLength());
            } else {
                // A point beside the text still gets the nearest cursor position, but it does not
                // count as exact, and an exact test then returns -1.
                if (lineArea.left() <= local.x() && lineArea.right() >= local.x()) hit = exact;
                offset =
                    line.xToCursor(local.x(), accuracy == Qt::ExactHit ? QTextLine::CursorOnCharacter
                                                                       : QTextLine::CursorBetweenCharacters);
                break;
            }
        }
        position += offset;
    }
    if (accuracy == Qt::ExactHit && hit != exact) return -1;
    int last = document()->rootFrame()->lastPosition();
    // Offsets inside the block count the input method's uncommitted text, which the document
    // doesn't hold, so the upper limit grows by its length.
    if (within && !layout->preeditAreaText().isEmpty()) last += int(layout->preeditAreaText().size());
    return std::clamp(position, 0, last);
}

void NoteDocumentLayout::draw(QPainter* painter, const PaintContext& context) {
    if (blocks_.empty()) return;
    if (eager()) ensureAll();
    const QRectF& clip = context.clip;
    const QSizeF size = documentSize();
    // Nothing is drawn beyond the root frame's sides.
    const QRectF frameArea =
        QRectF(QPointF(0, 0), size).adjusted(real(frame_.left), 0, -real(frame_.right), 0);
    const QRectF drawnArea = clip.isValid() ? (clip & frameArea) : frameArea;
    QTextBlock block = document()->findBlockByNumber(clip.isValid() ? blockAt(clip.top()) : 0);
    for (; block.isValid(); block = block.next()) {
        // Placing comes before the rectangle is read: it may lay the block out and move it.
        place(block);
        const QTextLayout* layout = block.layout();
        QRectF area = layout->boundingRect();
        area.translate(layout->position());
        if (clip.isValid() && area.top() > clip.bottom()) break;
        // The starting block was chosen from tops that may have been estimates, so once placed it
        // can end above the clip; the blocks after it are still tried.
        if (clip.isValid() && area.bottom() < clip.y()) continue;

        const QTextBlockFormat format = block.blockFormat();
        if (const QBrush background = format.background(); background != Qt::NoBrush) {
            painter->save();
            // A patterned background then starts at the block's own corner, wherever the painter's
            // origin is.
            painter->setBrushOrigin(area.topLeft());
            painter->fillRect(area, background);
            painter->restore();
        }
        const int start = block.position(), length = block.length();
        QList<QTextLayout::FormatRange> selections;
        for (const Selection& range : context.selections) {
            const int from = range.cursor.selectionStart() - start;
            const int to = range.cursor.selectionEnd() - start;
            // Positions are made relative to the block: a selection from 90 to 105 in a block
            // starting at 100 gives from -10 and to 5, a range of length 15 that begins before the
            // block.
            if (from < length && to > 0 && to > from) {
                selections.append({from, to - from, range.format});
            } else if (!range.cursor.hasSelection() &&
                       range.format.hasProperty(QTextFormat::FullWidthSelection) &&
                       block.contains(range.cursor.position())) {
                // A full-width format on a bare cursor marks the whole line the cursor stands in.
                const QTextLine line = layout->lineForTextPosition(range.cursor.position() - start);
                QTextLayout::FormatRange whole{line.textStart(), line.textLength(), range.format};
                if (whole.start + whole.length == length - 1) ++whole.length;  // with the line break
                selections.append(whole);
            }
        }
        const QPen pen = painter->pen();
        painter->setPen(context.palette.color(QPalette::Text));
        layout->draw(painter, QPointF(), selections, drawnArea);
        const int caret = context.cursorPosition;
        // A value below -1 encodes a caret inside uncommitted input text: -2 is its start and -5
        // is three characters in. It is drawn in the block that holds such text; -1 draws no
        // caret.
        if ((caret >= start && caret < start + length) ||
            (caret < -1 && !layout->preeditAreaText().isEmpty()))
            layout->drawCursor(painter, QPointF(),
                               caret < -1 ? layout->preeditAreaPosition() - (caret + 2) : caret - start,
                               cursorWidth_);
        painter->setPen(pen);
    }
}

// Brings the block entries in step with the document after a change. The old frame is copied first
// because readFrame overwrites it, and the comparison decides how much must be laid out again. The
// cases run from cheapest to dearest: the text moved as a whole, the page's height alone changed,
// some blocks changed, everything changed.
void NoteDocumentLayout::documentChanged(int from, int removed, int added) {
    const QTextDocument& doc = *document();
    const Frame oldFrame = frame_;
    readFrame();
    const int count = doc.blockCount();
    const int old = int(blocks_.size());
    QTextBlock first = doc.findBlock(from);
    if (!first.isValid()) first = doc.lastBlock();
    QTextBlock last = doc.findBlock(from + added);
    if (!last.isValid()) last = doc.lastBlock();
    const int firstNumber = first.blockNumber();
    const int changed = last.blockNumber() - firstNumber + 1;
    // How many old blocks the changed ones stand for. Return in the middle of a paragraph of a
    // 10-block note gives count 11 and changed 2, so replaced is 2 - 1 = 1.
    const int replaced = changed - (count - old);
    const bool frameChanged =
        oldFrame.left != frame_.left || oldFrame.width != frame_.width || oldFrame.wraps != frame_.wraps;
    const bool whole = from == 0 && added == doc.characterCount();
    if (settingFrame_ && count == old && !frameChanged) {
        // The text moved down or up as a whole (`readFrame` forgot the tops): nothing to lay out.
        emit update(QRectF(0, 0, real(unbounded), real(unbounded)));
        reportSize(sizeNow());
        if (unknown_ > 0 && eager()) reportSizeLater();
        return;
    }
    // A new font or text option also arrives as a change of the whole document, so both are
    // compared with those remembered from the last full change before the old lines are kept.
    if (whole && removed == 0 && count == old && !frameChanged && doc.defaultFont() == font_ &&
        sameOptions(doc.defaultTextOption(), option_)) {
        // Only the page's height changed (the view was resized): the text stays as it is.
        if (oldFrame.top != frame_.top || oldFrame.bottom != frame_.bottom) reportSize();
        return;
    }
    // The fallback height was measured with the old default font, so it is cleared along with it.
    if (whole) {
        font_ = doc.defaultFont();
        option_ = doc.defaultTextOption();
        fallbackHeight_ = -1;
    }

    // Takes an old entry out of the sums, the reverse of what layOutNumber adds. It has to run for
    // an entry before that entry is erased or blanked, or the average and the unknown count go
    // wrong.
    const auto drop = [this](const Block& entry) {
        if (entry.height < 0) {
            --unknown_;
        } else {
            knownHeights_ -= entry.height;
            --knownCount_;
        }
    };
    bool sameHeights = false;
    if (frameChanged || replaced < 0 || replaced > old || firstNumber < 0) {
        // The whole text anew, or at another width: every block is laid out again. At another width
        // a block counts at its old height meanwhile: at an average one, a note of a few long lines
        // seemed a few lines high, lost the scroll bar, became wider, and was laid out again, and
        // again once the bar came back.
        if (frameChanged && count == old && replaced == changed) {
            // The margins stay in the entries as well, so the estimated tops keep their old gaps.
            for (Block& entry : blocks_) {
                if (entry.height >= 0) entry.before = entry.height;
                entry.height = -1;
            }
        } else {
            blocks_.assign(size_t(count), Block{});
        }
        unknown_ = count;
        knownHeights_ = 0;
        knownCount_ = 0;
        firstUnknown_ = 0;
        forget(0);
    } else {
        // The tops below the change are kept and moved by as much as the change moved them, when
        // they were known and no block is left at an estimate (typing into a note laid out whole).
        if (tops_.size() != size_t(old)) tops_.resize(size_t(old));
        const int validBefore = topsValid_;
        const int after = firstNumber + replaced;  // the first block after the change, as it was
        // Decided before the lists are edited, while unknown_, topsValid_ and the index `after`
        // still describe the old blocks.
        const bool keepTops = unknown_ == 0 && after < old && validBefore > after;
        const qint64 oldNextTop = keepTops ? tops_[size_t(after)] : 0;
        std::vector<Block> before(blocks_.begin() + firstNumber, blocks_.begin() + after);
        for (const Block& entry : before) drop(entry);
        const auto at = blocks_.begin() + firstNumber;
        const auto topsAt = tops_.begin() + firstNumber;
        // Both lists grow or shrink at the same place, so an entry below the change keeps
        // belonging to its own block.
        if (replaced > changed) {
            blocks_.erase(at, at + (replaced - changed));
            tops_.erase(topsAt, topsAt + (replaced - changed));
        } else if (changed > replaced) {
            blocks_.insert(at, size_t(changed - replaced), Block{});
            tops_.insert(topsAt, size_t(changed - replaced), 0);
        }
        for (int i = 0; i < changed; ++i) blocks_[size_t(firstNumber + i)] = Block{};
        unknown_ += changed;
        firstUnknown_ = std::min(firstUnknown_, firstNumber);
        forget(firstNumber);
        // A larger change leaves its blocks unknown, to be laid out when they are asked for or by
        // the slices.
        if (changed <= laidOutAtOnce) {
            QTextBlock block = first;
            for (int i = 0; i < changed && block.isValid(); ++i, block = block.next())
                layOutNumber(firstNumber + i, block);
            sameHeights = changed == replaced;
            for (int i = 0; sameHeights && i < changed; ++i) {
                const Block& was = before[size_t(i)];
                const Block& now = blocks_[size_t(firstNumber + i)];
                sameHeights = was.height == now.height && was.topMargin == now.topMargin &&
                              was.bottomMargin == now.bottomMargin;
            }
        }
        forget(firstNumber);
        const int next = firstNumber + changed;  // the first block after the change, as it is
        // If the next block stood at 480 and now stands at 512, all known tops below it move by 32
        // without summing heights again. ensureTops has already set `next` itself, so the loop
        // begins one further on. The valid count follows the number of blocks: 10 valid tops with
        // one block split in two become 11.
        if (keepTops && unknown_ == 0) {
            ensureTops(next);
            const qint64 shift = tops_[size_t(next)] - oldNextTop;
            const int valid = validBefore + (changed - replaced);
            if (shift != 0)
                for (int i = next + 1; i < valid; ++i) tops_[size_t(i)] += shift;
            topsValid_ = valid;
        }
    }
    if (tops_.size() != blocks_.size()) tops_.resize(blocks_.size());

    // Repainting starts one block above the change, as the gap under that block depends on the
    // changed block's margin.
    const double top = blocks_.empty() ? 0 : blockTop(std::max(0, firstNumber - 1));
    // With equal heights and margins nothing below moved, so the repaint ends where the next block
    // begins.
    if (sameHeights) {
        const int end = firstNumber + changed;
        const double bottom = end < int(blocks_.size()) ? blockTop(end) : real(totalHeight());
        emit update(QRectF(0, top, real(unbounded), bottom - top));
        return;
    }
    emit update(QRectF(0, top, real(unbounded), real(unbounded)));
    if (unknown_ <= laidOutAtOnce || !eager()) {
        reportSize();
    } else {
        // A short note changed throughout (a new text, font or width) is laid out whole when it is
        // next asked for; the scroll bars meanwhile follow the estimate at once.
        reportSize(sizeNow());
        reportSizeLater();
    }
}

void NoteDocumentLayout::reportSize() const { reportSize(documentSize()); }

// The size is stored before the signal goes out, so a handler that leads back here with the same
// size ends the recursion.
void NoteDocumentLayout::reportSize(QSizeF size) const {
    if (size == reportedSize_) return;
    reportedSize_ = size;
    emit const_cast<NoteDocumentLayout*>(this)->documentSizeChanged(size);
}

// Reports from the event loop instead of in the middle of drawing or measuring. Requests made
// before it runs merge into one, and the flag is cleared before reporting so that a request made
// during the report is queued afresh.
void NoteDocumentLayout::reportSizeLater() const {
    if (sizeReportPending_) return;
    sizeReportPending_ = true;
    QMetaObject::invokeMethod(
        const_cast<NoteDocumentLayout*>(this),
        [this] {
            sizeReportPending_ = false;
            reportSize();
        },
        Qt::QueuedConnection);
}

}  // namespace VaultKit
