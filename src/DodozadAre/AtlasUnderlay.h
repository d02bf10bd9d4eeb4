#pragma once
#include "DodozadAre/AtlasBaseMap.h"
#include "DodozadAre/AtlasData.h"
#include "DodozadAre/AtlasViewport.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <memory>
#include <optional>

class QPainter;

namespace DodozadAre {

// What the layers under the journey and the places need: the prepared outlines, the relief, the
// era and their colours. A plain copy, so that a picture can be drawn from it on another thread
// while the view goes on.
struct AtlasUnderlayInputs {
    std::shared_ptr<const AtlasBaseMap> baseMap;
    std::optional<QImage> terrain;
    std::optional<AtlasData::TerrainBounds> terrainBounds;
    bool showsTerrain = true;
    QColor sea;
    QColor land;
    QColor glow;
    // The relief halved again and again: a view far out draws the one nearest its own scale, so
    // the shading is averaged, not sampled into speckles.
    QList<QImage> terrainLevels;
    // Rivers, coasts and lake shores.
    QColor rule;
    // The era's regions (tint, dashed border and name), under the lines; a colour a region.
    std::optional<AtlasEra> era;
    QList<QColor> eraColors;
    // The regions' names. Made for these inputs alone: a font's engines are per thread, and a
    // font shared with the main thread would have them swapped under it.
    QFont eraFont;
};

// The halvings of a relief image, each made with smooth scaling, down to about 256 pixels wide.
QList<QImage> terrainLevelsOf(const QImage& terrain);

// A picture of the underlay (sea, coast glow, land, lakes, terrain, era, rivers, coasts and lake
// shores) drawn for `view`: the viewport
// it was drawn for, its corners in degrees, and the key of what it shows.
struct AtlasUnderlayPicture {
    quint64 key = 0;
    QImage image;
    // The key of what it shows before the era and the lines, and (when asked for) the picture at
    // that stage: a change of era or of the label scale draws those two layers over it at once,
    // instead of the whole picture again.
    quint64 bareKey = 0;
    QImage bare;
    AtlasViewport view;
    QPointF northWest, southEast;  // (lon, lat)

    bool isNull() const { return image.isNull(); }
    // It serves `target` pixel for pixel: the same zoom, a whole-pixel offset, all of it covered.
    bool isExactFor(const AtlasViewport& target, quint64 currentKey) const;
    // The same for the picture before the era and the lines.
    bool isBareExactFor(const AtlasViewport& target, quint64 currentBareKey) const;
    // Where its corners land in `target`.
    QRectF placedIn(const AtlasViewport& target) const;
};

// The era, rivers, coasts and lake shores of `view`: the layers over the sea and the land.
void paintEraAndLines(QPainter& painter, const AtlasViewport& view, const AtlasUnderlayInputs& inputs);
// Sea, coast glow, land, lakes, terrain, the era, rivers, coasts and lake shores of `view`, bottom
// to top. Reads only its arguments;
// `glowScratch` is the coast glow's layer, kept by the caller between passes.
void paintUnderlay(QPainter& painter, const AtlasViewport& view, const AtlasUnderlayInputs& inputs,
                   QImage& glowScratch);
// A picture of `view` at the device pixel ratio `dpr`, drawn into `reuse` when it has the size (a
// fresh image of this size costs more in first touches than the drawing); `glowScratch`, when
// given, is the coast glow's layer kept by the caller between pictures.
// `bareKey` is the key of what the picture shows before the era and the lines; with `keepBare` the
// picture keeps a copy of itself at that stage, drawn into `reuseBare` when it has the size.
AtlasUnderlayPicture renderUnderlay(const AtlasUnderlayInputs& inputs, const AtlasViewport& view, double dpr,
                                    quint64 key, quint64 bareKey, QImage reuse = {},
                                    QImage* glowScratch = nullptr, bool keepBare = false,
                                    QImage reuseBare = {});
// The whole extent, with a margin, at a small zoom: what a fast zoom out can stretch when nothing
// nearer is kept.
AtlasViewport overviewUnderlayViewport();

}  // namespace DodozadAre
