#include "DodozadAre/AtlasMapView.h"

#include "DodozadAre/AtlasBaseMap.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace DodozadAre {

AtlasMapView::AtlasMapView(QWidget* parent)
    : QWidget(parent), baseMap_(std::make_shared<const AtlasBaseMap>(data_.features)) {
    setObjectName("atlasMapView");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    reportTimer_.setSingleShot(true);
    reportTimer_.setInterval(viewportReportIntervalMs);
    connect(&reportTimer_, &QTimer::timeout, this, &AtlasMapView::deliverViewportChange);
    settleTimer_.setSingleShot(true);
    settleTimer_.setInterval(settleMs);
    connect(&settleTimer_, &QTimer::timeout, this, &AtlasMapView::settle);
    // A picture drawn off the main thread is taken as soon as it is ready, and shown.
    underlayPoll_.setInterval(16);
    connect(&underlayPoll_, &QTimer::timeout, this, [this] {
        if (collectUnderlay()) update();
    });
    prepareTimer_.setInterval(0);
    connect(&prepareTimer_, &QTimer::timeout, this, &AtlasMapView::prepareSome);
}

AtlasMapView::~AtlasMapView() = default;

void AtlasMapView::setData(AtlasData data) {
    // The labels being prepared point into the old places.
    preparing_.clear();
    prepareTimer_.stop();
    data_ = std::move(data);
    terrainImage_.reset();
    if (data_.terrainPNG) {
        QImage image;
        if (image.loadFromData(*data_.terrainPNG))
            terrainImage_ = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    terrainLevels_ = terrainImage_ ? terrainLevelsOf(*terrainImage_) : QList<QImage>{};
    baseMap_ = std::make_shared<const AtlasBaseMap>(data_.features);
    ++baseGeneration_;
    ++dataGeneration_;
    update();
}

void AtlasMapView::setLabelScale(double scale) {
    // A NaN differs from everything, itself included.
    if (scale == labelScale_) return;
    labelScale_ = scale;
    // The kept letters hold on to the font engines of the old sizes.
    glyphOutlines_.clear();
    update();
}

void AtlasMapView::setShowsTerrain(bool shows) {
    showsTerrain_ = shows;
    update();
}

void AtlasMapView::setHighlighted(const QSet<std::int64_t>& ids) {
    filter_.highlighted = ids;
    update();
}

void AtlasMapView::setShowsOnlyHighlighted(bool only) {
    filter_.showsOnlyHighlighted = only;
    update();
}

void AtlasMapView::setJourney(std::optional<AtlasJourney> journey) {
    journey_ = std::move(journey);
    ++baseGeneration_;
    update();
}

void AtlasMapView::setEra(std::optional<AtlasEra> era) {
    era_ = std::move(era);
    ++baseGeneration_;
    ++eraGeneration_;
    update();
}

void AtlasMapView::setActiveWaypointOrd(std::optional<std::int64_t> ord) {
    activeWaypointOrd_ = ord;
    ++baseGeneration_;
    update();
}

void AtlasMapView::setEmptyIsolationNote(std::optional<QString> note) {
    emptyIsolationNote_ = std::move(note);
    update();
}

void AtlasMapView::setMeasureMode(bool on) {
    measureMode_ = on;
    if (!on) measurePoints_.clear();
    update();
}

void AtlasMapView::setSelectedPlaceID(std::optional<std::int64_t> id) {
    filter_.selectedPlaceID = id;
    update();
}

void AtlasMapView::setViewport(double lon, double lat, double zoom) {
    pendingFit_.reset();
    synced();
    viewport_.centerLon = lon;
    viewport_.centerLat = lat;
    viewport_.zoom = zoom;
    viewport_.clamp();
    update();
}

void AtlasMapView::fit(const QList<AtlasPlace>& places) {
    if (places.isEmpty()) return;
    synced();
    const AtlasViewport before = viewport_;
    viewport_.fit(places, fitCap());
    // A fit made while the view is hidden or not yet laid out (a trace arriving in a tab behind
    // another) is made again at each new size, until the reader moves the map.
    pendingFit_ = places;
    // A jump to new places (the map following the reader) repaints at once with the kept underlay
    // stretched, as a zoom step does, and draws it exactly once the worker's picture is in.
    if (!(viewport_ == before) && !underlay_.isNull()) {
        zooming_ = true;
        settleTimer_.start();
    }
    update();
}

double AtlasMapView::fitCap() const {
    // With only the highlighted places drawn there is no context to keep in view: they fill it.
    return filter_.showsOnlyHighlighted ? AtlasViewport::maxZoom : AtlasViewport::maxFitZoom;
}

void AtlasMapView::prepareFit(const QList<AtlasPlace>& places, const QSet<std::int64_t>& highlighted) {
    preparing_.clear();
    prepareTimer_.stop();
    if (places.isEmpty()) return;
    AtlasViewport view = synced();
    view.fit(places, fitCap());
    AtlasPlaceFilter filter = filter_;
    filter.highlighted = highlighted;
    const AtlasTextMeasurer measure = [this](const QString& text, const AtlasLabelFont& font) {
        return measureText(text, font);
    };
    AtlasLabelList labels;
    AtlasJourneyLayout::make(journey_, activeWaypointOrd_, view, labelScale_, measure, labels);
    preparing_ = layoutPlaceLabels(withoutEraNames(filter.visiblePlaces(data_.places, view), era_, filter),
                                   filter, view, labelScale_, measure, labels);
    if (!preparing_.isEmpty()) prepareTimer_.start();
}

void AtlasMapView::prepareSome() {
    // The labels are drawn as a repaint draws them, into a picture too small to keep anything but
    // the kept pictures of their names and dots; a few milliseconds at a time, so the window
    // never waits on it.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(devicePixelRatioF());
    QPainter painter(&scratch);
    painter.setRenderHint(QPainter::Antialiasing);
    QElapsedTimer clock;
    clock.start();
    qsizetype done = 0;
    while (done < preparing_.size() && clock.elapsed() < 4) {
        drawPlaces(painter, preparing_.mid(done, 1));
        ++done;
    }
    painter.end();
    preparing_.remove(0, done);
    if (preparing_.isEmpty()) prepareTimer_.stop();
}

void AtlasMapView::zoomAt(double factor, QPointF point) {
    pendingFit_.reset();
    zooming_ = true;
    settleTimer_.start();
    synced();
    viewport_.zoomAt(factor, point);
    update();
    scheduleViewportChange();
}

const AtlasPlace* AtlasMapView::hitTestPlace(QPointF point, double radius) const {
    return DodozadAre::hitTestPlace(visiblePlaces(), synced(), point, radius);
}

const AtlasJourneyPoint* AtlasMapView::hitTestWaypoint(QPointF point, double radius) const {
    if (!journey_) return nullptr;
    return DodozadAre::hitTestWaypoint(journey_->points, synced(), point, radius);
}

void AtlasMapView::addMeasurePoint(QPointF lonLat) {
    if (measurePoints_.size() >= 2) measurePoints_.clear();
    measurePoints_.append(lonLat);
    update();
}

void AtlasMapView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    viewport_.size = size();
    if (pendingFit_)
        viewport_.fit(*pendingFit_, fitCap());
    else
        viewport_.clamp();
    update();
}

