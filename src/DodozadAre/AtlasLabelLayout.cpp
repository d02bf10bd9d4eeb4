#include "DodozadAre/AtlasLabelLayout.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace DodozadAre {

size_t qHash(const AtlasLabelFont& font, size_t seed) {
    return qHashMulti(seed, int(font.face), font.size, int(font.weight), font.italic, font.letterSpacing);
}

namespace {

constexpr double cellSize = 64;
constexpr qint64 mostCells = 64;

// The grid squares a rectangle covers, edges included; none when it is not finite or too large.
struct CellSpan {
    qint64 left = 0, top = 0, right = -1, bottom = -1;
    bool fits = false;
};

CellSpan cellsOf(const QRectF& rect) {
    const QRectF r = rect.normalized();
    CellSpan span;
    if (!std::isfinite(r.left()) || !std::isfinite(r.right()) || !std::isfinite(r.top()) ||
        !std::isfinite(r.bottom()) || std::abs(r.left()) > 1e9 || std::abs(r.right()) > 1e9 ||
        std::abs(r.top()) > 1e9 || std::abs(r.bottom()) > 1e9)
        return span;
    span.left = qint64(std::floor(r.left() / cellSize));
    span.right = qint64(std::floor(r.right() / cellSize));
    span.top = qint64(std::floor(r.top() / cellSize));
    span.bottom = qint64(std::floor(r.bottom() / cellSize));
    span.fits = (span.right - span.left + 1) * (span.bottom - span.top + 1) <= mostCells;
    return span;
}

quint64 cellKey(qint64 x, qint64 y) { return (quint64(quint32(qint32(x))) << 32) | quint32(qint32(y)); }

}  // namespace

void AtlasLabelList::append(const QRectF& rect) {
    const qsizetype index = rects_.size();
    rects_.append(rect);
    const CellSpan span = cellsOf(rect);
    if (!span.fits) {
        everywhere_.append(index);
        return;
    }
    for (qint64 y = span.top; y <= span.bottom; ++y)
        for (qint64 x = span.left; x <= span.right; ++x) cells_[cellKey(x, y)].append(index);
}

bool AtlasLabelList::collides(const QRectF& rect) const {
    const auto meets = [&](qsizetype index) { return rects_[index].intersects(rect); };
    if (std::any_of(everywhere_.begin(), everywhere_.end(), meets)) return true;
    const CellSpan span = cellsOf(rect);
    if (!span.fits)
        return std::any_of(rects_.begin(), rects_.end(), [&](const QRectF& r) { return r.intersects(rect); });
    for (qint64 y = span.top; y <= span.bottom; ++y)
        for (qint64 x = span.left; x <= span.right; ++x) {
            const auto cell = cells_.constFind(cellKey(x, y));
            if (cell != cells_.constEnd() && std::any_of(cell->begin(), cell->end(), meets)) return true;
        }
    return false;
}

