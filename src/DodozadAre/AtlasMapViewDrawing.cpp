// The paint pass of the atlas, bottom layer to top, always over the whole view: sea, coast glow,
// land, lakes, terrain, era regions, rivers, coastlines, lake outlines, then the journey and place
// labels (sharing one list of occupied rectangles), the scale bar, the overview inset, the
// measurement and the note shown when nothing is isolated.
#include "DodozadAre/AtlasBaseMap.h"
#include "DodozadAre/AtlasMapView.h"
#include "DodozadAre/AtlasMeasure.h"
#include "DodozadAre/AtlasUnderlay.h"
#include "DodozadAre/Fonts.h"
#include "DodozadAre/Tokens.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace DodozadAre {

namespace {

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(alpha);
    return color;
}

QPen pen(const QColor& color, double width, Qt::PenCapStyle cap = Qt::FlatCap) {
    QPen p(color, width, Qt::SolidLine, cap, Qt::RoundJoin);
    return p;
}

// Qt counts dash lengths in pen widths.
QPen dashedPen(const QColor& color, double width, double on, double off, Qt::PenCapStyle cap = Qt::FlatCap) {
    QPen p(color, width, Qt::CustomDashLine, cap, Qt::MiterJoin);
    p.setDashPattern({on / width, off / width});
    return p;
}

// A new font of its own for the face (no copy of a kept one).
QFont makeFont(const AtlasLabelFont& spec) {
    QFont font;
    switch (spec.face) {
        case AtlasLabelFont::Face::ui:
            font = Fonts::ui(spec.size, spec.weight);
            break;
        case AtlasLabelFont::Face::reading:
            font = Fonts::readingFont(spec.italic, spec.size, spec.weight);
            break;
        case AtlasLabelFont::Face::readingSmallCaps:
            font = Fonts::readingSmallCaps(spec.size, spec.weight);
            break;
    }
    // Kerning is letter spacing; design points are the view's pixels.
    if (spec.letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, spec.letterSpacing);
    return font;
}

AtlasLabelFont eraFontSpec(double labelScale) {
    return AtlasLabelFont{AtlasLabelFont::Face::readingSmallCaps, 10 * labelScale, QFont::DemiBold, false,
                          2.0};
}

}  // namespace

QFont AtlasMapView::fontFor(const AtlasLabelFont& spec) const {
    const QString family = Fonts::readingFamily();
    if (family != fontsFamily_) {
        fontsFamily_ = family;
        fonts_.clear();
        ascents_.clear();
        textSizes_.clear();
        sprites_.clear();
        glyphOutlines_.clear();
    }
    auto found = fonts_.constFind(spec);
    if (found != fonts_.constEnd()) return *found;
    const QFont font = makeFont(spec);
    fonts_.insert(spec, font);
    return font;
}

QSizeF AtlasMapView::measureText(const QString& text, const AtlasLabelFont& spec) const {
    const QFont font = fontFor(spec);
    const auto key = qMakePair(text, spec);
    auto found = textSizes_.constFind(key);
    if (found != textSizes_.constEnd()) return *found;
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    textSizes_.insert(key, size);
    return size;
}

double AtlasMapView::ascentOf(const AtlasLabelFont& spec, const QFont& font) const {
    auto ascent = ascents_.constFind(spec);
    if (ascent == ascents_.constEnd()) ascent = ascents_.insert(spec, QFontMetricsF(font).ascent());
    return *ascent;
}

void AtlasMapView::drawText(QPainter& painter, const QString& text, const AtlasLabelFont& spec,
                            QPointF topLeft) {
    const QFont font = fontFor(spec);
    painter.setFont(font);
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + ascentOf(spec, font)), text);
}

