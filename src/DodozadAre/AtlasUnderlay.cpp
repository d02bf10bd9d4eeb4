#include "DodozadAre/AtlasUnderlay.h"

#include "DodozadAre/AtlasMeasure.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace DodozadAre {

namespace {

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(alpha);
    return color;
}

// The glow: three strokes of every coast, (7, 0.05), (4, 0.09) and (2, 0.13). Qt strokes a wide
// translucent pen by filling the outline of the whole line, which for thousands of coast points
// takes hundreds of milliseconds a pass. So the passes are drawn segment by segment (square ends
// covering the joins), each segment taking the raster engine's fast line path, into one layer that
// is then laid over the map: the layer holds at each point the glow's opacity so far, and a pass
// replaces it (source composition, blended by the edge coverage) with the opacity of that pass over
// the narrower-before-it ones, 1 − (1 − 0.05)(1 − 0.09)… Segments of one pass, overlapping, set the
// same value and cannot darken each other, as strokes of one translucent path would not.
void drawCoastGlow(QPainter& painter, const QList<QPolygonF>& coasts, const QColor& glow, QSizeF size,
                   QImage& layer) {
    QList<QLineF> segments;
    for (const QPolygonF& line : coasts)
        for (qsizetype i = 0; i + 1 < line.size(); ++i) segments.append(QLineF(line[i], line[i + 1]));
    if (segments.isEmpty()) return;
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The layer is kept from pass to pass: allocating (and first touching) a view-sized image
    // costs more than stroking the coasts into it.
    if (layer.size() != (size * dpr).toSize() || layer.devicePixelRatio() != dpr) {
        layer = QImage((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
    }
    layer.fill(Qt::transparent);
    QPainter strokes(&layer);
    strokes.setRenderHint(QPainter::Antialiasing);
    strokes.setCompositionMode(QPainter::CompositionMode_Source);
    double clear = 1;  // how much of the sea the passes so far let through
    for (const auto& [width, alpha] : {std::pair{7.0, 0.05}, std::pair{4.0, 0.09}, std::pair{2.0, 0.13}}) {
        clear *= 1 - alpha;
        strokes.setPen(QPen(withAlpha(glow, 1 - clear), width, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
        strokes.drawLines(segments);
    }
    strokes.end();
    painter.drawImage(QPointF(0, 0), layer);
}

QPen linePen(const QColor& color, double width) {
    return QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
}

// Qt counts dash lengths in pen widths.
QPen dashedPen(const QColor& color, double width, double on, double off) {
    QPen p(color, width, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    p.setDashPattern({on / width, off / width});
    return p;
}

void drawEra(QPainter& painter, const AtlasViewport& view, const AtlasUnderlayInputs& inputs) {
    if (!inputs.era) return;
    const QFontMetricsF metrics(inputs.eraFont);
    for (qsizetype i = 0; i < inputs.era->regions.size() && i < inputs.eraColors.size(); ++i) {
        const AtlasEraRegion& region = inputs.era->regions[i];
        QPolygonF outline;
        outline.reserve(region.coords.size());
        // A malformed pair (fewer than two numbers) is passed over rather than read past its end.
        for (const QList<double>& pair : region.coords)
            if (pair.size() >= 2) outline.append(view.project(pair));
        if (outline.size() < 3) continue;
        const QColor& c = inputs.eraColors[i];
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(c, 0.1));
        painter.drawPolygon(outline, Qt::WindingFill);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(dashedPen(withAlpha(c, 0.5), 1, 5, 4));
        painter.drawPolygon(outline);
        painter.restore();

        // The projection is affine: the mean of the projected vertices is the projected mean.
        QPointF centre;
        for (const QPointF& point : outline) centre += point;
        centre /= double(outline.size());
        const QString text = region.name.toLower();
        const QSizeF s(metrics.horizontalAdvance(text), metrics.height());
        painter.setPen(withAlpha(c, 0.9));
        painter.setFont(inputs.eraFont);
        painter.drawText(QPointF(centre.x() - s.width() / 2, centre.y() - s.height() / 2 + metrics.ascent()),
                         text);
    }
}

void drawLines(QPainter& painter, const AtlasViewport& view, const AtlasUnderlayInputs& inputs) {
    const AtlasBaseMap& map = *inputs.baseMap;
    // Strokes reach beyond a feature's outline by at most half the widest pen.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(linePen(inputs.rule, view.zoom > 80 ? 1.0 : 0.6));
    for (const QPolygonF& line : map.projected(AtlasBaseMap::Layer::river, view, 1))
        painter.drawPolyline(line);
    painter.setPen(linePen(inputs.rule, 0.9));
    for (const QPolygonF& line : map.projected(AtlasBaseMap::Layer::coast, view, 1))
        painter.drawPolyline(line);
    painter.setPen(linePen(inputs.rule, 0.7));
    for (const QPolygonF& polygon : map.projected(AtlasBaseMap::Layer::lake, view, 1))
        painter.drawPolygon(polygon);
}

void drawTerrain(QPainter& painter, const AtlasViewport& view, const AtlasUnderlayInputs& inputs) {
    if (!inputs.showsTerrain || !inputs.terrain || !inputs.terrainBounds) return;
    const AtlasData::TerrainBounds& b = *inputs.terrainBounds;
    const QRectF target(view.project(b.x0, b.y1), view.project(b.x1, b.y0));
    if (!target.intersects(QRectF(QPointF(0, 0), view.size))) return;
    const QImage* image = &*inputs.terrain;
    const double device = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    for (const QImage& level : inputs.terrainLevels)
        if (target.width() * device <= level.width() * 1.5) image = &level;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, *image);
    painter.restore();
}

}  // namespace

QList<QImage> terrainLevelsOf(const QImage& terrain) {
    QList<QImage> levels;
    QImage level = terrain;
    while (level.width() > 512) {
        level = level.scaled(level.width() / 2, std::max(1, level.height() / 2), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
        levels.append(level);
    }
    return levels;
}

namespace {

// Sea, coast glow, land, lakes and terrain.
void paintBare(QPainter& painter, const AtlasViewport& view, const AtlasUnderlayInputs& inputs,
               QImage& glowScratch) {
    painter.fillRect(QRectF(QPointF(0, 0), view.size), inputs.sea);
    if (!inputs.baseMap) return;
    const AtlasBaseMap& map = *inputs.baseMap;
    // Strokes reach beyond a feature's outline by at most half the widest pen.
    drawCoastGlow(painter, map.projected(AtlasBaseMap::Layer::coast, view, 4), inputs.glow, view.size,
                  glowScratch);
    painter.setPen(Qt::NoPen);
    painter.setBrush(inputs.land);
    for (const QPolygonF& polygon : map.projected(AtlasBaseMap::Layer::land, view, 0))
        painter.drawPolygon(polygon, Qt::WindingFill);
    painter.setBrush(inputs.sea);
    for (const QPolygonF& polygon : map.projected(AtlasBaseMap::Layer::lake, view, 1))
        painter.drawPolygon(polygon, Qt::WindingFill);
    drawTerrain(painter, view, inputs);
}

bool coversExactly(const AtlasUnderlayPicture& picture, const AtlasViewport& target) {
    if (picture.view.zoom != target.zoom) return false;
    const QRectF placed = picture.placedIn(target);
    const QPointF whole(std::round(placed.left()), std::round(placed.top()));
    return std::abs(placed.left() - whole.x()) < 1e-6 && std::abs(placed.top() - whole.y()) < 1e-6 &&
           placed.left() <= 1e-6 && placed.top() <= 1e-6 && placed.right() >= target.size.width() - 1e-6 &&
           placed.bottom() >= target.size.height() - 1e-6;
}

}  // namespace

bool AtlasUnderlayPicture::isExactFor(const AtlasViewport& target, quint64 currentKey) const {
    return !isNull() && key == currentKey && coversExactly(*this, target);
}

bool AtlasUnderlayPicture::isBareExactFor(const AtlasViewport& target, quint64 currentBareKey) const {
    return !bare.isNull() && bareKey == currentBareKey && coversExactly(*this, target);
}

QRectF AtlasUnderlayPicture::placedIn(const AtlasViewport& target) const {
    return QRectF(target.project(northWest.x(), northWest.y()), target.project(southEast.x(), southEast.y()));
}

void paintEraAndLines(QPainter& painter, const AtlasViewport& view, const AtlasUnderlayInputs& inputs) {
    drawEra(painter, view, inputs);
    if (inputs.baseMap) drawLines(painter, view, inputs);
}

void paintUnderlay(QPainter& painter, const AtlasViewport& view, const AtlasUnderlayInputs& inputs,
                   QImage& glowScratch) {
    paintBare(painter, view, inputs, glowScratch);
    paintEraAndLines(painter, view, inputs);
}

AtlasUnderlayPicture renderUnderlay(const AtlasUnderlayInputs& inputs, const AtlasViewport& view, double dpr,
                                    quint64 key, quint64 bareKey, QImage reuse, QImage* glowScratch,
                                    bool keepBare, QImage reuseBare) {
    AtlasUnderlayPicture picture;
    picture.key = key;
    picture.bareKey = bareKey;
    picture.view = view;
    const QSize pixels = (view.size * dpr).toSize();
    if (reuse.size() == pixels && reuse.devicePixelRatio() == dpr &&
        reuse.format() == QImage::Format_ARGB32_Premultiplied) {
        picture.image = std::move(reuse);
    } else {
        picture.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        picture.image.setDevicePixelRatio(dpr);
    }
    {
        QPainter painter(&picture.image);
        painter.setRenderHint(QPainter::Antialiasing);
        QImage scratch;
        paintBare(painter, view, inputs, glowScratch ? *glowScratch : scratch);
        if (keepBare) {
            painter.end();
            if (reuseBare.size() == picture.image.size() && reuseBare.format() == picture.image.format() &&
                reuseBare.bytesPerLine() == picture.image.bytesPerLine()) {
                std::memcpy(reuseBare.bits(), picture.image.constBits(), size_t(picture.image.sizeInBytes()));
                reuseBare.setDevicePixelRatio(dpr);
                picture.bare = std::move(reuseBare);
            } else {
                picture.bare = picture.image.copy();
            }
            painter.begin(&picture.image);
            painter.setRenderHint(QPainter::Antialiasing);
        }
        paintEraAndLines(painter, view, inputs);
    }
    picture.northWest = view.unproject(QPointF(0, 0));
    picture.southEast = view.unproject(QPointF(view.size.width(), view.size.height()));
    return picture;
}

AtlasViewport overviewUnderlayViewport() {
    AtlasViewport view;
    view.zoom = 40;
    view.centerLon = (AtlasViewport::westLon + AtlasViewport::eastLon) / 2;
    view.centerLat = (AtlasViewport::southLat + AtlasViewport::northLat) / 2;
    const double margin = 2;  // degrees beyond the extent, for views clamped at its edge
    view.size = QSizeF((AtlasViewport::eastLon - AtlasViewport::westLon + 2 * margin) * view.zoom,
                       (AtlasViewport::northLat - AtlasViewport::southLat + 2 * margin) * view.zoom *
                           AtlasViewport::latScale);
    return view;
}

}  // namespace DodozadAre
