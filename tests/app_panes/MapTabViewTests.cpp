#include "DodozadAre/AtlasMapView.h"
#include "DodozadAre/Fonts.h"
#include "PanesFixture.h"
#include "VaultKit/VaultModel.h"
#include "app/atlas/MapTabView.h"
#include "desk/UITextScale.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace panestest {
namespace {

using app::MapTabView;

// A five-point journey "rome" whose verses are a real one, 0, a chapter 0, a chapter past Genesis's
// last, and Romans 1:1; and a one-point journey.
const char* kExtraGeo = R"SQL(
INSERT INTO journeys VALUES ('rome', 'The Voyage to Rome', 'Acts 27', 3), ('lone', 'One stop', NULL, 4);
INSERT INTO journey_points VALUES
 ('rome', 1, 'Caesarea', 34.9, 32.5, 1001001, NULL),
 ('rome', 2, 'Sidon', 35.37, 33.56, 0, NULL),
 ('rome', 3, 'Myra', 29.98, 36.26, 1000005, NULL),
 ('rome', 4, 'Fair Havens', 24.77, 34.93, 1099003, NULL),
 ('rome', 5, 'Rome', 12.48, 41.89, 45001001, NULL),
 ('lone', 1, 'Ur', 46.1, 30.96, 1011031, NULL);
INSERT INTO eras VALUES ('nt', 'New Testament', -4, 100, 3);
)SQL";

struct MapTest : PanesTest {
    void SetUp() override {
        PanesTest::SetUp();
        const QString geo = resources.path() + "/geo.sqlite";
        testsupport::buildDatabase(geo, "geo.sql");
        testsupport::runSQL(geo, kExtraGeo);
        stores = std::make_unique<desk::StoreRegistry>(false);
    }
    MapTabView* body(const Pane& p) { return qobject_cast<MapTabView*>(view(p)->body()); }
    static corpus::GeoJourneyPoint point(std::int64_t ord, const char* name) {
        return corpus::GeoJourneyPoint{ord, name, 35, 31, 0, std::nullopt};
    }
    // As a trace from the people tab arrives: the key first, then the journey.
    void traceDavid(MapTabView* map) {
        controller->setTabState(map->tabID(), "journey", "trace");
        controller->setTabState(map->tabID(), "follow", "0");
        controller->threads().setTracedJourney(desk::DeskThreads::TracedJourney{
            "David", {point(1, "Bethlehem"), point(2, "Hebron"), point(3, "Jerusalem")}});
        settle();
    }
    MapTabView* open(QMap<QString, QString> state = {}) {
        const Pane p = pane({tab(TabKind::map, std::nullopt, std::move(state))});
        show(LayoutNode(p));
        return body(p);
    }
};

TEST_F(MapTest, NewTabFollowsShowsAllAndResolvesTheEraByDating) {
    controller = std::make_unique<desk::LayoutController>(*reader, nullptr, *stores, false);
    controller->setVisibleVerseID(40002001);
    MapTabView* map = open();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->atlas(), nullptr);
    EXPECT_TRUE(map->state().follow);
    EXPECT_TRUE(map->state().terrain);
    EXPECT_EQ(map->placeFilterValue(), "all");
    EXPECT_EQ(map->state().journey, std::nullopt);
    ASSERT_TRUE(map->focus());
    EXPECT_EQ(map->focus()->id, "40.2");
    EXPECT_EQ(map->focus()->places.size(), 3);
    EXPECT_TRUE(map->focus()->frame);
    // NT without consulting the apparatus: "nt" and its stored name.
    EXPECT_EQ(desk::MapTabState::resolvedEraID(map->state(), map->sources()), "nt");
    EXPECT_EQ(map->eraButton()->text(), "New Testament");
    EXPECT_EQ(map->titleLabel()->text(), "The Biblical World");

    // Era resolution over the state and the visible chapter.
    testsupport::runSQL(resources.path() + "/apparatus.sqlite",
                        "INSERT INTO chapter_years VALUES (9, 17, -1095), (9, 4, -1162), (9, 20, -1040);");
    const struct {
        std::int64_t verse;
        QMap<QString, QString> state;
        std::optional<QString> era;
    } cases[] = {
        {1005001, {}, std::nullopt},              // Genesis 5 is dated -3000: no era covers it, none near
        {9017001, {}, "united"},                  // 1095 BC: before every era, the nearest 45 years on
        {9004001, {}, std::nullopt},              // 1162 BC: more than a hundred years from any era
        {9020001, {}, "united"},                  // inside the era
        {1028019, {}, std::nullopt},              // no chapter-years row
        {40002001, {{"era", ""}}, std::nullopt},  // explicitly none
        {1005001, {{"era", "united"}}, "united"},
        {1005001, {{"era", "unknown"}}, "unknown"},
        {45001001, {{"era", "auto"}}, "nt"},
    };
    for (const auto& c : cases) {
        controller->setVisibleVerseID(c.verse);
        EXPECT_EQ(desk::MapTabState::resolvedEraID(desk::MapTabState::decode(c.state), map->sources()), c.era)
            << c.verse;
    }
    // Chapter 0 is read as chapter 1.
    controller->setVisibleVerseID(19000005);
    settle();
    EXPECT_EQ(map->focus()->id, "19.1");
    EXPECT_TRUE(map->focus()->places.isEmpty());
    EXPECT_FALSE(map->focus()->frame);
    EXPECT_EQ(desk::MapTabState::emptyNote(map->state(), map->sources()), "No mapped places in Psalms 1");
}