AtlasJourneyLayout AtlasJourneyLayout::make(const std::optional<AtlasJourney>& journey,
                                            std::optional<std::int64_t> activeWaypointOrd,
                                            const AtlasViewport& viewport, double labelScale,
                                            const AtlasTextMeasurer& measure, AtlasLabelList& labels) {
    AtlasJourneyLayout layout;
    if (!journey || journey->points.size() < 2) return layout;
    for (const AtlasJourneyPoint& point : journey->points)
        layout.route.append(viewport.project(point.lon, point.lat));

    for (qsizetype i = 0; i + 1 < layout.route.size(); ++i) {
        const QPointF a = layout.route[i];
        const QPointF b = layout.route[i + 1];
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (!(length > 30)) continue;
        const double ux = (b.x() - a.x()) / length;
        const double uy = (b.y() - a.y()) / length;
        const QPointF m = (a + b) / 2;
        layout.arrows.append({m + QPointF(5 * ux, 5 * uy),
                              QPointF(m.x() - 5 * ux - 4.5 * uy, m.y() - 5 * uy + 4.5 * ux),
                              QPointF(m.x() - 5 * ux + 4.5 * uy, m.y() - 5 * uy - 4.5 * ux)});
    }

    const auto isActive = [&](const AtlasJourneyPoint& point) {
        return activeWaypointOrd && *activeWaypointOrd == point.ord;
    };
    const auto radiusOf = [&](const AtlasJourneyPoint& point) { return isActive(point) ? 10.0 : 7.5; };
    const auto badge = [](QPointF center, double radius) {
        return QRectF(center.x() - radius - 2, center.y() - radius - 2, 2 * radius + 4, 2 * radius + 4);
    };
    // Every stop's number is drawn over the names, so all of them are taken before any name is
    // placed: a name then never lies under a later stop's number (Troas under the return visit).
    AtlasLabelList badges;
    for (qsizetype i = 0; i < journey->points.size(); ++i)
        badges.append(badge(layout.route[i], radiusOf(journey->points[i])));

    QSet<QString> named;
    for (qsizetype i = 0; i < journey->points.size(); ++i) {
        const AtlasJourneyPoint& point = journey->points[i];
        Waypoint waypoint;
        waypoint.center = layout.route[i];
        waypoint.active = isActive(point);
        waypoint.radius = radiusOf(point);
        waypoint.number = QString::number(i + 1);
        waypoint.numberFont = {AtlasLabelFont::Face::ui, (waypoint.active ? 11.5 : 10) * labelScale,
                               QFont::Bold};
        const double x = waypoint.center.x();
        const double y = waypoint.center.y();
        const double r = waypoint.radius;
        // A place visited twice is named once, at the first visit where its name fits.
        if (!named.contains(point.name)) {
            named.insert(point.name);
            Tag tag;
            tag.text = point.name;
            tag.font = waypoint.active
                           ? AtlasLabelFont{AtlasLabelFont::Face::reading, 14.5 * labelScale, QFont::Bold}
                           : AtlasLabelFont{AtlasLabelFont::Face::reading, 13 * labelScale, QFont::DemiBold};
            const QSizeF size = measure(tag.text, tag.font);
            const double w = size.width();
            const double h = size.height();
            // Below the stop, else above, right or left of it; the stop being stepped through keeps
            // its name below it whatever lies there.
            const QPointF tries[] = {{x - w / 2, y + r + 5},
                                     {x - w / 2, y - r - 5 - h},
                                     {x + r + 8, y - h / 2},
                                     {x - r - 8 - w, y - h / 2}};
            const auto backing = [](const QRectF& text) { return text.adjusted(-5, -2.5, 5, 2.5); };
            const auto found = std::find_if(std::begin(tries), std::end(tries), [&](const QPointF& corner) {
                const QRectF around = backing(QRectF(corner, size));
                return !labels.collides(around) && !badges.collides(around);
            });
            if (found != std::end(tries) || waypoint.active) {
                tag.textRect = QRectF(found != std::end(tries) ? *found : tries[0], size);
                tag.backing = backing(tag.textRect);
                labels.append(tag.backing);
                waypoint.tag = tag;
            } else {
                // Named at a later visit where it fits, else not at all.
                named.remove(point.name);
            }
        }
        labels.append(badge(waypoint.center, r));
        layout.waypoints.append(waypoint);
    }
    return layout;
}

double placeLabelSize(AtlasPlace::Style style, std::int64_t verseCount) {
    const bool area = style == AtlasPlace::Style::area;
    if (verseCount >= 100) return area ? 13.5 : 12.5;
    if (verseCount >= 20) return area ? 11.5 : 11.0;
    return area ? 10.0 : 9.5;
}

