#include "DodozadAre/AtlasGlyphOutlines.h"

#include <QFont>
#include <QGlyphRun>
#include <QTextLayout>
#include <cmath>

namespace DodozadAre {

namespace {

// Text is placed in 64ths of a pixel: the baseline's start is cut down to that grid (toward zero)
// before the glyphs' own offsets, already on it, are added.
double onGrid(double value) { return std::trunc(value * 64) / 64; }

}  // namespace

QPainterPath AtlasGlyphOutlines::text(const QFont& font, const QString& text, QPointF baseline) {
    QPainterPath path;
    if (text.isEmpty()) return path;
    // Laid out as addText lays it out: one line, design metrics.
    QTextLayout layout(text, font);
    layout.setCacheEnabled(true);
    QTextOption option = layout.textOption();
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return path;
    if (glyphs_.size() > capacity) glyphs_.clear();
    const QPointF origin(onGrid(baseline.x()), onGrid(baseline.y()));
    const double lineBaseline = line.y() + line.ascent();
    for (const QGlyphRun& run : line.glyphRuns()) {
        const QRawFont raw = run.rawFont();  // the font asked for, or a fallback face
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
            const auto key = std::make_pair(raw, indexes[i]);
            auto found = glyphs_.constFind(key);
            if (found == glyphs_.constEnd()) found = glyphs_.insert(key, raw.pathForGlyph(indexes[i]));
            if (found->isEmpty()) continue;
            path.addPath(found->translated(origin.x() + positions[i].x(),
                                           origin.y() + (positions[i].y() - lineBaseline)));
        }
    }
    return path;
}

}  // namespace DodozadAre