// "Chapter Only" frames the chapter's places anew, as close as they need: they fill the map rather
// than sit in a small cluster at the zoom that suits a map of every place.
TEST_F(MapTest, ChapterOnlyFitsTheChaptersPlaces) {
    controller = std::make_unique<desk::LayoutController>(*reader, nullptr, *stores, false);
    controller->setVisibleVerseID(40002001);
    MapTabView* map = open();
    ASSERT_NE(map, nullptr);
    map->window()->resize(1200, 800);
    settle();
    DodozadAre::AtlasMapView* drawn = map->atlas()->view();
    EXPECT_LE(drawn->zoom(), DodozadAre::AtlasViewport::maxFitZoom);
    map->setPlaceFilter("chapter");
    settle();
    EXPECT_GT(drawn->zoom(), DodozadAre::AtlasViewport::maxFitZoom);
    // The three places spread over the map, every one inside it.
    QRectF spread;
    for (const corpus::GeoPlace& place : map->focus()->places) {
        const QPointF at = drawn->viewport().project(place.lon, place.lat);
        EXPECT_TRUE(drawn->rect().contains(at.toPoint())) << place.name.toStdString();
        spread = spread.isNull() ? QRectF(at, QSizeF(1, 1)) : spread.united(QRectF(at, QSizeF(1, 1)));
    }
    EXPECT_GT(spread.height(), drawn->height() / 3.0);
}

// While the reader reads a chapter, the map on screen reads the next chapter's places and draws
// their labels ahead; following the reader there takes them as read. A map off screen does nothing
// ahead.
TEST_F(MapTest, TheNextChaptersPlacesAreReadAheadWhileTheMapIsOnScreen) {
    controller = std::make_unique<desk::LayoutController>(*reader, nullptr, *stores, false);
    controller->setVisibleVerseID(40001001);
    MapTabView* map = open();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->atlas(), nullptr);
    settle();
    ASSERT_TRUE(map->nextFocus());
    EXPECT_EQ(map->nextFocus()->id, "40.2");
    EXPECT_EQ(map->nextFocus()->places.size(), 3);
    QElapsedTimer clock;
    clock.start();
    while (map->atlas()->view()->isPreparing() && clock.elapsed() < 5000) QTest::qWait(10);
    EXPECT_FALSE(map->atlas()->view()->isPreparing());

    controller->setVisibleVerseID(40002001);
    settle();
    ASSERT_TRUE(map->focus());
    EXPECT_EQ(map->focus()->id, "40.2");
    EXPECT_EQ(map->focus()->places.size(), 3);
    EXPECT_TRUE(map->focus()->frame);
    EXPECT_EQ(map->atlas()->view()->highlighted(), (QSet<std::int64_t>{1, 2, 3}));
    ASSERT_TRUE(map->nextFocus());
    EXPECT_EQ(map->nextFocus()->id, "40.3");
    EXPECT_TRUE(map->nextFocus()->places.isEmpty());

    map->atlas()->hide();
    controller->setVisibleVerseID(40001001);
    settle();
    EXPECT_EQ(map->focus()->id, "40.1");
    ASSERT_TRUE(map->nextFocus());
    EXPECT_EQ(map->nextFocus()->id, "40.3");
    EXPECT_FALSE(map->atlas()->view()->isPreparing());
}

