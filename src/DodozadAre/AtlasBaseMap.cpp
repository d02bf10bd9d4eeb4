/*
 * Splits map features into layers and gives each shape one simplified copy per zoom band, so the
 * costly work happens once in the constructor. For a repaint, projected() picks the band from the
 * viewport's zoom, skips shapes whose bounds miss the view, and converts the remaining points to
 * view coordinates. Building and drawing both rely on bandTopZoom, which keeps the tolerance of a
 * copy matched to the zooms it is drawn at.
 */
#include "DodozadAre/AtlasBaseMap.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace DodozadAre {

namespace {

// Entry b is the exclusive upper zoom of band b, so zoom 56 falls in band 2. The values must
// ascend and number bandCount, because the constructor reads one for every band.
constexpr double bandTopZoom[] = {28, 56, 112, 224, AtlasViewport::maxZoom};

// Douglas–Peucker in the projection's shape (latitude stretched), keeping the ends.
QPolygonF simplified(const QPolygonF& points, double tolerance) {
    const qsizetype n = points.size();
    if (n < 3) return points;
    const double ls = AtlasViewport::latScale;
    QList<bool> keep(n, false);
    keep[0] = keep[n - 1] = true;
    // Spans wait on an explicit stack instead of recursion, so a very long outline cannot exhaust
    // the call stack. Their order is irrelevant, as each span only sets marks in keep.
    QList<std::pair<qsizetype, qsizetype>> stack{{0, n - 1}};
    while (!stack.isEmpty()) {
        const auto [first, last] = stack.takeLast();
        const double ax = points[first].x(), ay = points[first].y() * ls;
        const double bx = points[last].x(), by = points[last].y() * ls;
        const double dx = bx - ax, dy = by - ay;
        const double length = std::hypot(dx, dy);
        double worst = -1;
        qsizetype worstIndex = -1;
        for (qsizetype i = first + 1; i < last; ++i) {
            const double px = points[i].x() - ax, py = points[i].y() * ls - ay;
            // The cross product over the chord's length is the distance to the chord's line: for a
            // chord (0,0)-(10,0) and the point (5,2) it is 20 / 10 = 2. A closed ring starts with
            // both ends equal, so the length is 0 and the distance to that shared point is used
            // instead of dividing by zero.
            const double distance = length > 0 ? std::abs(px * dy - py * dx) / length : std::hypot(px, py);
            if (distance > worst) {
                worst = distance;
                worstIndex = i;
            }
        }
        // Neighbouring ends have nothing between them, leave worstIndex at -1 and end the split.
        if (worstIndex >= 0 && worst >= tolerance) {
            keep[worstIndex] = true;
            stack.append({first, worstIndex});
            stack.append({worstIndex, last});
        }
    }
    QPolygonF out;
    for (qsizetype i = 0; i < n; ++i)
        if (keep[i]) out.append(points[i]);
    return out;
}

}  // namespace

int AtlasBaseMap::band(double zoom) {
    for (int b = 0; b < bandCount - 1; ++b)
        if (zoom < bandTopZoom[b]) return b;
    return bandCount - 1;
}

AtlasBaseMap::AtlasBaseMap(const QList<AtlasFeature>& features) {
    for (const AtlasFeature& feature : features) {
        int layer;
        qsizetype fewest;
        if (feature.kind == "land") {
            layer = int(Layer::land), fewest = 3;
        } else if (feature.kind == "coast") {
            layer = int(Layer::coast), fewest = 2;
        } else if (feature.kind == "lake") {
            layer = int(Layer::lake), fewest = 3;
        } else if (feature.kind == "river") {
            layer = int(Layer::river), fewest = 2;
        } else {
            continue;
        }
        QPolygonF points;
        points.reserve(feature.coords.size());
        for (const QList<double>& pair : feature.coords)
            if (pair.size() >= 2) points.append(QPointF(pair[0], pair[1]));
        if (points.size() < fewest) continue;
        Shape shape;
        shape.bounds = points.boundingRect();
        for (int b = 0; b < bandCount; ++b) {
            // Half a point at the band's highest zoom, in degrees.
            shape.points[b] = simplified(points, 0.5 / bandTopZoom[b]);
            // A ring simplified to a sliver still covers its few pixels.
            if (shape.points[b].size() < fewest) shape.points[b] = points;
        }
        // Copied before the move below, which hands the shape's point lists over to the layer.
        if (layer == int(Layer::land)) coarseLand_.append(shape.points[0]);
        layers_[layer].append(std::move(shape));
    }
}

