#pragma once
#include "DodozadAre/AtlasData.h"
#include "app/atlas/MapFocus.h"
#include "corpus/GeoStore.h"

#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace DodozadAre {
class AtlasMapView;
}
namespace desk {
class LayoutController;
}

namespace app {

// The host of the drawn atlas inside a map tab: it makes the atlas view once, with the process-wide
// atlas data and the tab's saved viewport, and afterwards pushes the tab's choices to it, applying a
// new focus once by its id. The coordinator keeps what lives as long as the view.
class AtlasMap : public QWidget {
    Q_OBJECT
public:
    using TracedJourney = std::pair<QString, QList<corpus::GeoJourneyPoint>>;
    using ViewportChange = std::function<void(double lon, double lat, double zoom)>;

    // What the map tab fills at each evaluation, in this order.
    struct Fields {
        const corpus::GeoStore* store = nullptr;
        desk::LayoutController* controller = nullptr;
        std::optional<QString> savedViewport;  // "lon,lat,zoom"; read only when the view is made
        bool showsOnlyHighlighted = false;
        bool measuring = false;
        std::optional<QString> eraID;
        bool terrainOn = true;
        std::optional<std::int64_t> activeStepOrd;
        std::optional<TracedJourney> tracedJourney;  // passed while the journey choice is "trace"
        QString emptyNote;
        std::optional<QString> journeyID;  // a journey's id, or "trace"
        std::optional<MapFocus> focus;
        ViewportChange onViewportChange;
        double labelScale = 1;  // the interface text scale's factor
    };

    struct Coordinator {
        std::optional<QString> lastFocusID;
    };

    // Makes the view from `fields`, then applies them as an update does.
    explicit AtlasMap(const Fields& fields, QWidget* parent = nullptr);
    ~AtlasMap() override;

    // The update: pushes the fields to the view (what is unchanged stays untouched).
    void apply(const Fields& fields);

    DodozadAre::AtlasMapView* view() const { return view_; }
    const Coordinator& coordinator() const { return coordinator_; }

    // The atlas data of the process: built from the first store asked, then the same for every view.
    static DodozadAre::AtlasData atlasData(const corpus::GeoStore& store);
    // Exactly three finite numbers among the pieces between commas (empty or unparsable pieces
    // dropped), as (longitude, latitude, zoom).
    static std::optional<std::array<double, 3>> parseViewport(const QString& text);
    // Coordinate pairs as the view may read them: pairs of fewer than two numbers or with a
    // non-finite one dropped. The coordinates come from a downloadable database.
    static QList<QList<double>> soundPairs(const QList<QList<double>>& coords);

private:
    void applyJourney(const Fields& fields);
    void applyEra(const Fields& fields);

    DodozadAre::AtlasMapView* view_;
    Coordinator coordinator_;
};

}  // namespace app