TEST_F(MapTest, JourneyStepsClampMoveTheReaderAndNoneResumesFollowing) {
    MapTabView* map = open();
    ASSERT_NE(map, nullptr);
    QList<corpus::GeoJourney> journeys = stores->geo()->journeys();
    const auto rome =
        std::find_if(journeys.begin(), journeys.end(), [](const auto& j) { return j.id == "rome"; });
    ASSERT_NE(rome, journeys.end());
    map->selectJourney(*rome);
    // The era follows the journey's dates, not the chapter read: its first stop that falls in an
    // era (Genesis 1 is dated before any; Romans is in the New Testament).
    controller->setVisibleVerseID(1005001);
    EXPECT_EQ(desk::MapTabState::resolvedEraID(map->state(), map->sources()), "nt");
    EXPECT_EQ(map->storedState().value("journey"), "rome");
    EXPECT_EQ(map->storedState().value("follow"), "0");
    EXPECT_EQ(map->focus()->id, "journey.rome");
    EXPECT_EQ(map->focus()->places.first().id, -2);
    EXPECT_TRUE(map->stepBar()->isVisibleTo(map));
    EXPECT_EQ(map->stepBarTitle(), "The Voyage to Rome");
    EXPECT_EQ(map->stepBarSubtitle(), "step through the journey");
    EXPECT_EQ(map->journeyMenuTitles().value(0), "None");
    EXPECT_TRUE(map->journeyMenuTitles().contains("✓ The Voyage to Rome"));

    map->stepForward();
    EXPECT_EQ(map->step(), 0);
    EXPECT_EQ(map->focus()->id, "leg.rome.0");
    EXPECT_EQ(map->focus()->places.size(), 1);
    EXPECT_EQ(controller->navigator().currentVerseID(), 1001001);
    // Verse 0 and chapter 0: the leg is highlighted, the reader stays.
    map->stepForward();
    EXPECT_EQ(map->focus()->id, "leg.rome.1");
    EXPECT_EQ(map->focus()->places.size(), 2);
    map->stepForward();
    EXPECT_EQ(map->focus()->id, "leg.rome.2");
    EXPECT_EQ(controller->reader().bookNum(), 1);
    EXPECT_EQ(controller->reader().chapterNum(), 1);
    // Genesis 99 goes to the last chapter.
    map->stepForward();
    EXPECT_EQ(controller->reader().chapterNum(), 50);
    map->stepForward();
    map->stepForward();  // clamped at the last stop
    EXPECT_EQ(map->step(), 4);
    EXPECT_EQ(map->stepBarSubtitle(), "stop 5 of 5");
    EXPECT_EQ(map->stepBarTitle(), "Rome");
    EXPECT_FALSE(map->stepBar()->findChild<QToolButton*>("mapStepForward")->isEnabled());
    // Following is off: the leg's focus stays although the reader moved.
    EXPECT_EQ(map->focus()->id, "leg.rome.4");

    map->clearJourney();
    EXPECT_EQ(map->storedState().value("journey"), "");
    EXPECT_EQ(map->storedState().value("follow"), "");
    EXPECT_EQ(map->step(), std::nullopt);
    EXPECT_EQ(map->focus()->id, "45.1");
    EXPECT_FALSE(map->stepBar()->isVisibleTo(map));

    // A one-point journey shows no step bar; stepping with no points does nothing.
    const auto lone =
        std::find_if(journeys.begin(), journeys.end(), [](const auto& j) { return j.id == "lone"; });
    map->selectJourney(*lone);
    EXPECT_FALSE(map->stepBar()->isVisibleTo(map));
    map->stepToLeg(3, {});
    EXPECT_EQ(map->step(), std::nullopt);
}