void AtlasMapView::drawSprite(QPainter& painter, SpriteKey key, QPointF at, double pad, QSizeF size,
                              int steps, const std::function<void(QPainter&, QPointF)>& paint) {
    key.dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPointF whole(std::floor(at.x()), std::floor(at.y()));
    key.fractionX = int(std::floor((at.x() - whole.x()) * steps));
    key.fractionY = int(std::floor((at.y() - whole.y()) * steps));
    key.steps = steps;
    auto found = sprites_.constFind(key);
    if (found == sprites_.constEnd()) {
        if (sprites_.size() > 8000) sprites_.clear();
        const QSizeF extent = size + QSizeF(2 * pad, 2 * pad);
        QImage sprite((extent * key.dpr).toSize() + QSize(2, 2), QImage::Format_ARGB32_Premultiplied);
        sprite.setDevicePixelRatio(key.dpr);
        sprite.fill(Qt::transparent);
        QPainter p(&sprite);
        p.setRenderHint(QPainter::Antialiasing);
        // Each variant is drawn at the middle of the stretch of offsets it stands for.
        const double half = 0.5 / steps;
        paint(p, QPointF(pad + double(key.fractionX) / steps + half,
                         pad + double(key.fractionY) / steps + half));
        p.end();
        found = sprites_.insert(key, sprite);
    }
    painter.drawImage(whole - QPointF(pad, pad), *found);
}

