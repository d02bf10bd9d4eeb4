#pragma once
#include "DodozadAre/AtlasData.h"
#include "DodozadAre/AtlasGlyphOutlines.h"
#include "DodozadAre/AtlasLabelLayout.h"
#include "DodozadAre/AtlasPlaceFilter.h"
#include "DodozadAre/AtlasUnderlay.h"
#include "DodozadAre/AtlasViewport.h"
#include "DodozadAre/Tokens.h"

#include <QImage>
#include <QPainterPath>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <future>
#include <memory>
#include <optional>

class QMenu;
class QPainter;

namespace DodozadAre {

class AtlasBaseMap;

// The drawn atlas: the Bible lands between 8° and 48.5° east and 23.5° and 43.5° north, with
// terrain, era boundaries, a journey, places and a walking-distance ruler. The caller fills the
// properties and callbacks; every setter only asks for a repaint, so a burst of sets draws once.
// The reader pans by dragging, zooms with the wheel, a pinch or a double click (Alt: out), clicks
// places and waypoints, and the viewport the gestures leave is reported at most once per 0.7 s
// (throttled, not debounced; setViewport, fit, resizing and property sets never report).
class AtlasMapView : public QWidget {
    Q_OBJECT
public:
    using WaypointClick = std::function<void(const AtlasJourneyPoint& point, const QRectF& anchor)>;
    using PlaceClick = std::function<void(const AtlasPlace& place, const QRectF& anchor)>;
    using ViewportChange = std::function<void(double lon, double lat, double zoom)>;

    static constexpr int viewportReportIntervalMs = 700;
    // How far a press may wander (horizontal plus vertical path) and still be a click.
    static constexpr double clickSlop = 4;
    // One notch of a mouse wheel: four double the scale.
    static constexpr double wheelNotchFactor = 1.189207115002721;  // 2^(1/4)
    // The zoom factor of a wheel event's vertical deltas (pixels from a touchpad, else eighths of a
    // degree); 1 for none.
    static double wheelZoomFactor(double pixelDeltaY, double angleDeltaY);
    static constexpr double placeHitRadius = 14;
    static constexpr double waypointHitRadius = 12;

    explicit AtlasMapView(QWidget* parent = nullptr);
    ~AtlasMapView() override;

    // Decodes the terrain PNG at every set, also when the bytes did not change.
    const AtlasData& data() const { return data_; }
    void setData(AtlasData data);
    // None when the data has no terrain bytes or they are not an image.
    const std::optional<QImage>& terrainImage() const { return terrainImage_; }

    double labelScale() const { return labelScale_; }
    // Repaints only when the value changes (a NaN always counts as a change).
    void setLabelScale(double scale);
    bool showsTerrain() const { return showsTerrain_; }
    void setShowsTerrain(bool shows);
    const QSet<std::int64_t>& highlighted() const { return filter_.highlighted; }
    void setHighlighted(const QSet<std::int64_t>& ids);
    bool showsOnlyHighlighted() const { return filter_.showsOnlyHighlighted; }
    void setShowsOnlyHighlighted(bool only);
    const std::optional<AtlasJourney>& journey() const { return journey_; }
    void setJourney(std::optional<AtlasJourney> journey);
    const std::optional<AtlasEra>& era() const { return era_; }
    void setEra(std::optional<AtlasEra> era);
    std::optional<std::int64_t> activeWaypointOrd() const { return activeWaypointOrd_; }
    void setActiveWaypointOrd(std::optional<std::int64_t> ord);
    const std::optional<QString>& emptyIsolationNote() const { return emptyIsolationNote_; }
    void setEmptyIsolationNote(std::optional<QString> note);
    void setOnWaypointClick(WaypointClick callback) { onWaypointClick_ = std::move(callback); }
    bool measureMode() const { return measureMode_; }
    // Turning it off empties the measuring points.
    void setMeasureMode(bool on);
    // (longitude, latitude) of the 0, 1 or 2 measuring points.
    const QList<QPointF>& measurePoints() const { return measurePoints_; }
    std::optional<std::int64_t> selectedPlaceID() const { return filter_.selectedPlaceID; }
    void setSelectedPlaceID(std::optional<std::int64_t> id);
    void setOnPlaceClick(PlaceClick callback) { onPlaceClick_ = std::move(callback); }
    void setOnViewportChange(ViewportChange callback) { onViewportChange_ = std::move(callback); }

    double centerLon() const { return viewport_.centerLon; }
    double centerLat() const { return viewport_.centerLat; }
    double zoom() const { return viewport_.zoom; }
    static double latScale() { return AtlasViewport::latScale; }
    // The projection as it stands (centre, zoom and the view's size).
    const AtlasViewport& viewport() const { return synced(); }