// In a desk of one pane the map stays in front while its journey is stepped: the reader (and the
// scripture tab behind the map) follow, and the step is still there after a visit to the scripture
// tab. With another pane showing scripture, that pane follows the steps.
TEST_F(MapTest, JourneyStepsKeepTheMapInFrontAndTheStepAcrossTabs) {
    const Pane one = pane({tab(TabKind::scripture, "45001001"), tab(TabKind::map)}, 1);
    const Pane other = pane({tab(TabKind::scripture, "45001001")});
    const auto current = [this](const Pane& p) { return *controller->layout().pane(p.id); };
    const auto front = [&](const Pane& p, std::int64_t index) {
        Pane changed = current(p);
        changed.activeTab = index;
        controller->writeBack(changed);
        settle();
    };
    const struct {
        const char* desk;
        LayoutNode root;
    } desks[] = {{"one pane", LayoutNode(one)},
                 {"beside a scripture pane", split(LayoutNode(one), LayoutNode(other))}};
    for (const auto& d : desks) {
        SCOPED_TRACE(d.desk);
        show(d.root);
        for (const bool traced : {false, true}) {
            SCOPED_TRACE(traced ? "a traced journey" : "an atlas journey");
            front(one, 1);
            MapTabView* map = body(one);
            ASSERT_NE(map, nullptr);
            if (traced) {
                traceDavid(map);
            } else {
                const QList<corpus::GeoJourney> journeys = stores->geo()->journeys();
                map->selectJourney(*std::find_if(journeys.begin(), journeys.end(),
                                                 [](const auto& j) { return j.id == "rome"; }));
            }
            for (int i = 0; i < 3; ++i) {
                QTest::mouseClick(map->stepBar()->findChild<QToolButton*>("mapStepForward"), Qt::LeftButton);
                settle();
                EXPECT_EQ(current(one).activeTab, 1);
                ASSERT_EQ(body(one), map);
            }
            EXPECT_EQ(map->step(), 2);
            if (!traced) {
                // Genesis 1:5 (the third stop's chapter 0 read as the first): the reader and the
                // scripture tabs follow.
                EXPECT_EQ(controller->reader().bookNum(), 1);
                EXPECT_EQ(current(one).tabs.at(0).position, "1001001");
                if (controller->layout().pane(other.id)) {
                    EXPECT_EQ(current(other).tabs.at(0).position, "1001001");
                }
            }
            const QString subtitle = map->stepBarSubtitle();
            EXPECT_EQ(subtitle, "stop 3 of " + QString::number(traced ? 3 : 5));
            // To the scripture tab and back: a new view of the map, at the same stop.
            front(one, 0);
            front(one, 1);
            map = body(one);
            ASSERT_NE(map, nullptr);
            EXPECT_EQ(map->step(), 2);
            EXPECT_EQ(map->stepBarSubtitle(), subtitle);
            QTest::mouseClick(map->stepBar()->findChild<QToolButton*>("mapStepBack"), Qt::LeftButton);
            settle();
            EXPECT_EQ(map->step(), 1);
            map->clearJourney();
        }
    }
}

TEST_F(MapTest, TraceArrivesAndASameNameReplacementClearsTheStep) {
    MapTabView* map = open();
    ASSERT_NE(map, nullptr);
    traceDavid(map);
    EXPECT_EQ(map->focus()->id, "journey.trace.David");
    EXPECT_EQ(map->stepBarTitle(), "David");
    EXPECT_TRUE(map->journeyMenuTitles().contains("✓ David"));
    EXPECT_EQ(map->journeysButton()->text(), "Journeys");
    EXPECT_TRUE(map->journeysButton()->isActive());  // tinted: a journey key is set
    map->stepForward();
    map->stepForward();
    map->stepForward();
    EXPECT_EQ(map->step(), 2);
    // Same name, fewer points: the step cannot point past them.
    controller->threads().setTracedJourney(
        desk::DeskThreads::TracedJourney{"David", {point(1, "Bethlehem"), point(2, "Hebron")}});
    settle();
    EXPECT_EQ(map->step(), std::nullopt);
    EXPECT_EQ(map->stepBarSubtitle(), "step through the journey");
}

// The menus are filled again only when what they show changes: moves of the reader leave them as
// they are, while a trace, a replaced trace and a new era choice still reach them.
TEST_F(MapTest, MenusFollowTheirContentAcrossMovesAndTraces) {
    MapTabView* map = open();
    ASSERT_NE(map, nullptr);
    const QList<QAction*> before = map->journeysButton()->menu()->actions();
    const QList<QString> titles = map->journeyMenuTitles();
    EXPECT_EQ(titles.value(0), "✓ None");
    for (std::int64_t chapter : {2, 3, 13}) controller->navigator().navigate(44, chapter, 1, false);
    settle();
    EXPECT_EQ(map->focus()->id, "44.13");
    EXPECT_EQ(map->journeysButton()->menu()->actions(), before);
    EXPECT_EQ(map->journeyMenuTitles(), titles);
    EXPECT_EQ(map->eraMenuTitles().first(), "✓ Auto (follows dating)");

    // Another verse of the chapter keeps the chapter's focus; after a search hit it comes back.
    const QString chapterFocus = map->focus()->id;
    map->focusSearchResult(stores->geo()->places().first());
    controller->setVisibleVerseID(44013005);
    EXPECT_EQ(map->focus()->id, chapterFocus);

    traceDavid(map);
    EXPECT_EQ(map->journeyMenuTitles().last(), "✓ David");
    EXPECT_EQ(map->journeyMenuTitles().first(), "None");
    // The same name with other points: the traced item reselects the new points.
    controller->threads().setTracedJourney(
        desk::DeskThreads::TracedJourney{"David", {point(1, "Bethlehem"), point(2, "Hebron")}});
    settle();
    map->journeysButton()->menu()->actions().last()->trigger();
    EXPECT_EQ(map->focus()->id, "journey.trace.reselect");
    EXPECT_EQ(map->focus()->places.size(), 2);

    map->setEraOption("nt");
    EXPECT_TRUE(map->eraMenuTitles().contains("✓ New Testament"));
    EXPECT_EQ(map->eraMenuTitles().first(), "Auto (follows dating)");
}