void AtlasMapView::drawOutlinedText(QPainter& painter, const QString& text, const AtlasLabelFont& spec,
                                    QPointF topLeft, const QColor& land, const QColor& ink) {
    const QFont font = fontFor(spec);  // first: a new reading family empties the caches
    SpriteKey key;
    key.text = text;
    key.font = spec;
    key.first = land.rgba();
    key.second = ink.rgba();
    // Room for the outline, half of which lies outside the glyphs, and for overhanging glyphs.
    // One picture per label at whole pixels (as text is set on whole-pixel baselines anyway): a
    // wheel zoom moves every label to a new sub-pixel offset at each step, and shaping and stroking
    // them all again is the dearest part of the repaint.
    drawSprite(
        painter, key, topLeft, 4 + spec.size * 0.1, measureText(text, spec), 1,
        [&](QPainter& p, QPointF origin) {
            const QPainterPath glyphs =
                glyphOutlines_.text(font, text, QPointF(origin.x(), origin.y() + ascentOf(spec, font)));
            // The outline is 2.5 % of the font size wide: under a pixel at every label size.
            // The raster engine draws so thin a pen as a one-pixel line at the pen's fraction
            // of opacity, the same amount of land around each glyph; filling the stroke's
            // outline instead (thousands of offset curves) took most of a label's first
            // drawing, and a chapter's first visit draws a hundred labels.
            p.strokePath(glyphs, QPen(land, spec.size * 0.025, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
            p.fillPath(glyphs, ink);
        });
}

void AtlasMapView::drawDot(QPainter& painter, QPointF center, double radius, bool halo, const QColor& accent,
                           const QColor& land) {
    SpriteKey key;
    key.radius = radius;
    key.halo = halo;
    key.first = accent.rgba();
    key.second = land.rgba();
    // Quarter pixels for the discs, so a dot stays on its place: the few sizes soon have all
    // sixteen variants.
    drawSprite(painter, key, center, std::ceil(radius + 4) + 2, QSizeF(), 4, [&](QPainter& p, QPointF c) {
        p.setPen(Qt::NoPen);
        if (halo) {
            p.setBrush(withAlpha(accent, 0.25));
            p.drawEllipse(c, radius + 4, radius + 4);
        }
        p.setBrush(land);
        p.drawEllipse(c, radius + 1.2, radius + 1.2);
        p.setBrush(accent);
        p.drawEllipse(c, radius, radius);
    });
}

void AtlasMapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawMap(painter);
}

void AtlasMapView::drawMap(QPainter& painter) {
    viewport_.size = size();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    drawBaseCached(painter);

    AtlasLabelList labels;
    const AtlasTextMeasurer measure = [this](const QString& text, const AtlasLabelFont& font) {
        return measureText(text, font);
    };
    // The journey itself was drawn with the layers below; its tags and markers still keep the
    // place labels away.
    AtlasJourneyLayout::make(journey_, activeWaypointOrd_, viewport_, labelScale_, measure, labels);
    drawPlaces(painter, layoutPlaceLabels(withoutEraNames(visiblePlaces(), era_, filter_), filter_, viewport_,
                                          labelScale_, measure, labels));
    drawScaleBar(painter);
    drawOverview(painter);
    drawMeasurement(painter);
    drawIsolationNote(painter);
    painter.restore();
}

// The base map and the journey change only with the data, the zoom, the era, the journey, the
// terrain switch, the label scale and the appearance; a drag moves them by whole pixels. So the second
// repaint at one zoom draws them once into an image half a view larger on every side, and later repaints that
// are shifted by whole pixels within that margin copy from it: the same pixels, without stroking every coast
// again.
void AtlasMapView::drawBaseCached(QPainter& painter) {
    reusedUnderlay_ = false;
    // Without a journey the layers under the labels are the underlay alone, whose kept picture
    // already reaches half a view beyond every side: it is copied as it is, not copied again into
    // a cache first.
    if (!journey_) {
        collectUnderlay();
        drawBase(painter, viewport_);
        return;
    }
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    BaseKey key{Tokens::appearanceOf(palette()),
                showsTerrain_,
                baseGeneration_,
                viewport_.zoom,
                labelScale_,
                size(),
                dpr,
                Fonts::readingFamily()};
    const QPointF origin(
        viewport_.size.width() / 2 - viewport_.centerLon * viewport_.zoom,
        viewport_.size.height() / 2 + viewport_.centerLat * viewport_.zoom * AtlasViewport::latScale);
    const QPointF margin(width() / 2.0, height() / 2.0);
    if (baseCache_.key == key && !baseCache_.image.isNull()) {
        const QPointF shift = origin - baseCache_.origin;
        const QPointF whole(std::round(shift.x()), std::round(shift.y()));
        if (std::abs(shift.x() - whole.x()) < 1e-6 && std::abs(shift.y() - whole.y()) < 1e-6 &&
            std::abs(whole.x()) <= margin.x() && std::abs(whole.y()) <= margin.y()) {
            painter.drawImage(whole - margin, baseCache_.image);
            return;
        }
    }
    collectUnderlay();
    // The first repaint at a new zoom (as during a wheel zoom), and every repaint while a zoom
    // settles, draws directly.
    if (!(baseCache_.lastKey == key) || isSettling()) {
        baseCache_.lastKey = key;
        baseCache_.image = QImage();
        drawBase(painter, viewport_);
        return;
    }
    AtlasViewport wide = viewport_;
    wide.size = viewport_.size * 2;
    // The old cache's pixels are drawn over entirely; keeping its memory spares a jump of the map
    // (a followed chapter, a chosen place) from mapping tens of megabytes afresh.
    const QSize pixels = (wide.size * dpr).toSize();
    QImage image;
    if (baseCache_.image.size() == pixels && baseCache_.image.devicePixelRatio() == dpr &&
        baseCache_.image.format() == QImage::Format_ARGB32_Premultiplied) {
        image = std::move(baseCache_.image);
        baseCache_.image = QImage();
    } else {
        image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
    }
    {
        QPainter cache(&image);
        cache.setRenderHint(QPainter::Antialiasing);
        drawBase(cache, wide);
    }
    baseCache_.key = key;
    baseCache_.image = image;
    baseCache_.origin = origin;
    painter.drawImage(-margin, baseCache_.image);
}

void AtlasMapView::drawBase(QPainter& painter, const AtlasViewport& view) {
    drawUnderlay(painter, view);

    // The journey comes next in the pass and moves with the map like the layers below it.
    AtlasLabelList journeyLabels;
    drawJourney(painter, AtlasJourneyLayout::make(
                             journey_, activeWaypointOrd_, view, labelScale_,
                             [this](const QString& text, const AtlasLabelFont& font) {
                                 return measureText(text, font);
                             },
                             journeyLabels));
}

AtlasUnderlayInputs AtlasMapView::underlayInputs() const {
    const Appearance appearance = Tokens::appearanceOf(palette());
    QList<QColor> eraColors;
    if (era_)
        for (const AtlasEraRegion& region : era_->regions)
            eraColors.append(Tokens::speakerRotation().at(eraColorIndex(region.role)).resolve(appearance));
    return AtlasUnderlayInputs{baseMap_,
                               terrainImage_,
                               data_.terrainBounds,
                               showsTerrain_,
                               Tokens::mapSea().resolve(appearance),
                               Tokens::mapLand().resolve(appearance),
                               Tokens::mapCoastGlow().resolve(appearance),
                               terrainLevels_,
                               Tokens::rule().resolve(appearance),
                               era_,
                               eraColors,
                               makeFont(eraFontSpec(labelScale_))};
}

quint64 AtlasMapView::bareUnderlayKey(double dpr) const {
    return qHashMulti(0, int(Tokens::appearanceOf(palette())), showsTerrain_, dataGeneration_, size().width(),
                      size().height(), dpr);
}

quint64 AtlasMapView::underlayKey(double dpr) const {
    return qHashMulti(bareUnderlayKey(dpr), eraGeneration_, labelScale_, Fonts::readingFamily());
}

void AtlasMapView::drawUnderlay(QPainter& painter, const AtlasViewport& view) {
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const quint64 key = underlayKey(dpr);
    const quint64 bare = bareUnderlayKey(dpr);
    const auto blit = [&](const AtlasUnderlayPicture& picture) {
        painter.drawImage(picture.placedIn(view).topLeft(), picture.image);
    };
    if (underlay_.isExactFor(view, key)) return blit(underlay_);
    if (underlay_.isBareExactFor(view, bare)) {
        // Only the era, the label scale or the reading face changed: their layers are drawn now over
        // the kept picture of what lies under them, and the whole picture comes from the worker.
        painter.drawImage(underlay_.placedIn(view).topLeft(), underlay_.bare);
        paintEraAndLines(painter, view, underlayInputs());
        requestUnderlay(dpr);
        return;
    }
    if (!isSettling()) {
        // At rest: the picture of the view grown by half on every side, which also covers the
        // base cache's wide view at this centre.
        AtlasViewport grown = viewport_;
        grown.size = viewport_.size * 2;
        // No job is out, so the spare glow layer is the view's to use.
        underlay_ = renderUnderlay(underlayInputs(), grown, dpr, key, bare, std::move(underlay_.image),
                                   &spareGlow_, true, std::move(underlay_.bare));
        if (underlay_.isExactFor(view, key)) return blit(underlay_);
        // A view this picture does not hold (none the view draws itself) is drawn as it is.
        paintUnderlay(painter, view, underlayInputs(), spareGlow_);
        return;
    }
    // During a zoom: what is kept, stretched, over the whole extent's picture where it falls short.
    const QRectF bounds(QPointF(0, 0), view.size);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A picture of another era or label scale still shows the sea and the land where they are: a
    // jump that also changes the era shows the old one until the exact picture is in.
    const bool kept = !underlay_.isNull() && underlay_.bareKey == bare;
    if (!kept || !underlay_.placedIn(view).contains(bounds.adjusted(1, 1, -1, -1))) {
        painter.fillRect(bounds, Tokens::mapSea().resolve(Tokens::appearanceOf(palette())));
        if (!overviewUnderlay_.isNull() && overviewUnderlay_.bareKey == bare)
            painter.drawImage(overviewUnderlay_.placedIn(view), overviewUnderlay_.image);
    }
    if (kept) painter.drawImage(underlay_.placedIn(view), underlay_.image);
    painter.restore();
    reusedUnderlay_ = true;
    requestUnderlay(dpr);
}

void AtlasMapView::requestUnderlay(double dpr) {
    if (underlayPending()) return;  // taken first; the next repaint asks for the newest viewport
    const quint64 key = underlayKey(dpr);
    const quint64 bare = bareUnderlayKey(dpr);
    if (underlay_.isExactFor(viewport_, key)) return;
    AtlasViewport grown = viewport_;
    grown.size = viewport_.size * 2;
    const bool needsOverview = overviewUnderlay_.isNull() || overviewUnderlay_.key != key;
    underlayJob_ =
        std::async(std::launch::async, [inputs = underlayInputs(), grown, dpr, key, bare, needsOverview,
                                        reuse = std::move(spareUnderlay_), reuseBare = std::move(spareBare_),
                                        glow = std::move(spareGlow_)]() mutable {
            UnderlayJob job;
            job.picture = renderUnderlay(inputs, grown, dpr, key, bare, std::move(reuse), &glow, true,
                                         std::move(reuseBare));
            if (needsOverview)
                job.overview = renderUnderlay(inputs, overviewUnderlayViewport(), 1, key, bare);
            job.glow = std::move(glow);
            return job;
        });
    underlayPoll_.start();
}

bool AtlasMapView::collectUnderlay() {
    if (!underlayPending() || underlayJob_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    UnderlayJob job = underlayJob_.get();
    underlayPoll_.stop();
    spareGlow_ = std::move(job.glow);
    // What the view shows may have changed meanwhile (appearance, terrain, data, size).
    if (job.picture.key == underlayKey(job.picture.image.devicePixelRatio())) {
        spareUnderlay_ = std::move(underlay_.image);
        spareBare_ = std::move(underlay_.bare);
        underlay_ = std::move(job.picture);
        if (!job.overview.isNull()) overviewUnderlay_ = std::move(job.overview);
    } else {
        spareUnderlay_ = std::move(job.picture.image);
        spareBare_ = std::move(job.picture.bare);
    }
    return true;
}

void AtlasMapView::settle() {
    zooming_ = false;
    // The resting picture is drawn off the main thread too; until it is in, repaints stretch.
    requestUnderlay(devicePixelRatioF());
    update();
}

void AtlasMapView::drawJourney(QPainter& painter, const AtlasJourneyLayout& layout) {
    if (layout.isEmpty()) return;
    const Appearance appearance = Tokens::appearanceOf(palette());
    const QColor accent = Tokens::accent().resolve(appearance);
    const QColor land = Tokens::mapLand().resolve(appearance);
    const QColor ink = Tokens::ink().resolve(appearance);
    const QPolygonF route(layout.route);

    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen(withAlpha(land, 0.9), 4, Qt::RoundCap));
    painter.drawPolyline(route);
    painter.setPen(dashedPen(withAlpha(accent, 0.8), 2, 7, 5, Qt::RoundCap));
    painter.drawPolyline(route);
    painter.restore();

    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    for (const AtlasJourneyLayout::Arrow& arrow : layout.arrows)
        painter.drawPolygon(QPolygonF({arrow.tip, arrow.left, arrow.right}));

    for (const AtlasJourneyLayout::Waypoint& w : layout.waypoints) {
        const double r = w.radius;
        if (w.active) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(accent, 0.22));
            painter.drawEllipse(w.center, 23, 23);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(pen(accent, 2.5));
            painter.drawEllipse(w.center, 16, 16);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(land);
        painter.drawEllipse(w.center, r + 1.8, r + 1.8);
        painter.setBrush(accent);
        painter.drawEllipse(w.center, r, r);
        if (!w.active) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(pen(withAlpha(accent, 0.35), 1));
            painter.drawEllipse(w.center, r + 2.2, r + 2.2);
        }
        const QSizeF n = measureText(w.number, w.numberFont);
        painter.setPen(land);
        drawText(painter, w.number, w.numberFont, w.center - QPointF(n.width() / 2, n.height() / 2));
        if (w.tag) {
            painter.setBrush(withAlpha(land, 0.86));
            painter.setPen(w.active ? pen(withAlpha(accent, 0.55), 1) : QPen(Qt::NoPen));
            painter.drawRoundedRect(w.tag->backing, 5, 5);
            painter.setPen(w.active ? accent : ink);
            drawText(painter, w.tag->text, w.tag->font, w.tag->textRect.topLeft());
        }
    }
}