namespace {

// Waters, paths and areas are labelled only when the place counts enough verses for the zoom.
bool namesAtZoom(AtlasPlace::Style style, std::int64_t verseCount, double zoom) {
    if (verseCount >= 100) return true;
    if (verseCount >= 20) return zoom > 18;
    return zoom > (style == AtlasPlace::Style::path ? 120 : 36);
}

QRectF grown(const QRectF& text) { return text.adjusted(-3, -1.5, 3, 1.5); }

}  // namespace

QList<const AtlasPlace*> withoutEraNames(const QList<const AtlasPlace*>& places,
                                         const std::optional<AtlasEra>& era, const AtlasPlaceFilter& filter) {
    if (!era) return places;
    QSet<QString> named;
    // Only the regions that are drawn write their names.
    for (const AtlasEraRegion& region : era->regions)
        if (region.coords.size() >= 3) named.insert(region.name.toCaseFolded());
    if (named.isEmpty()) return places;
    QList<const AtlasPlace*> kept;
    for (const AtlasPlace* place : places)
        // A town's dot stays for the chapter; a region's name is all its label is, and the era's says it.
        if (!named.contains(place->name.toCaseFolded()) ||
            (place->style() == AtlasPlace::Style::dot && filter.isEmphasised(*place)))
            kept.append(place);
    return kept;
}