TEST_F(MapTest, SearchMenusViewportAndScale) {
    settings().setValue(desk::uiTextScaleKey, QStringLiteral("large"));
    MapTabView* map = open({{"era", ""}});
    ASSERT_NE(map, nullptr);
    EXPECT_DOUBLE_EQ(map->titleLabel()->font().pointSizeF(), DodozadAre::Fonts::qtPointSize(15));
    EXPECT_DOUBLE_EQ(map->hitsButton()->font().pointSizeF(), DodozadAre::Fonts::qtPointSize(13.125));

    map->searchField()->setText("B");
    EXPECT_TRUE(map->hits().isEmpty());
    EXPECT_FALSE(map->hitsButton()->isVisibleTo(map));
    map->searchField()->setText("Be");
    EXPECT_EQ(map->hits().size(), 2);
    EXPECT_EQ(map->hitsButton()->text(), "2 found");
    EXPECT_EQ(map->hitsButton()->menu()->actions().first()->text(), "Bethel  ·  70 verses");
    map->searchField()->setText("%%");
    EXPECT_EQ(map->hits().size(), 6);
    const corpus::GeoPlace jerusalem = map->hits().first();
    map->focusSearchResult(jerusalem);
    const QString first = map->focus()->id;
    EXPECT_TRUE(first.startsWith("place.1."));
    EXPECT_TRUE(map->searchField()->text().isEmpty());
    EXPECT_FALSE(map->hitsButton()->isVisibleTo(map));
    QTest::qWait(2);
    map->focusSearchResult(jerusalem);
    EXPECT_NE(map->focus()->id, first);

    // Era menu: empty "era" checks "None"; an unknown id checks nothing and titles "Era".
    EXPECT_EQ(map->eraMenuTitles().mid(0, 2), (QList<QString>{"Auto (follows dating)", "✓ None"}));
    EXPECT_EQ(map->eraMenuTitles().last(), "Boundaries are traditional and approximate");
    EXPECT_FALSE(map->eraButton()->isActive());
    EXPECT_EQ(map->eraButton()->tint(), map->eraButton()->palette().color(QPalette::PlaceholderText));
    EXPECT_FALSE(map->journeysButton()->isActive());
    map->setEraOption("unknown");
    EXPECT_EQ(map->eraButton()->text(), "Era");
    EXPECT_TRUE(map->eraButton()->isActive());
    EXPECT_EQ(map->eraButton()->tint(), map->eraButton()->palette().color(QPalette::Highlight));
    for (const QString& title : map->eraMenuTitles())
        EXPECT_FALSE(title.startsWith("✓")) << title.toStdString();
    map->setEraOption("auto");
    EXPECT_EQ(map->eraMenuTitles().first(), "✓ Auto (follows dating)");

    map->saveViewport(35.2, 31.8, 12.5);
    EXPECT_EQ(map->storedState().value("viewport"), "35.2,31.8,12.5");
    map->saveViewport(35, 31.5, 12);
    EXPECT_EQ(map->storedState().value("viewport"), "35.0,31.5,12.0");
    EXPECT_EQ(desk::MapTabState::decimalText(1e22), "10000000000000000000000.0");
    EXPECT_EQ(desk::MapTabState::decimalText(1.5e-7), "0.00000015");

    map->setPlaceFilter("chapter");
    EXPECT_EQ(map->placeFilterValue(), "chapter");
    map->setPlaceFilter("all");
    EXPECT_EQ(map->storedState().value("placeFilter"), "");
    map->toggleTerrain();
    EXPECT_EQ(map->storedState().value("terrain"), "0");
    map->toggleTerrain();
    EXPECT_EQ(map->storedState().value("terrain"), "");
}

