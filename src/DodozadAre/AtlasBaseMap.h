#pragma once
#include "DodozadAre/AtlasData.h"
#include "DodozadAre/AtlasViewport.h"

#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <array>

namespace DodozadAre {

// The base map's outlines prepared once per data set, so that a repaint only projects what can
// be seen: each feature keeps its bounds in degrees and a copy of its points simplified for each
// zoom band, with no point dropped that would move the outline by half a view point or more at the
// band's highest zoom. The picture is the same as drawing every point.
class AtlasBaseMap {
public:
    enum class Layer { land, coast, lake, river };

    explicit AtlasBaseMap(const QList<AtlasFeature>& features);

    // The features of a layer that may reach into the view grown by `margin` points, in the data's
    // order, projected. Polygons (land, lake) of fewer than three points and lines of fewer than
    // two are left out, as the drawing leaves them out. Lines (coast, river) are cut into the runs
    // of segments that touch the grown view, so that a long coast is not stroked off screen; the
    // cuts lie outside the view, where nothing of them shows.
    QList<QPolygonF> projected(Layer layer, const AtlasViewport& viewport, double margin) const;
    // Every land outline of more than two points, in degrees at the coarsest band (the inset's).
    const QList<QPolygonF>& coarseLand() const { return coarseLand_; }

    // The band used at a zoom: 0 below 28, 1 below 56, 2 below 112, 3 below 224, else 4.
    static int band(double zoom);

private:
    static constexpr int bandCount = 5;
    struct Shape {
        QRectF bounds;  // degrees: x longitude, y latitude
        std::array<QPolygonF, bandCount> points;
    };
    std::array<QList<Shape>, 4> layers_;
    QList<QPolygonF> coarseLand_;
};

}  // namespace DodozadAre