void AtlasMapView::drawPlaces(QPainter& painter, const QList<AtlasPlaceLabel>& labels) {
    const Appearance appearance = Tokens::appearanceOf(palette());
    const QColor ink = Tokens::ink().resolve(appearance);
    const QColor accent = Tokens::accent().resolve(appearance);
    const QColor land = Tokens::mapLand().resolve(appearance);
    const QColor muted = Tokens::muted().resolve(appearance);
    for (const AtlasPlaceLabel& label : labels) {
        if (label.style != AtlasPlace::Style::dot) {
            const double mutedAlpha = label.style == AtlasPlace::Style::area ? 0.75 : 0.85;
            painter.setPen(label.emphasised ? accent : withAlpha(muted, mutedAlpha));
            drawText(painter, label.text, label.font, label.textRect.topLeft());
            continue;
        }
        const double r = label.dotRadius;
        if (label.place && label.place->isUncertain()) {
            // Hollow: where the place stood is not known for sure.
            painter.setBrush(withAlpha(accent, label.emphasised ? 0.25 : 0.0));
            painter.setPen(Qt::NoPen);
            if (label.emphasised) painter.drawEllipse(label.point, r + 4, r + 4);
            painter.setBrush(land);
            painter.setPen(QPen(accent, 1.6));
            painter.drawEllipse(label.point, r, r);
        } else {
            drawDot(painter, label.point, r, label.emphasised, accent, land);
        }
        if (!label.text.isEmpty())
            drawOutlinedText(painter, label.text, label.font, label.textRect.topLeft(), land,
                             label.emphasised ? ink : withAlpha(ink, 0.92));
    }
}

