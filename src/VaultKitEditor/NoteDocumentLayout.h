#pragma once
#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QTextOption>

#include <vector>

class QTextDocument;
class QTextFrameFormat;

namespace VaultKit {

// Lays a note's document out one block at a time. Qt's own document layout places every paragraph
// after an edit again, so a key typed near the top of a long note cost as much as the rest of the
// note. Here each block keeps its own height, and a block's place is the sum of the heights above
// it, added up again from the edit down (plain additions, no layout): an edit lays out only the
// blocks it changed.
//
// A note within `eagerLength` characters is laid out whole whenever a figure of it is asked for, as
// Qt's layout does. In a longer one a block not laid out yet counts at an estimated height until it
// is drawn, asked for, or reached by `layOutSome`, which the view calls between frames.
//
// It lays out and draws what a note's document holds: block margins (collapsing between blocks),
// left margin, indent and first-line indent, line distance, alignment, the root frame's margins,
// block backgrounds, selections and the caret, with Qt's own arithmetic, so that a note looks the
// same as under Qt's layout. A note's document has no tables, lists, floats or inline objects.
class NoteDocumentLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
    Q_PROPERTY(int cursorWidth READ cursorWidth WRITE setCursorWidth)

public:
    explicit NoteDocumentLayout(QTextDocument* document, qsizetype eagerLength);
    ~NoteDocumentLayout() override;

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    int cursorWidth() const { return cursorWidth_; }
    void setCursorWidth(int width);

    // Notes up to this many characters are laid out whole when a figure is asked for; 0: a text of
    // any length is laid out only where it is drawn or reached by `layOutSome`.
    qsizetype eagerLength() const { return eagerLength_; }
    void setEagerLength(qsizetype length) { eagerLength_ = length; }
    // Sets the root frame's format. Qt reports that as a change of the whole text; a change of the
    // top and bottom margins alone moves the blocks down or up and lays none out again.
    void setRootFrameFormat(const QTextFrameFormat& format);

    // Whether every block is laid out.
    bool isComplete() const { return unknown_ == 0; }
    // Lays out blocks not laid out yet, from the top, for about `milliseconds`; true when none is
    // left. The document size is reported at once.
    bool layOutSome(double milliseconds);
    // The top of the block's first line (its layout's place), estimated above blocks not laid out
    // yet; nothing is laid out for it.
    double blockTop(int blockNumber) const;
    bool isLaidOut(int blockNumber) const;
    // The last block whose top is at or above `y` (the first when none is).
    int blockAt(double y) const;

protected:
    void documentChanged(int from, int removed, int added) override;

private:
    struct Block {
        qint64 height = -1;  // of its lines, in 1/64 units; -1: not laid out yet
        qint64 before = -1;  // its height at the width it was last laid out at, until laid out again
        double topMargin = 0;
        double bottomMargin = 0;
    };
    struct Frame {
        qint64 left = 0, right = 0, top = 0, bottom = 0;  // 1/64 units, borders and padding in
        qint64 width = 0;                                 // of the text between the margins
        bool wraps = true;
        double marginScale = 1;  // of block margins: the device's resolution against Qt's default
    };
    void readFrame() const;
    double deviceScale() const;
    // Lays out one block at the text width; its height and margins go into `entry`.
    void layOut(const QTextBlock& block, Block& entry) const;
    void layOutNumber(int number, const QTextBlock& block) const;
    bool eager() const;
    void ensureAll() const;
    // Makes the tops known up to `number` (inclusive).
    void ensureTops(int number) const;
    qint64 topOf(int number) const;
    qint64 gap(int above, int below) const;
    qint64 heightOf(int number) const;
    qint64 totalHeight() const;
    // The block laid out if it was not, and its layout put at its place.
    void place(const QTextBlock& block) const;
    void forget(int from) const { topsValid_ = std::min(topsValid_, from); }
    // A size change is reported once, on the next turn of the event loop.
    void reportSizeLater() const;
    void reportSize() const;
    void reportSize(QSizeF size) const;
    // The size with the blocks laid out so far, the others at their estimate.
    QSizeF sizeNow() const;

    qsizetype eagerLength_;
    int cursorWidth_ = 1;
    mutable std::vector<Block> blocks_;
    mutable std::vector<qint64> tops_;
    mutable int topsValid_ = 0;
    mutable int unknown_ = 0;
    mutable int firstUnknown_ = 0;  // no block before it is unknown
    mutable qint64 knownHeights_ = 0;
    mutable int knownCount_ = 0;
    mutable Frame frame_;
    mutable qint64 fallbackHeight_ = -1;  // of a line in the default font, before any block is laid out
    // What the last full layout was made with: Qt asks for one at every resize of the view, whatever
    // changed (a new height changes nothing here).
    QFont font_;
    QTextOption option_;
    bool settingFrame_ = false;
    mutable bool sizeReportPending_ = false;
    mutable QSizeF reportedSize_;
};

}  // namespace VaultKit