    // Restores a viewport (clamped); no report.
    void setViewport(double lon, double lat, double zoom);
    // Frames the places (clamped, at most zoom 220); an empty list does nothing; no report.
    void fit(const QList<AtlasPlace>& places);
    // How close a fit may come: closer while only the highlighted places are drawn.
    double fitCap() const;
    // Draws ahead, a few labels at a time while the event loop is idle, the names and dots of the
    // view that fit(places) would show with `highlighted` marked: a chapter's first visit shapes and
    // outlines a hundred names, which is most of its frame, and the jump then only copies them.
    void prepareFit(const QList<AtlasPlace>& places, const QSet<std::int64_t>& highlighted);
    bool isPreparing() const { return !preparing_.isEmpty(); }
    // Zooms about a view point as a gesture does, and schedules the report.
    void zoomAt(double factor, QPointF point);

    QList<const AtlasPlace*> visiblePlaces() const { return filter_.visiblePlaces(data_.places, synced()); }
    bool isPlaceShown(const AtlasPlace& place, double halfWidth, double halfHeight) const {
        return filter_.isPlaceShown(place, synced(), halfWidth, halfHeight);
    }
    const AtlasPlace* hitTestPlace(QPointF point, double radius = placeHitRadius) const;
    const AtlasJourneyPoint* hitTestWaypoint(QPointF point, double radius = waypointHitRadius) const;
    // A measuring click: a third point starts a new measurement.
    void addMeasurePoint(QPointF lonLat);

    // The context menu: one item, "Copy Map as Image". The caller owns it.
    QMenu* makeContextMenu();
    // Puts a PNG of the view ("image/png") on the clipboard; leaves it untouched when encoding fails.
    void copyMapImage();

    // The whole paint pass into `painter` over the view's bounds (also used to render offscreen).
    void drawMap(QPainter& painter);