// The hits are listed under the field, each told apart by its modern site or its kind; Enter takes
// the first, Down moves into the list, and a chosen place is centred, selected and labelled.
TEST_F(MapTest, PlaceSearchListsHitsAndChoosingOneCentresAndSelectsIt) {
    MapTabView* map = open();
    ASSERT_NE(map, nullptr);
    QListWidget* list = map->resultsList();
    const auto rows = [&] {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
        return texts;
    };
    const struct {
        const char* query;
        QStringList rows;
    } cases[] = {
        {"B", {}},
        {"Be", {"Bethel  —  Beitin  ·  70 verses", "Bethlehem  —  settlement  ·  40 verses"}},
        {"Luz", {"Bethel  —  Beitin  ·  70 verses"}},  // by an alternative name
        {"sal", {"Jerusalem  —  settlement  ·  800 verses"}},
        {"Zz", {}},
    };
    for (const auto& c : cases) {
        map->searchField()->setText(c.query);
        EXPECT_EQ(rows(), c.rows) << c.query;
        EXPECT_EQ(list->isVisibleTo(map), !c.rows.isEmpty()) << c.query;
    }
    // The list opens under the field, inside the tab.
    map->searchField()->setText("Be");
    const QPoint fieldBottom = map->searchField()->mapTo(map, QPoint(0, map->searchField()->height()));
    EXPECT_GE(list->geometry().top(), fieldBottom.y());
    EXPECT_LE(list->geometry().right(), map->width());

    // Enter takes the first hit: centred on it, selected (so labelled) and the list gone.
    QTest::keyClick(map->searchField(), Qt::Key_Return);
    ASSERT_TRUE(map->focus());
    EXPECT_TRUE(map->focus()->id.startsWith("place.6."));
    EXPECT_TRUE(map->searchField()->text().isEmpty());
    EXPECT_FALSE(list->isVisibleTo(map));
    DodozadAre::AtlasMapView* drawn = map->atlas()->view();
    EXPECT_EQ(drawn->selectedPlaceID(), 6);
    EXPECT_NEAR(drawn->centerLon(), 35.22, 0.5);
    EXPECT_TRUE(drawn->highlighted().contains(6));  // highlighted: labelled above every other name

    // Down moves into the list; Down again to the second hit; Enter there chooses it.
    map->searchField()->setText("Be");
    QTest::keyClick(map->searchField(), Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 1);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(map->focus()->id.startsWith("place.2."));
    EXPECT_EQ(drawn->selectedPlaceID(), 2);

    // Another view asks for a place (the people tab's "Show on Atlas"): centred and chosen once per
    // request; the same request seen again changes nothing.
    controller->setTabState(map->tabID(), "showPlace", "1.77");
    settle();
    ASSERT_TRUE(map->focus());
    EXPECT_EQ(map->focus()->id, "place.1.77");
    EXPECT_EQ(drawn->selectedPlaceID(), 1);
    EXPECT_NEAR(drawn->centerLon(), 35.235, 0.5);
    map->searchField()->setText("Be");
    QTest::keyClick(map->searchField(), Qt::Key_Return);
    controller->setTabState(map->tabID(), "viewport", "35.0,31.5,60.0");
    settle();
    EXPECT_TRUE(map->focus()->id.startsWith("place.6.")) << map->focus()->id.toStdString();
    controller->setTabState(map->tabID(), "showPlace", "1.78");
    settle();
    EXPECT_EQ(map->focus()->id, "place.1.78");
}

// "Show on Atlas" is met once: the request leaves the tab's state, so the map shown again after
// another tab (a new view of it) follows the chapter read meanwhile, not the place asked for before.
TEST_F(MapTest, AShownPlaceIsShownOnceThenTheMapFollowsTheReaderAgain) {
    const Pane one = pane({tab(TabKind::scripture, "40002001"), tab(TabKind::map)}, 1);
    show(LayoutNode(one));
    controller->setVisibleVerseID(40002001);
    settle();
    const auto front = [&](std::int64_t index) {
        Pane changed = *controller->layout().pane(one.id);
        changed.activeTab = index;
        controller->writeBack(changed);
        settle();
    };
    MapTabView* map = body(one);
    ASSERT_NE(map, nullptr);
    controller->setTabState(map->tabID(), "showPlace", "1.77");
    settle();
    ASSERT_TRUE(map->focus());
    EXPECT_EQ(map->focus()->id, "place.1.77");
    EXPECT_EQ(map->state().showPlace, "");

    front(0);
    controller->setVisibleVerseID(40001001);
    settle();
    front(1);
    map = body(one);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->focus());
    EXPECT_EQ(map->focus()->id, "40.1");
}

