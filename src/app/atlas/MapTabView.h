#pragma once
#include "app/atlas/AtlasMap.h"
#include "app/atlas/MapMenuButton.h"
#include "app/tabs/TabBody.h"
#include "corpus/GeoStore.h"
#include "desk/MapFocus.h"
#include "desk/MapTabState.h"
#include "desk/StudyThreads.h"

#include <QMap>
#include <QPointer>
#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace desk {
class LayoutController;
}
namespace platform {
class Settings;
}

namespace app {

struct PaneEnvironment;
class MapStepBar;

// The body of a map tab: the header (search and toolbar) over the atlas. What should survive a
// relaunch lives in the tab's state and is written only through the controller; the search, the
// hits, the focus, the step and measuring live as long as this view.
class MapTabView : public TabBody {
    Q_OBJECT
public:
    using Points = desk::MapTabState::Points;

    MapTabView(const PaneEnvironment& env, const layout_model::Pane& pane,
               const layout_model::TabDescriptor& tab, QWidget* parent = nullptr);
    ~MapTabView() override;

    void refresh(const layout_model::Pane& pane, const layout_model::TabDescriptor& tab) override;

    // --- Operations ---
    void followReader();
    void selectJourney(const corpus::GeoJourney& journey);
    void clearJourney();
    void reselectTracedJourney(const Points& points);
    // The leg to a stop (the stop alone for the first) shown and stepped to, without moving the reader.
    void showLeg(std::int64_t i, const Points& points);
    void stepToLeg(std::int64_t index, const Points& points);
    void stepBack();
    void stepForward();
    void setEraOption(const QString& value);
    void selectEra(const corpus::GeoEra& era);
    void setPlaceFilter(const QString& value);
    QString placeFilterValue() const;
    void toggleTerrain();
    void toggleMeasuring();
    void searchPlaces(const QString& query);
    void focusSearchResult(const corpus::GeoPlace& place);
    void saveViewport(double lon, double lat, double zoom);
    void activatePane();

    // --- What the view shows now (tests) ---
    // The tab's state as its value, and as stored.
    desk::MapTabState state() const;
    const QMap<QString, QString>& storedState() const { return tab_.state; }
    // What the state's rules read besides the state: the desk's stores, traced journey and chapter.
    desk::MapTabState::Sources sources() const;
    const std::optional<desk::MapFocus>& focus() const { return focus_; }
    // The next chapter's places, read ahead while the reader reads this one.
    const std::optional<desk::MapFocus>& nextFocus() const { return nextFocus_; }
    std::optional<std::int64_t> step() const { return step_; }
    bool measuring() const { return measuring_; }
    const QList<corpus::GeoPlace>& hits() const { return hits_; }
    QString stepBarTitle() const;
    QString stepBarSubtitle() const;
    QList<QString> journeyMenuTitles() const;
    QList<QString> eraMenuTitles() const;
    AtlasMap* atlas() const { return atlas_; }
    QWidget* stepBar() const;
    QLineEdit* searchField() const { return search_; }
    QToolButton* hitsButton() const { return hitsButton_; }
    QListWidget* resultsList() const { return results_; }
    MapMenuButton* journeysButton() const { return journeysButton_; }
    MapMenuButton* eraButton() const { return eraButton_; }
    QLabel* titleLabel() const { return title_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(class QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildToolbar(QWidget* header);
    QStackedWidget* buildMapArea();
    void buildSearchResults();
    void connectControls();
    // Writes an edit of the state, and reads the tab back at once so the next operation sees it.
    void edit(const std::function<void(desk::MapTabState&)>& change);
    void adoptTab();
    void evaluate();
    // The colours resolved from the appearance in force.
    void applyColors();
    // The interface text scale in force: the header's fonts, the step bar and the map's labels.
    void applyScale();
    void rebuildMenus(const std::optional<QString>& eraID);
    void placeStepBar();
    void placeResults();
    void fillResults();
    AtlasMap::Fields fields();
    AtlasMap::Fields fields(const std::optional<Points>& points, const std::optional<QString>& eraID);
    corpus::GeoStore* store() const;
    // While the reader reads a chapter, the next one's places are read and their labels drawn
    // ahead, so that following the reader there only copies them.
    void prepareNextChapter(std::int64_t book, std::int64_t chapter);
    // The place named by a new "showPlace" request of the tab state, made the focus; none when the
    // request was seen already or names no place of the atlas. The request is then taken out of the
    // tab's state.
    std::optional<corpus::GeoPlace> askedPlace();

    desk::LayoutController* controller_;
    platform::Settings* settings_;
    QUuid paneID_;
    layout_model::TabDescriptor tab_;
    double scale_ = 1;

    QString query_;
    QList<corpus::GeoPlace> hits_;
    std::optional<desk::MapFocus> focus_;
    std::optional<desk::MapFocus> nextFocus_;
    bool measuring_ = false;
    std::optional<std::int64_t> step_;

    // What the change triggers compare with.
    bool shown_ = false;
    std::optional<std::int64_t> lastVerseID_;
    bool lastFollow_ = true;
    std::optional<QString> lastJourneyKey_;
    QString lastShowPlace_;
    std::optional<QString> lastTracedName_;
    std::optional<Points> lastPoints_;

    // What the menus and the toolbar's icons show now: each is refilled only when this changes.
    struct JourneyMenuContent {
        std::optional<QString> key;
        QList<corpus::GeoJourney> journeys;
        std::optional<desk::StudyThreads::TracedJourney> traced;
        bool operator==(const JourneyMenuContent&) const = default;
    };
    struct EraMenuContent {
        QString raw;
        QList<corpus::GeoEra> eras;
        bool operator==(const EraMenuContent&) const = default;
    };
    std::optional<JourneyMenuContent> journeyMenu_;
    std::optional<EraMenuContent> eraMenu_;
    std::optional<QList<corpus::GeoPlace>> menuHits_;
    std::optional<bool> shownTerrain_;
    std::optional<bool> shownMeasuring_;

    QLabel* title_;
    QLabel* missingText_ = nullptr;
    QLabel* missingSymbol_ = nullptr;
    QLineEdit* search_;
    QToolButton* hitsButton_;
    // The hits listed under the search field while there are any.
    QListWidget* results_ = nullptr;
    std::optional<QList<corpus::GeoPlace>> listedHits_;
    QToolButton* allPlaces_;
    QToolButton* chapterOnly_;
    MapMenuButton* journeysButton_;
    MapMenuButton* eraButton_;
    QToolButton* terrain_;
    QToolButton* measure_;
    // The press that activated the pane last, so that one press reaching several widgets counts once.
    std::optional<quint64> activatedAt_;
    QStackedWidget* area_;
    QWidget* mapHost_ = nullptr;
    AtlasMap* atlas_ = nullptr;
    MapStepBar* stepBar_ = nullptr;
};

}  // namespace app