QList<QPolygonF> AtlasBaseMap::projected(Layer layer, const AtlasViewport& viewport, double margin) const {
    const double z = viewport.zoom;
    const double zy = z * AtlasViewport::latScale;
    const QPointF mid = viewport.mid();
    // The view in degrees, grown by the margin.
    const QPointF topLeft = viewport.unproject(QPointF(-margin, -margin));
    const QPointF bottomRight =
        viewport.unproject(QPointF(viewport.size.width() + margin, viewport.size.height() + margin));
    // Here y is latitude, so the rectangle's top is its southern edge and its bottom the northern
    // one. Building it from the south-west corner keeps width and height positive.
    const QRectF seen(QPointF(topLeft.x(), bottomRight.y()), QPointF(bottomRight.x(), topLeft.y()));
    const int b = band(z);
    // The centre is folded into the offsets, leaving one multiplication and one addition or
    // subtraction per axis for each point. Latitude is subtracted because it grows northwards
    // while view y grows downwards.
    const double offsetX = mid.x() - viewport.centerLon * z;
    const double offsetY = mid.y() + viewport.centerLat * zy;

    const bool lines = layer == Layer::coast || layer == Layer::river;
    const QRectF window(-margin, -margin, viewport.size.width() + 2 * margin,
                        viewport.size.height() + 2 * margin);
    QList<QPolygonF> out;
    for (const Shape& shape : layers_[int(layer)]) {
        const QRectF& r = shape.bounds;
        // Compared edge by edge because QRectF::intersects is false for a rectangle without width
        // or height, which would lose an exactly straight north-south or east-west line.
        if (r.right() < seen.left() || r.left() > seen.right() || r.bottom() < seen.top() ||
            r.top() > seen.bottom())
            continue;
        const QPolygonF& points = shape.points[b];
        QPolygonF view(points.size());
        QPointF* target = view.data();
        for (const QPointF& p : points) *target++ = QPointF(offsetX + p.x() * z, offsetY - p.y() * zy);
        if (!lines || window.contains(view.boundingRect())) {
            out.append(std::move(view));
            continue;
        }
        // Keep the runs of segments whose bounding box meets the window.
        QPolygonF run;
        for (qsizetype i = 0; i + 1 < view.size(); ++i) {
            const QPointF& a = view[i];
            const QPointF& c = view[i + 1];
            // A box test keeps a segment that crosses the window with both ends outside it. It may
            // also keep a diagonal that only passes near a corner, which costs a little drawing
            // but loses nothing.
            const bool meets =
                std::max(a.x(), c.x()) >= window.left() && std::min(a.x(), c.x()) <= window.right() &&
                std::max(a.y(), c.y()) >= window.top() && std::min(a.y(), c.y()) <= window.bottom();
            if (meets) {
                // The start point is added only when a run opens, since later segments begin where
                // the last one ended. If segments 0-1, 1-2 and 3-4 meet the window but 2-3 does
                // not, the runs are {0,1,2} and {3,4}.
                if (run.isEmpty()) run.append(a);
                run.append(c);
            } else if (!run.isEmpty()) {
                out.append(std::move(run));
                run = QPolygonF();
            }
        }
        if (!run.isEmpty()) out.append(std::move(run));
    }
    return out;
}

}  // namespace DodozadAre