void AtlasMapView::wheelEvent(QWheelEvent* event) {
    event->accept();
    const double factor = wheelZoomFactor(event->pixelDelta().y(), event->angleDelta().y());
    if (factor == 1) return;
    zoomAt(factor, event->position());
}

double AtlasMapView::wheelZoomFactor(double pixelDeltaY, double angleDeltaY) {
    // A touchpad gives pixel deltas, zoomed through as they come; a notched wheel gives 120 eighths
    // of a degree a notch, and four notches double the scale.
    if (pixelDeltaY != 0) return std::pow(1.004, pixelDeltaY);
    return std::pow(wheelNotchFactor, angleDeltaY / 120.0);
}

bool AtlasMapView::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            zoomAt(1 + gesture->value(), gesture->position());
            return true;
        }
    }
    return QWidget::event(event);
}

void AtlasMapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    lastDragPoint_ = event->position();
    dragDistance_ = 0;
}

void AtlasMapView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    // The second press of a double click zooms and leaves the press state alone; its release then
    // counts as a click.
    zoomAt(event->modifiers().testFlag(Qt::AltModifier) ? 0.6 : 1.6, event->position());
}

void AtlasMapView::mouseMoveEvent(QMouseEvent* event) {
    if (!lastDragPoint_ || !(event->buttons() & Qt::LeftButton)) return;
    if (!cursorPushed_) {
        cursorPushed_ = true;
        setCursor(Qt::ClosedHandCursor);
    }
    const QPointF delta = event->position() - *lastDragPoint_;
    dragDistance_ += std::abs(delta.x()) + std::abs(delta.y());
    synced();
    pendingFit_.reset();
    viewport_.pan(delta);
    update();
    scheduleViewportChange();
    lastDragPoint_ = event->position();
}

void AtlasMapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    if (cursorPushed_) {
        cursorPushed_ = false;
        unsetCursor();
    }
    const bool click = dragDistance_ < clickSlop;
    lastDragPoint_.reset();
    dragDistance_ = 0;
    if (click) clickAt(event->position());
}

void AtlasMapView::clickAt(QPointF point) {
    if (measureMode_) {
        const AtlasPlace* place = hitTestPlace(point);
        addMeasurePoint(place ? QPointF(place->lon, place->lat) : viewport_.unproject(point));
        return;
    }
    if (const AtlasJourneyPoint* waypoint = hitTestWaypoint(point)) {
        const AtlasJourneyPoint chosen = *waypoint;
        const QPointF p = viewport_.project(chosen.lon, chosen.lat);
        if (onWaypointClick_) onWaypointClick_(chosen, QRectF(p.x() - 7, p.y() - 7, 14, 14));
        return;
    }
    if (const AtlasPlace* hit = hitTestPlace(point)) {
        // A copy: the callback may replace the data the pointer points into.
        const AtlasPlace place = *hit;
        setSelectedPlaceID(place.id);
        const QPointF p = viewport_.project(place.lon, place.lat);
        if (onPlaceClick_) onPlaceClick_(place, QRectF(p.x() - 6, p.y() - 6, 12, 12));
        return;
    }
    setSelectedPlaceID(std::nullopt);
}

void AtlasMapView::scheduleViewportChange() {
    // Throttled: the first change of a burst starts the wait, later ones ride along.
    if (reportTimer_.isActive()) return;
    reportTimer_.start();
}

void AtlasMapView::deliverViewportChange() {
    if (onViewportChange_) onViewportChange_(viewport_.centerLon, viewport_.centerLat, viewport_.zoom);
}

QMenu* AtlasMapView::makeContextMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName("atlasContextMenu");
    QAction* copy = menu->addAction("Copy Map as Image");
    copy->setObjectName("atlasCopyMapImage");
    connect(copy, &QAction::triggered, this, &AtlasMapView::copyMapImage);
    return menu;
}

void AtlasMapView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = makeContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void AtlasMapView::copyMapImage() {
    const QImage image = grab().toImage();
    if (image.isNull()) return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || png.isEmpty()) return;
    // The clipboard is replaced only once the PNG exists.
    auto* mime = new QMimeData;
    mime->setData("image/png", png);
    QGuiApplication::clipboard()->setMimeData(mime);
}

void AtlasMapView::changeEvent(QEvent* event) {
    // The colours follow the appearance, which is read off the palette.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) update();
    QWidget::changeEvent(event);
}

}  // namespace DodozadAre