// The step bar is placed from the map's geometry as it is when shown: after the tab was hidden,
// after a trace arrived while it was hidden, and after every resize; never above the map's top.
TEST_F(MapTest, StepBarFollowsTheMapAcrossHidingTracesAndResizes) {
    MapTabView* map = open();
    ASSERT_NE(map, nullptr);
    QWidget* bar = map->stepBar();
    QWidget* host = bar->parentWidget();
    const auto expectPlaced = [&](const char* when) {
        ASSERT_TRUE(bar->isVisibleTo(map)) << when;
        const QRect r = bar->geometry();
        EXPECT_NEAR(r.center().x(), host->width() / 2.0, 1.0) << when;
        EXPECT_EQ(r.bottom() + 1 + 10, host->height()) << when;
        EXPECT_GE(r.top(), 0) << when;
        EXPECT_GE(r.left(), 0) << when;
        EXPECT_LE(r.right(), host->width()) << when;
    };
    traceDavid(map);
    expectPlaced("shown");

    // Hidden (another tab of the pane in front), a new trace comes and the window changes size.
    map->hide();
    controller->threads().setTracedJourney(desk::DeskThreads::TracedJourney{
        "Paul", {point(1, "Damascus"), point(2, "Jerusalem"), point(3, "Tarsus"), point(4, "Antioch")}});
    settle();
    map->window()->resize(760, 520);
    settle();
    map->show();
    settle();
    expectPlaced("shown again after a trace");

    for (const QSize size : {QSize(1200, 800), QSize(520, 300)}) {
        map->window()->resize(size);
        settle();
        expectPlaced("resized");
    }
}

// View ▸ Interface Text Size reaches an open map at once: the header's text and the map's labels.
TEST_F(MapTest, TheMapFollowsTheInterfaceTextSizeLive) {
    MapTabView* map = open();
    ASSERT_NE(map, nullptr);
    const struct {
        const char* scale;
        double factor;
    } cases[] = {{"large", 1.25}, {"extraLarge", 1.4}, {"standard", 1.0}};
    for (const auto& c : cases) {
        settings().setValue(desk::uiTextScaleKey, QString(c.scale));
        settle();
        EXPECT_DOUBLE_EQ(map->titleLabel()->font().pointSizeF(),
                         DodozadAre::Fonts::qtPointSize(12 * c.factor))
            << c.scale;
        EXPECT_DOUBLE_EQ(map->atlas()->view()->labelScale(), c.factor) << c.scale;
        EXPECT_DOUBLE_EQ(map->eraButton()->font().pointSizeF(), DodozadAre::Fonts::qtPointSize(12 * c.factor))
            << c.scale;
    }
}

// In a narrow pane at the largest interface text the toolbar wraps: every control is whole inside the
// tab, and the map still starts below the last of them.
TEST_F(MapTest, ToolbarWrapsInANarrowPaneWithEveryControlWhole) {
    settings().setValue(desk::uiTextScaleKey, QString("extraLarge"));
    const Pane p = pane({tab(TabKind::map)});
    show(LayoutNode(p), {320, 600});
    MapTabView* map = body(p);
    ASSERT_NE(map, nullptr);
    settle();
    int lowest = 0;
    for (const char* name :
         {"mapAllPlaces", "mapChapterOnly", "mapJourneys", "mapEra", "mapTerrain", "mapMeasure"}) {
        auto* control = map->findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << name;
        const QRect inTab(control->mapTo(map, QPoint(0, 0)), control->size());
        EXPECT_TRUE(map->rect().contains(inTab)) << name << " at " << inTab.x() << "+" << inTab.width();
        EXPECT_GE(control->width(), control->sizeHint().width()) << name;
        lowest = std::max(lowest, inTab.bottom());
    }
    EXPECT_GT(map->atlas()->mapTo(map, QPoint(0, 0)).y(), lowest);
}