QList<AtlasPlaceLabel> layoutPlaceLabels(const QList<const AtlasPlace*>& visible,
                                         const AtlasPlaceFilter& filter, const AtlasViewport& viewport,
                                         double labelScale, const AtlasTextMeasurer& measure,
                                         AtlasLabelList& labels) {
    QList<const AtlasPlace*> candidates = visible;
    std::stable_sort(candidates.begin(), candidates.end(), [&](const AtlasPlace* a, const AtlasPlace* b) {
        // The place the reader selected keeps its name wherever it falls, so it is placed first and
        // every other name finds room around it (Ephes-dammim's name never over Bethlehem's).
        const bool sa = filter.selectedPlaceID == a->id;
        const bool sb = filter.selectedPlaceID == b->id;
        if (sa != sb) return sa;
        const bool ha = filter.highlighted.contains(a->id);
        const bool hb = filter.highlighted.contains(b->id);
        if (ha != hb) return ha;
        return a->verseCount > b->verseCount;
    });

    const QRectF bounds(QPointF(0, 0), viewport.size);
    // A dot is drawn over what lies under it, so no name may lie there. The dots of emphasised
    // places stay whatever else is drawn, so their discs are taken before any name is placed: a
    // name, an area's included, then finds room elsewhere or is left out, and never lies under a
    // dot. The discs are kept apart from the names' rectangles (which hold a margin around the
    // text), so that a name still comes as close to a dot as to its own.
    const auto disc = [](QPointF point, double radius) {
        return QRectF(point.x() - radius, point.y() - radius, 2 * radius, 2 * radius);
    };
    AtlasLabelList dots;
    for (const AtlasPlace* place : candidates)
        if (place->style() == AtlasPlace::Style::dot && filter.isEmphasised(*place))
            dots.append(disc(viewport.project(place->lon, place->lat), emphasisedDotRadius));
    const auto free = [&](const QRectF& text) {
        return !labels.collides(grown(text)) && !dots.collides(text);
    };
    QHash<QString, QList<QPointF>> keptByName;
    QList<AtlasPlaceLabel> drawn;
    for (const AtlasPlace* place : candidates) {
        const QPointF point = viewport.project(place->lon, place->lat);
        // Same-name thinning: a kept place shadows its namesakes nearby even when it ends up undrawn.
        QList<QPointF>& namesakes = keptByName[place->name];
        const bool shadowed = std::any_of(namesakes.begin(), namesakes.end(), [&](const QPointF& other) {
            return std::hypot(other.x() - point.x(), other.y() - point.y()) < 28;
        });
        if (shadowed) continue;
        namesakes.append(point);

        AtlasPlaceLabel label;
        label.place = place;
        label.style = place->style();
        label.emphasised = filter.isEmphasised(*place);
        label.point = point;
        switch (label.style) {
            case AtlasPlace::Style::water:
            case AtlasPlace::Style::path:
            case AtlasPlace::Style::area: {
                if (!label.emphasised && !namesAtZoom(label.style, place->verseCount, viewport.zoom))
                    continue;
                const double size = placeLabelSize(label.style, place->verseCount) * labelScale;
                if (label.style == AtlasPlace::Style::area) {
                    label.text = place->name.toLower();
                    label.font = {AtlasLabelFont::Face::readingSmallCaps, size, QFont::Medium, false, 2.6};
                } else {
                    label.text = place->name;
                    label.font = {AtlasLabelFont::Face::reading, size, QFont::Normal, true};
                }
                const QSizeF s = measure(label.text, label.font);
                label.textRect =
                    QRectF(point.x() - s.width() / 2, point.y() - s.height() / 2, s.width(), s.height());
                break;
            }
            case AtlasPlace::Style::dot: {
                double textSize;
                QFont::Weight weight = QFont::Normal;
                if (label.emphasised) {
                    textSize = 13;
                    label.dotRadius = emphasisedDotRadius;
                    weight = QFont::DemiBold;
                } else if (place->verseCount > 60) {
                    textSize = 12.5;
                    label.dotRadius = 3.8;
                } else {
                    textSize = 11.5;
                    label.dotRadius = 2.8;
                }
                // An uncertain identification is not labelled as a certain one.
                label.text = place->isUncertain() ? place->name + QStringLiteral("?") : place->name;
                label.font = {AtlasLabelFont::Face::reading, textSize * labelScale, weight};
                const QSizeF s = measure(label.text, label.font);
                const double g = label.dotRadius + 3;
                const double w = s.width();
                const double h = s.height();
                const double x = point.x();
                const double y = point.y();
                const QPointF tries[] = {
                    {x + g, y - h / 2}, {x - g - w, y - h / 2}, {x - w / 2, y - g - h}, {x - w / 2, y + g}};
                label.textRect = QRectF(tries[0], s);
                bool placed = false;
                for (const QPointF& corner : tries) {
                    const QRectF text(corner, s);
                    if (bounds.contains(text) && free(text)) {
                        label.textRect = text;
                        placed = true;
                        break;
                    }
                }
                // An emphasised place always keeps its dot, but its name never overprints a name
                // placed before it (Zion on Jerusalem, Lasea on Fair Havens): a free position
                // outside the view, else no name at all for the lesser place. The place the reader
                // selected keeps its name wherever it falls.
                if (!placed && label.emphasised && filter.selectedPlaceID != place->id) {
                    const auto outside = std::find_if(std::begin(tries), std::end(tries),
                                                      [&](const QPointF& c) { return free(QRectF(c, s)); });
                    if (outside != std::end(tries)) {
                        label.textRect = QRectF(*outside, s);
                    } else {
                        label.text.clear();
                        const double r = label.dotRadius;
                        label.textRect = QRectF(x - r, y - r, 2 * r, 2 * r);
                    }
                }
                break;
            }
        }
        label.labelRect = grown(label.textRect);
        const bool dot = label.style == AtlasPlace::Style::dot;
        if (!label.emphasised) {
            if (labels.collides(label.labelRect)) continue;
            // Nor does a lesser name lie under a dot, or a lesser dot on a name, placed before it.
            if (dot ? labels.collides(disc(point, label.dotRadius)) : dots.collides(label.textRect)) continue;
        }
        // An emphasised water, road or area name that would cover another or lie under a dot is left
        // out (unless the reader selected it).
        if (label.emphasised && !dot && filter.selectedPlaceID != place->id &&
            (labels.collides(label.labelRect) || dots.collides(label.textRect)))
            continue;
        labels.append(label.labelRect);
        if (dot && !label.emphasised) dots.append(disc(point, label.dotRadius));
        drawn.append(label);
    }
    return drawn;
}

}  // namespace DodozadAre
