#pragma once
#include "DodozadAre/AtlasData.h"
#include "app/atlas/PlacePopoverContent.h"
#include "corpus/GeoStore.h"
#include "desk/MapFocus.h"

#include <QPointer>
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
namespace corpus {
class DictionaryStore;
struct DictionarySource;
}  // namespace corpus
namespace platform {
class Popover;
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
        std::optional<desk::MapFocus> focus;
        ViewportChange onViewportChange;
        double labelScale = 1;  // the interface text scale's factor
    };

    struct Coordinator {
        std::optional<QString> lastFocusID;
        QPointer<platform::Popover> popover;  // made at the first place click, then refilled
    };
    struct VerseTarget {
        std::int64_t book = 0;
        std::int64_t chapter = 0;
        std::int64_t verse = 0;
        bool operator==(const VerseTarget&) const = default;
    };

    // Makes the view from `fields`, then applies them as an update does.
    explicit AtlasMap(const Fields& fields, QWidget* parent = nullptr);
    ~AtlasMap() override;

    // The update: pushes the fields to the view (what is unchanged stays untouched).
    void apply(const Fields& fields);
    // Draws ahead the labels of a focus likely to come next (the next chapter's places), while idle.
    void prepare(const desk::MapFocus& focus);

    DodozadAre::AtlasMapView* view() const { return view_; }
    const Coordinator& coordinator() const { return coordinator_; }

    // The atlas data of the process: built from the first store asked, then the same for every view.
    static DodozadAre::AtlasData atlasData(const corpus::GeoStore& store);
    // Where opening a verse of a list goes: ids from 1,000,000 to 66,999,999 with a chapter of 1 or
    // more; the chapter clamped to the book's count, verse 0 read as 1.
    static std::optional<VerseTarget> verseTarget(
        std::int64_t id, const std::function<std::int64_t(std::int64_t)>& chapterCount);
    // The first of the source's headwords (three at most, by the place's name) that begins with the
    // name, ignoring case.
    static std::optional<PlacePopoverContent::Article> placeArticle(const corpus::DictionaryStore& store,
                                                                    const corpus::DictionarySource& source,
                                                                    const corpus::GeoPlace& place);
    // The text of a new place note: "Identified with …" (and its confidence below 0.999), then the
    // first eight mentions.
    static QString placeNoteText(const corpus::GeoPlace& place, const QStringList& mentionLabels);

    // The popover of a place clicked in the view (also for tests).
    void showPlacePopover(const DodozadAre::AtlasPlace& clicked, const QRectF& anchor);
    // A place chosen outside the map (a search hit): selected, labelled and its popover opened at
    // its point; nothing when the map does not hold it or has no size yet.
    void presentPlace(std::int64_t placeID);
    void openVerse(std::int64_t id);
    void openArticle(const QString& source, const QString& slug);
    void createPlaceNote(const corpus::GeoPlace& place, const QList<std::int64_t>& verses);

private:
    void closePopover();
    void applyJourney(const Fields& fields);
    void applyEra(const Fields& fields);

    DodozadAre::AtlasMapView* view_;
    Coordinator coordinator_;
    Fields fields_;  // the latest, for the click handlers
};

}  // namespace app