TEST_F(MapTest, APressInsideTheMapActivatesItsPane) {
    const Pane reading = pane({tab(TabKind::scripture, "1001001")});
    const Pane mapPane = pane({tab(TabKind::map)});
    show(split(LayoutNode(reading), LayoutNode(mapPane)));
    controller->setActivePaneID(reading.id);
    MapTabView* map = body(mapPane);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->atlas(), nullptr);
    QWidget* drawn = map->atlas()->view();
    const QPointF middle(drawn->width() / 2.0, drawn->height() / 2.0);
    sendMouse(drawn, QEvent::MouseButtonPress, middle, Qt::LeftButton);
    sendMouse(drawn, QEvent::MouseButtonRelease, middle, Qt::NoButton);
    EXPECT_EQ(controller->activePaneID(), mapPane.id);
    // The header's widgets too.
    controller->setActivePaneID(reading.id);
    sendMouse(map->searchField(), QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton);
    EXPECT_EQ(controller->activePaneID(), mapPane.id);
}

TEST_F(MapTest, PlaceNotesAndVersesGoThroughTheController) {
    QTemporaryDir folder;
    VaultKit::VaultModel vault(settings());
    vault.openVault(folder.path());
    ASSERT_TRUE(vault.vaultURL());
    controller = std::make_unique<desk::LayoutController>(*reader, &vault, *stores, false);
    MapTabView* map = open();
    ASSERT_NE(map, nullptr);
    app::AtlasMap* atlas = map->atlas();
    corpus::GeoPlace bethel;
    for (const corpus::GeoPlace& place : stores->geo()->places())
        if (place.name == "Bethel") bethel = place;
    ASSERT_EQ(bethel.id, 6);
    const auto noteTabs = [&] {
        QStringList notes;
        for (const Pane& each : controller->layout().panes())
            for (const TabDescriptor& t : each.tabs)
                if (t.kind == TabKind::note) notes << t.resourceID;
        return notes;
    };

    atlas->createPlaceNote(bethel, {1028019, 1028022});
    ASSERT_EQ(noteTabs().size(), 1);
    EXPECT_TRUE(noteTabs().first().endsWith("Places/Bethel.md")) << noteTabs().first().toStdString();
    QFile created(folder.filePath(noteTabs().first()));
    ASSERT_TRUE(created.open(QIODevice::ReadOnly));
    EXPECT_EQ(
        QString::fromUtf8(created.readAll()),
        "---\nplace: Bethel\n---\n\n# Bethel\n- Identified with Beitin (70% confidence)\n\n## Mentions\n\n"
        "- [[Genesis 28:19]]\n- [[Genesis 28:22]]\n");
    created.close();

    // An existing note is reopened as it is, never written over.
    ASSERT_TRUE(created.open(QIODevice::WriteOnly | QIODevice::Truncate));
    created.write("my own words\n");
    created.close();
    atlas->createPlaceNote(bethel, {1028019});
    ASSERT_TRUE(created.open(QIODevice::ReadOnly));
    EXPECT_EQ(created.readAll(), "my own words\n");
    created.close();
    EXPECT_EQ(noteTabs().size(), 1);

    // A name that would leave the vault is refused: nothing is written, nothing opened.
    corpus::GeoPlace escape = bethel;
    escape.name = "../../outside";
    atlas->createPlaceNote(escape, {});
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("outside.md")));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(folder.path()).dir().filePath("outside.md")));
    EXPECT_EQ(noteTabs().size(), 1);

    // Verses: chapter 0 stays; one past Genesis's last chapter goes to the last; verse 0 reads 1.
    controller->navigator().navigate(45, 1, 1, false);
    atlas->openVerse(1'000'005);
    EXPECT_EQ(reader->bookNum(), 45);
    atlas->openVerse(1'051'000);
    EXPECT_EQ(reader->bookNum(), 1);
    EXPECT_EQ(reader->chapterNum(), 50);
    tree.reset();
    controller.reset();
}

TEST_F(MapTest, WithoutTheAtlasThePlaceholderShowsAndMenusAreAbsent) {
    QFile::remove(resources.path() + "/geo.sqlite");
    stores = std::make_unique<desk::StoreRegistry>(false);
    MapTabView* map = open();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->atlas(), nullptr);
    EXPECT_TRUE(map->findChild<QLabel*>("mapMissingTitle")->isVisibleTo(map));
    EXPECT_FALSE(map->journeysButton()->isVisibleTo(map));
    EXPECT_FALSE(map->eraButton()->isVisibleTo(map));
    map->searchField()->setText("Jerusalem");
    EXPECT_TRUE(map->hits().isEmpty());
}

}  // namespace
}  // namespace panestest