void AtlasMapView::drawScaleBar(QPainter& painter) {
    const QColor muted = Tokens::muted().resolve(Tokens::appearanceOf(palette()));
    const QColor land = Tokens::mapLand().resolve(Tokens::appearanceOf(palette()));
    const AtlasScaleBar bar = AtlasScaleBar::at(viewport_.centerLat, viewport_.zoom);
    const double y = height() - 22;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(land, 0.8));
    painter.drawRoundedRect(QRectF(8, y - 14, bar.length + 12, 26), 5, 5);
    painter.setBrush(muted);
    painter.drawRect(QRectF(14, y, bar.length, 1.5));
    painter.drawRect(QRectF(14, y - 3, 1.5, 3));
    painter.drawRect(QRectF(14 + bar.length - 1.5, y - 3, 1.5, 3));
    painter.setPen(muted);
    drawText(painter, bar.label(), {AtlasLabelFont::Face::ui, 8.5, QFont::DemiBold}, QPointF(14, y - 13));
}

void AtlasMapView::drawOverview(QPainter& painter) {
    if (!(viewport_.zoom > 45)) return;
    const Appearance appearance = Tokens::appearanceOf(palette());
    const QRectF frame(width() - 160, 12, 148, 82);
    const auto inset = [&](double lon, double lat) {
        return QPointF(frame.left() + (lon - AtlasViewport::westLon) / 40.5 * 148,
                       frame.top() + (AtlasViewport::northLat - lat) / 20 * 82);
    };
    QPainterPath rounded;
    rounded.addRoundedRect(frame, 5, 5);
    // The inset's sea and land change only with the data, the appearance and the pixel ratio, and
    // filling every land outline again took as long as the labels of a chapter already seen. The
    // frame sits on whole pixels, so the kept picture lands on the same pixels.
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const quint64 key = qHashMulti(0, int(appearance), dataGeneration_, dpr);
    if (overviewInset_.isNull() || overviewInsetKey_ != key) {
        overviewInset_ = QImage((frame.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        overviewInset_.setDevicePixelRatio(dpr);
        overviewInset_.fill(Qt::transparent);
        overviewInsetKey_ = key;
        QPainter p(&overviewInset_);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-frame.topLeft());
        p.setPen(Qt::NoPen);
        p.fillPath(rounded, Tokens::mapSea().resolve(appearance));
        p.setClipPath(rounded, Qt::IntersectClip);
        p.setBrush(Tokens::mapLand().resolve(appearance));
        for (const QPolygonF& polygon : baseMap_->coarseLand()) {
            QPolygonF mapped(polygon.size());
            for (qsizetype i = 0; i < polygon.size(); ++i) mapped[i] = inset(polygon[i].x(), polygon[i].y());
            p.drawPolygon(mapped, Qt::WindingFill);
        }
    }
    painter.drawImage(frame.topLeft(), overviewInset_);
    const double hw = viewport_.halfWidth();
    const double hh = viewport_.halfHeight();
    QRectF view(inset(viewport_.centerLon - hw, viewport_.centerLat + hh),
                inset(viewport_.centerLon + hw, viewport_.centerLat - hh));
    view.setWidth(std::max(4.0, view.width()));
    view.setHeight(std::max(4.0, view.height()));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen(Tokens::accent().resolve(appearance), 1.2));
    painter.drawRect(view);
    painter.setPen(pen(Tokens::rule().resolve(appearance), 1));
    painter.drawPath(rounded);
}