    // Tests shorten the report's wait.
    void setViewportReportInterval(int ms) { reportTimer_.setInterval(ms); }
    bool isViewportReportScheduled() const { return reportTimer_.isActive(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void scheduleViewportChange();
    void deliverViewportChange();
    void clickAt(QPointF point);
    QSizeF measureText(const QString& text, const AtlasLabelFont& font) const;
    QFont fontFor(const AtlasLabelFont& font) const;
    double ascentOf(const AtlasLabelFont& spec, const QFont& font) const;

    // Layers of the paint pass.
    void drawBaseCached(QPainter& painter);
    // The layers under the places: the underlay and the journey.
    void drawBase(QPainter& painter, const AtlasViewport& view);
    // Sea, coast glow, land, lakes, terrain, the era and the lines: the kept picture when it fits
    // `view`; at rest one drawn now; during a zoom or a jump the nearest kept picture stretched while
    // the exact one is drawn off the main thread.
    void drawUnderlay(QPainter& painter, const AtlasViewport& view);
    void drawJourney(QPainter& painter, const AtlasJourneyLayout& layout);
    void drawPlaces(QPainter& painter, const QList<AtlasPlaceLabel>& labels);
    void drawScaleBar(QPainter& painter);
    void drawOverview(QPainter& painter);
    void drawMeasurement(QPainter& painter);
    void drawIsolationNote(QPainter& painter);
    void drawText(QPainter& painter, const QString& text, const AtlasLabelFont& font, QPointF topLeft);

    AtlasData data_;
    std::optional<QImage> terrainImage_;
    QList<QImage> terrainLevels_;
    double labelScale_ = 1;
    bool showsTerrain_ = true;
    AtlasPlaceFilter filter_;  // highlighted, selectedPlaceID, showsOnlyHighlighted
    std::optional<AtlasJourney> journey_;
    std::optional<AtlasEra> era_;
    std::optional<std::int64_t> activeWaypointOrd_;
    std::optional<QString> emptyIsolationNote_;
    WaypointClick onWaypointClick_;
    bool measureMode_ = false;
    QList<QPointF> measurePoints_;
    PlaceClick onPlaceClick_;
    ViewportChange onViewportChange_;
    // Its size follows the widget's even before a hidden widget gets its resize event.
    mutable AtlasViewport viewport_;
    const AtlasViewport& synced() const {
        viewport_.size = size();
        return viewport_;
    }

    // Press state: idle (no point) → pressed → dragging (cursor closed) → idle at release.
    std::optional<QPointF> lastDragPoint_;
    double dragDistance_ = 0;
    std::optional<QList<AtlasPlace>> pendingFit_;
    bool cursorPushed_ = false;
    // The pending report: a single-shot timer owned by the view, so it dies with it.
    QTimer reportTimer_;

    std::shared_ptr<const AtlasBaseMap> baseMap_;
    // What the layers under the labels depend on besides the viewport's position.
    struct BaseKey {
        Appearance appearance = Appearance::light;
        bool showsTerrain = true;
        quint64 generation = 0;  // data, era, journey and active waypoint
        double zoom = 0;
        double labelScale = 1;
        QSize size;
        double dpr = 1;
        QString readingFamily;
        bool operator==(const BaseKey&) const = default;
    };
    struct BaseCache {
        BaseKey key;
        BaseKey lastKey;  // of the last repaint, cached or not
        QImage image;     // the view grown by half its size on every side
        QPointF origin;   // the projection's offset when it was drawn
    };
    BaseCache baseCache_;
    // The underlay (sea, coast glow, land, lakes, terrain, the era, rivers, coasts and lake shores)
    // as last drawn, over the view grown by half on every side. The glow's thousands of wide strokes,
    // the land, the scaled relief and the tens of thousands of coast and river segments are most of a
    // repaint at a new zoom. So a zoom gesture never draws them on the main thread: each step
    // stretches the kept picture (or the whole extent's, when a fast zoom out leaves the kept one),
    // while the picture for the newest viewport is drawn on a worker thread and taken at the first
    // repaint after it is ready. Once the zoom has rested for `settleMs` and the exact picture is in,
    // the map is drawn exactly again. Any other change of the viewport draws at once.
    AtlasUnderlayInputs underlayInputs() const;
    quint64 underlayKey(double dpr) const;
    // The key of what lies under the era and the lines.
    quint64 bareUnderlayKey(double dpr) const;
    void requestUnderlay(double dpr);
    // Takes a finished picture; true when one came.
    bool collectUnderlay();
    bool underlayPending() const { return underlayJob_.valid(); }
    void settle();
    struct UnderlayJob {
        AtlasUnderlayPicture picture;
        AtlasUnderlayPicture overview;  // null when the kept one still serves
        QImage glow;                    // the worker's glow layer, handed back for the next job
    };
    AtlasUnderlayPicture underlay_;
    // The buffers of a picture the view let go and of the worker's glow layer, handed to the next
    // job: each is as large as four views, and a fresh one at every move of the reader cost more in
    // page faults (and its release in unmapping on the main thread) than drawing into it.
    QImage spareUnderlay_;
    QImage spareBare_;
    QImage spareGlow_;
    AtlasUnderlayPicture overviewUnderlay_;
    std::future<UnderlayJob> underlayJob_;
    QTimer underlayPoll_;
    bool zooming_ = false;
    quint64 dataGeneration_ = 0;
    quint64 eraGeneration_ = 0;
    QTimer settleTimer_;

public:
    static constexpr int settleMs = 150;
    // Whether the last repaint stretched a kept underlay (an exact one follows once the zoom rests).
    bool lastRepaintReusedUnderlay() const { return reusedUnderlay_; }
    // Whether the view waits for a resting zoom or an underlay drawn off the main thread.
    bool isSettling() const { return zooming_ || underlayPending(); }

private:
    bool reusedUnderlay_ = false;
    quint64 baseGeneration_ = 0;
    // Text sizes by (text, face) for the fonts of the current reading family.
    mutable QHash<QPair<QString, AtlasLabelFont>, QSizeF> textSizes_;
    mutable QHash<AtlasLabelFont, QFont> fonts_;
    mutable QHash<AtlasLabelFont, double> ascents_;
    // A place's dot, and a dot label's name outlined in land and filled, are each drawn once into a
    // small image at their sub-pixel offset (a dot in quarter pixels, a label at whole pixels) and
    // copied at whole pixels afterwards:
    // shaping and stroking text and filling discs are the dearest part of a repaint, and the same
    // marks come back at the same offsets. The key holds everything the picture depends on.
    struct SpriteKey {
        QString text;  // empty for a dot
        AtlasLabelFont font;
        double radius = 0;
        bool halo = false;
        QRgb first = 0;  // land for a label, accent for a dot
        QRgb second = 0;
        int fractionX = 0;
        int fractionY = 0;
        int steps = 1;  // variants per pixel on each axis
        double dpr = 1;
        bool operator==(const SpriteKey&) const = default;
        friend size_t qHash(const SpriteKey& k, size_t seed = 0) {
            return qHashMulti(seed, k.text, k.font, k.radius, k.halo, k.first, k.second, k.fractionX,
                              k.fractionY, k.steps, k.dpr);
        }
    };
    mutable QHash<SpriteKey, QImage> sprites_;
    // Copies the sprite of `key` with its origin at `at`, rounded to 1/`steps` of a pixel; `paint`
    // draws it at a given origin the first time, into an image reaching `pad` beyond a box of `size`
    // from the origin.
    void drawSprite(QPainter& painter, SpriteKey key, QPointF at, double pad, QSizeF size, int steps,
                    const std::function<void(QPainter&, QPointF origin)>& paint);
    void drawDot(QPainter& painter, QPointF center, double radius, bool halo, const QColor& accent,
                 const QColor& land);
    void drawOutlinedText(QPainter& painter, const QString& text, const AtlasLabelFont& font, QPointF topLeft,
                          const QColor& land, const QColor& ink);
    mutable QString fontsFamily_;
    // The labels prepareFit still has to draw, and the idle pass drawing them.
    QList<AtlasPlaceLabel> preparing_;
    QTimer prepareTimer_;
    void prepareSome();
    // The overview inset's sea and land, and what they were drawn for.
    QImage overviewInset_;
    quint64 overviewInsetKey_ = 0;
    // The outlines of the letters of the labels drawn so far, for the next new label.
    mutable AtlasGlyphOutlines glyphOutlines_;
};

}  // namespace DodozadAre
