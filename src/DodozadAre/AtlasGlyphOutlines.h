#pragma once
#include <QHash>
#include <QPainterPath>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <utility>

class QFont;

namespace DodozadAre {

// Outlines of text put together from each glyph's outline, kept once made. Reading a glyph's outline
// from the font file is most of the cost of QPainterPath::addText, and a map's labels share their
// letters: the first visit of a chapter outlines a hundred names, and afterwards each letter comes
// from here. For a baseline right of and below the origin (as in a label's own picture) the path
// is the one addText makes, but for the last bit of a coordinate, and a 64th of a pixel sideways
// where addText itself wanders: a face shared by several sizes lends the outline it reads the
// sub-pixel offset of the last glyph the glyph cache drew, so addText's outline of a letter depends
// on what text was drawn before. A kept outline keeps one of the two.
class AtlasGlyphOutlines {
public:
    // The outline of `text` in `font` on a baseline starting at `baseline`. (Left of or above the
    // origin, text mixing scripts can come out a 64th of a pixel off.)
    QPainterPath text(const QFont& font, const QString& text, QPointF baseline);
    qsizetype size() const { return glyphs_.size(); }
    void clear() { glyphs_.clear(); }

    // Beyond this many kept glyphs the cache starts again (a label font has a few hundred).
    static constexpr qsizetype capacity = 20000;

private:
    QHash<std::pair<QRawFont, quint32>, QPainterPath> glyphs_;
};

}  // namespace DodozadAre
