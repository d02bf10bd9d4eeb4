#pragma once
#include "DodozadAre/AtlasData.h"
#include "DodozadAre/AtlasPlaceFilter.h"
#include "DodozadAre/AtlasViewport.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

namespace DodozadAre {

// Where the journey and place layers put their marks and text, decided without painting so that
// it can be checked with any text measurer. Both layers place labels greedily against one shared
// list of occupied rectangles: the journey's tags and markers first, then the places by priority.
// Emphasised items (the active waypoint, highlighted and selected places) are placed even where
// they collide, and still occupy their space.

// A label's face; the painter and the measurer turn it into a QFont. Sizes are design points with
// the label scale already applied.
struct AtlasLabelFont {
    enum class Face { ui, reading, readingSmallCaps };
    Face face = Face::ui;
    double size = 10;
    QFont::Weight weight = QFont::Normal;
    bool italic = false;
    double letterSpacing = 0;  // extra advance after each character, in points

    bool operator==(const AtlasLabelFont&) const = default;
};
size_t qHash(const AtlasLabelFont& font, size_t seed = 0);

// The size of a text as drawn: its advance and its line height.
using AtlasTextMeasurer = std::function<QSizeF(const QString& text, const AtlasLabelFont& font)>;

// The occupied rectangles of one drawing pass, in view points.
class AtlasLabelList {
public:
    // True when `rect` overlaps a rectangle already in the list (edges that only touch do not).
    bool collides(const QRectF& rect) const;
    void append(const QRectF& rect);
    const QList<QRectF>& rects() const { return rects_; }

private:
    QList<QRectF> rects_;
    // A close view of a busy chapter places hundreds of labels, each tried against every one before
    // it: so each rectangle is also listed under the squares of a grid it covers, and a try looks
    // only at the rectangles of its own squares. One too large or not finite for the grid is
    // looked at by every try.
    QHash<quint64, QList<qsizetype>> cells_;
    QList<qsizetype> everywhere_;
};

struct AtlasJourneyLayout {
    // A direction head at the middle of a leg: tip and the two base corners.
    struct Arrow {
        QPointF tip;
        QPointF left;
        QPointF right;
        bool operator==(const Arrow&) const = default;
    };
    // A name tag: the text's rectangle and its backing (the text grown by 5 and 2.5 points).
    struct Tag {
        QString text;
        AtlasLabelFont font;
        QRectF textRect;
        QRectF backing;
        bool operator==(const Tag&) const = default;
    };
    struct Waypoint {
        QPointF center;
        double radius = 7.5;  // 10 for the active waypoint
        bool active = false;
        QString number;  // position in the journey, from 1
        AtlasLabelFont numberFont;
        std::optional<Tag> tag;  // drawn after this marker, before the next one
        bool operator==(const Waypoint&) const = default;
    };

    QList<QPointF> route;  // the projected points in travel order
    QList<Arrow> arrows;   // legs longer than 30 points
    QList<Waypoint> waypoints;

    bool isEmpty() const { return route.isEmpty(); }

    // Nothing for no journey or one of fewer than two points. Appends every tag's backing and every
    // marker's square (side 2r + 4) to `labels`, each tag before its own marker.
    static AtlasJourneyLayout make(const std::optional<AtlasJourney>& journey,
                                   std::optional<std::int64_t> activeWaypointOrd,
                                   const AtlasViewport& viewport, double labelScale,
                                   const AtlasTextMeasurer& measure, AtlasLabelList& labels);
};

// One place the place layer draws.
struct AtlasPlaceLabel {
    const AtlasPlace* place = nullptr;  // points into the view's data
    AtlasPlace::Style style = AtlasPlace::Style::dot;
    bool emphasised = false;
    QPointF point;         // projected
    double dotRadius = 0;  // dots only
    QString text;          // as drawn (lower-cased for areas)
    AtlasLabelFont font;
    QRectF textRect;
    QRectF labelRect;  // the text grown by 3 and 1.5 points: what the label list holds

    bool operator==(const AtlasPlaceLabel&) const = default;
};

// The radius of an emphasised place's dot.
inline constexpr double emphasisedDotRadius = 5;

// The places whose names the era's regions already write on the map (the New Testament era's
// "Asia" over the region of Asia) are left out of the place layer, so a name is drawn once, also
// when the chapter names the region; an emphasised town of such a name keeps its dot and name.
QList<const AtlasPlace*> withoutEraNames(const QList<const AtlasPlace*>& places,
                                         const std::optional<AtlasEra>& era, const AtlasPlaceFilter& filter);

// The place layer: the visible places in priority order (highlighted first, then by verse count,
// stable), a same-name place within 28 points of a kept one dropped, waters, paths and areas shown
// by verse count and zoom, dot labels tried right, left, above and below, and every place that is
// not emphasised left out when its label collides; no name lies under a dot (an emphasised dot's disc
// is taken first, a lesser dot on a placed name is left out). Appends each drawn label, and the
// dots' discs, to `labels`.
QList<AtlasPlaceLabel> layoutPlaceLabels(const QList<const AtlasPlace*>& visible,
                                         const AtlasPlaceFilter& filter, const AtlasViewport& viewport,
                                         double labelScale, const AtlasTextMeasurer& measure,
                                         AtlasLabelList& labels);

// The label size of a water, path or area place (before the label scale).
double placeLabelSize(AtlasPlace::Style style, std::int64_t verseCount);

}  // namespace DodozadAre