void AtlasMapView::drawMeasurement(QPainter& painter) {
    if (!measureMode_ || measurePoints_.isEmpty()) return;
    const Appearance appearance = Tokens::appearanceOf(palette());
    const QColor accent = Tokens::accent().resolve(appearance);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    for (const QPointF& point : measurePoints_)
        painter.drawEllipse(viewport_.project(point.x(), point.y()), 4, 4);
    if (measurePoints_.size() != 2) return;
    const QPointF a = viewport_.project(measurePoints_[0].x(), measurePoints_[0].y());
    const QPointF b = viewport_.project(measurePoints_[1].x(), measurePoints_[1].y());
    painter.save();
    painter.setPen(dashedPen(accent, 1.5, 3, 3));
    painter.drawLine(a, b);
    painter.restore();

    const double km = greatCircleKm(measurePoints_[0].x(), measurePoints_[0].y(), measurePoints_[1].x(),
                                    measurePoints_[1].y());
    const QString text = walkingLabel(km);
    const AtlasLabelFont font{AtlasLabelFont::Face::ui, 10, QFont::DemiBold};
    const QSizeF s = measureText(text, font);
    const QPointF mid = (a + b) / 2;
    const QRectF textRect(mid.x() - s.width() / 2, mid.y() - s.height() - 8, s.width(), s.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(Tokens::mapLand().resolve(appearance), 0.9));
    painter.drawRoundedRect(textRect.adjusted(-6, -3, 6, 3), 5, 5);
    painter.setPen(Tokens::ink().resolve(appearance));
    drawText(painter, text, font, textRect.topLeft());
}

void AtlasMapView::drawIsolationNote(QPainter& painter) {
    if (!filter_.showsOnlyHighlighted || !filter_.highlighted.isEmpty() || filter_.selectedPlaceID ||
        journey_ || !emptyIsolationNote_)
        return;
    const Appearance appearance = Tokens::appearanceOf(palette());
    const AtlasLabelFont font{AtlasLabelFont::Face::reading, 13, QFont::Normal, true};
    const QSizeF s = measureText(*emptyIsolationNote_, font);
    const QPointF mid(width() / 2.0, height() / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(Tokens::mapLand().resolve(appearance), 0.85));
    painter.drawRoundedRect(
        QRectF(mid.x() - s.width() / 2 - 12, mid.y() - s.height() / 2 - 7, s.width() + 24, s.height() + 14),
        7, 7);
    painter.setPen(Tokens::muted().resolve(appearance));
    drawText(painter, *emptyIsolationNote_, font, QPointF(mid.x() - s.width() / 2, mid.y() - s.height() / 2));
}

}  // namespace DodozadAre
