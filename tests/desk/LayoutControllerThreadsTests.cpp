#include "DeskFixture.h"
#include "platform/Beep.h"

#include <QSignalSpy>

using namespace desktest;
using desk::DeskThreads;
using desk::LayoutController;

namespace {

// The desk with the apparatus and geography stores: a topic "thread" whose links are the verses
// 1,001,001, 1,002,004 and 19,023,001; a topic "odd" whose links include ids that name no chapter;
// person 900 whose verses name 30 places (and the first one again); person 901 with one place only.
struct ThreadsTest : DeskTest {
    std::unique_ptr<LayoutController> desk;
    int beeps = 0;
    platform::Beep::Handler previousBeep;

    // Built once for the suite and copied into each test's resources (building costs a second).
    static QTemporaryDir& built() {
        static QTemporaryDir dir;
        static const bool ready = [] {
            buildStores(dir.path());
            return true;
        }();
        (void)ready;
        return dir;
    }

    static void buildStores(const QString& folder) {
        const QString apparatus = folder + "/apparatus.sqlite";
        const QString geo = folder + "/geo.sqlite";
        testsupport::buildDatabase(apparatus, "apparatus.sql");
        testsupport::buildDatabase(geo, "geo.sql");
        QString sql =
            "INSERT INTO topics (verse_id, topic_id, name) VALUES"
            " (19023001, 'thread', 'Thread'), (1001001, 'thread', 'Thread'),"
            " (1002004, 'thread', 'Thread'),"
            " (43003016, 'odd', 'Odd'), (19000003, 'odd', 'Odd'), (0, 'odd', 'Odd'),"
            " (1001001, 'odd', 'Odd');"
            "INSERT INTO people_verses VALUES (901, 45009011), (901, 45009030);";
        QString places =
            "INSERT INTO places VALUES (900, 'Tarsus', '', 37.0, 34.9, 'settlement', 1, '', 3);"
            "INSERT INTO place_verses VALUES (900, 45009011), (900, 45009030);";
        for (int i = 0; i < 30; ++i) {
            const std::int64_t verse = 44001001 + i;
            sql += QString("INSERT INTO people_verses VALUES (900, %1);").arg(verse);
            places += QString(
                          "INSERT INTO places VALUES (%1, 'Place %2', '', %3, %4, 'settlement', 1, '', 1);"
                          "INSERT INTO place_verses VALUES (%1, %5);")
                          .arg(1000 + i)
                          .arg(i)
                          .arg(30.0 + i)
                          .arg(35.0 + i)
                          .arg(verse);
        }
        // A later verse names the first place again, and one names a region (never a point).
        sql += "INSERT INTO people_verses VALUES (900, 44000999), (900, 44002001);";
        places += "INSERT INTO place_verses VALUES (1000, 44002001), (3, 44000999);";
        // One transaction each: a commit per row would spend seconds on syncs.
        testsupport::runSQL(apparatus, "BEGIN;" + sql + "COMMIT;");
        testsupport::runSQL(geo, "BEGIN;" + places + "COMMIT;");
    }

    void SetUp() override {
        for (const char* name : {"/apparatus.sqlite", "/geo.sqlite"})
            ASSERT_TRUE(QFile::copy(built().path() + name, resources.path() + name));
        DeskTest::SetUp();
        desk = make();
        previousBeep = platform::Beep::setHandler([this] { ++beeps; });
    }
    void TearDown() override {
        platform::Beep::setHandler(std::move(previousBeep));
        DeskTest::TearDown();
    }
};

using Chain = DeskThreads::FollowedChain;

}  // namespace

TEST_F(ThreadsTest, FollowingStartsAtTheVerseOrTheNextLaterLink) {
    const QList<std::int64_t> chain{1001001, 1002004, 19023001};
    const struct {
        std::int64_t start, index;
    } cases[] = {{1002004, 1}, {1002001, 1}, {40001001, 2}, {1001001, 0}, {0, 0}, {19023001, 2}};
    for (const auto& c : cases) {
        desk->threads().followTopic("thread", "Thread", c.start);
        EXPECT_EQ(desk->threads().followedChain(), (Chain{"thread", "Thread", chain, c.index})) << c.start;
    }
    // Following moves nothing.
    EXPECT_EQ(reader->bookNum(), 1);
    EXPECT_TRUE(desk->history().backStack().isEmpty());

    // An unknown (empty) topic keeps the thread followed before.
    QSignalSpy spy(&desk->threads(), &desk::DeskThreads::followedChainChanged);
    desk->threads().followTopic("nothing", "Nothing", 1001001);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(desk->threads().followedChain()->topicID, "thread");
}

// Following from the start takes the reader to the first link, a recorded move, whatever the verse
// read before; a topic without links changes nothing.
TEST_F(ThreadsTest, FollowingFromTheStartGoesToTheFirstLink) {
    desk->navigator().navigate(40, 5, 3, false);
    EXPECT_TRUE(desk->threads().followTopicFromStart("thread", "Thread"));
    EXPECT_EQ(desk->threads().followedChain(), (Chain{"thread", "Thread", {1001001, 1002004, 19023001}, 0}));
    EXPECT_EQ(std::pair(reader->bookNum(), reader->chapterNum()),
              (std::pair<std::int64_t, std::int64_t>(1, 1)));
    EXPECT_EQ(desk->visibleVerseID(), 1001001);
    EXPECT_EQ(desk->history().backStack(), QList<std::int64_t>{40005003});
    desk->threads().stepChain(1);
    EXPECT_EQ(desk->visibleVerseID(), 1002004);

    // The first link names no chapter: followed all the same, the reader stays.
    EXPECT_TRUE(desk->threads().followTopicFromStart("odd", "Odd"));
    EXPECT_EQ(desk->threads().followedChain()->index, 0);
    EXPECT_EQ(desk->visibleVerseID(), 1002004);

    QSignalSpy spy(&desk->threads(), &desk::DeskThreads::followedChainChanged);
    EXPECT_FALSE(desk->threads().followTopicFromStart("nothing", "Nothing"));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(desk->threads().followedChain()->topicID, "odd");
}

TEST_F(ThreadsTest, SteppingNavigatesAndPastEitherEndOnlyBeeps) {
    desk->threads().stepChain(1);  // nothing followed: nothing, not even the alert
    EXPECT_EQ(beeps, 0);

    desk->threads().followTopic("thread", "Thread", 1001001);
    desk->threads().stepChain(-1);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(desk->threads().followedChain()->index, 0);
    EXPECT_EQ(reader->bookNum(), 1);
    EXPECT_TRUE(desk->history().backStack().isEmpty());

    desk->threads().stepChain(1);
    EXPECT_EQ(desk->threads().followedChain()->index, 1);
    EXPECT_EQ(reader->chapterNum(), 2);
    EXPECT_EQ(desk->visibleVerseID(), 1002004);
    EXPECT_EQ(desk->history().backStack(), QList<std::int64_t>{1001001});

    desk->threads().stepChain(1);
    EXPECT_EQ(reader->bookNum(), 19);
    EXPECT_EQ(desk->history().backStack(), (QList<std::int64_t>{1001001, 1002004}));
    desk->navigator().goBack();
    EXPECT_FALSE(desk->history().forwardStack().isEmpty());
    desk->threads().stepChain(0);  // a recorded move to another verse clears the forward history
    EXPECT_TRUE(desk->history().forwardStack().isEmpty());
    EXPECT_EQ(reader->bookNum(), 19);

    const std::optional<Chain> atEnd = desk->threads().followedChain();
    for (std::int64_t delta : {std::int64_t(1), std::int64_t(5), std::numeric_limits<std::int64_t>::max(),
                               std::numeric_limits<std::int64_t>::min()}) {
        desk->threads().stepChain(delta);
        EXPECT_EQ(desk->threads().followedChain(), atEnd) << delta;
    }
    EXPECT_EQ(beeps, 5);
    EXPECT_EQ(reader->bookNum(), 19);
}

TEST_F(ThreadsTest, LinksWithoutAChapterMoveTheIndexOnly) {
    // Links in order: 0, 1,001,001, 19,000,003 (chapter part 0), 43,003,016.
    desk->threads().followTopic("odd", "Odd", 43003016);
    ASSERT_EQ(desk->threads().followedChain()->index, 3);
    reader->setBookNum(43);
    reader->setChapterNum(3);
    desk->threads().stepChain(-1);
    EXPECT_EQ(desk->threads().followedChain()->index, 2);
    EXPECT_EQ(reader->bookNum(), 43);
    desk->threads().stepChain(-1);
    EXPECT_EQ(reader->bookNum(), 1);
    desk->threads().stepChain(-1);
    EXPECT_EQ(desk->threads().followedChain()->index, 0);
    EXPECT_EQ(reader->bookNum(), 1);
    EXPECT_EQ(desk->history().backStack().size(), 1);
    EXPECT_EQ(beeps, 0);
}

TEST_F(ThreadsTest, ThirtyPlacesTraceTwentyFourPointsOnTheFirstMap) {
    const Pane left = pane({tab(TabKind::scripture, "1001001")});
    const Pane middle = pane({tab(TabKind::notes), tab(TabKind::map)});
    const Pane right = pane({tab(TabKind::map)});
    desk->replaceLayout(Layout(split(left, split(middle, right))));
    desk->setTabState(middle.tabs[1].id, "era", "judges");

    desk->threads().traceMovements(900, "Paul");
    ASSERT_TRUE(desk->threads().tracedJourney());
    EXPECT_EQ(desk->threads().tracedJourney()->name, "The Movements of Paul");
    const QList<corpus::GeoJourneyPoint>& points = desk->threads().tracedJourney()->points;
    ASSERT_EQ(points.size(), 24);
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(points[i].ord, i);
        EXPECT_EQ(points[i].name, QString("Place %1").arg(i));
        EXPECT_EQ(points[i].verseID, 44001001 + i);  // the first verse naming it
        EXPECT_EQ(points[i].placeID, 1000 + i);
        EXPECT_DOUBLE_EQ(points[i].lat, 30.0 + i);
        EXPECT_DOUBLE_EQ(points[i].lon, 35.0 + i);
    }

    // The first map in tree order shows it and its pane becomes active; the other map is untouched.
    const Pane shown = *desk->layout().pane(middle.id);
    EXPECT_EQ(shown.activeTab, 1);
    EXPECT_EQ(shown.tabs[1].state,
              (QMap<QString, QString>{{"era", "judges"}, {"journey", "trace"}, {"follow", "0"}}));
    EXPECT_EQ(desk->activePaneID(), middle.id);
    EXPECT_EQ(*desk->layout().pane(right.id), right);
    EXPECT_TRUE(desk->persistence().hasPendingSave());
}

TEST_F(ThreadsTest, WithoutAMapOneIsAddedToTheActivePane) {
    const Pane left = pane({tab(TabKind::scripture, "1001001")});
    const Pane right = pane({tab(TabKind::notes)});
    desk->replaceLayout(Layout(split(left, right)));
    desk->setActivePaneID(right.id);
    desk->threads().traceMovements(900, "Paul");
    const Pane grown = *desk->layout().pane(right.id);
    ASSERT_EQ(grown.tabs.size(), 2);
    EXPECT_EQ(grown.activeTab, 1);
    EXPECT_EQ(grown.tabs[1].kind, TabKind::map);
    EXPECT_EQ(grown.tabs[1].resourceID, "geo");
    EXPECT_EQ(grown.tabs[1].state, (QMap<QString, QString>{{"journey", "trace"}, {"follow", "0"}}));
    EXPECT_EQ(desk->activePaneID(), right.id);
}

TEST_F(ThreadsTest, FewerThanTwoPlacesMakeNoJourney) {
    const Layout before = desk->layout();
    QSignalSpy spy(&desk->threads(), &desk::DeskThreads::tracedJourneyChanged);
    desk->threads().traceMovements(901, "Silas");  // one place, named twice
    desk->threads().traceMovements(12345, "Nobody");
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(desk->threads().tracedJourney());
    EXPECT_EQ(desk->layout(), before);

    // A journey already traced stays when a later trace finds too little.
    desk->threads().traceMovements(900, "Paul");
    desk->threads().traceMovements(901, "Silas");
    EXPECT_EQ(desk->threads().tracedJourney()->name, "The Movements of Paul");
}

// A module that records where people went traces those stops, in their order, and not the places
// merely named in the person's verses; a region among them is no stop.
TEST_F(ThreadsTest, RecordedStopsAreTracedInsteadOfPlacesNamedNearThePerson) {
    testsupport::runSQL(
        resources.path() + "/geo.sqlite",
        "CREATE TABLE person_stops (person_id INTEGER, ord INTEGER, place_id INTEGER, verse_id INTEGER);"
        "INSERT INTO person_stops VALUES (900, 0, 1005, 44005001), (900, 1, 3, 44005002),"
        " (900, 2, 1002, 44005003), (901, 0, 900, 45009011);");
    desk->threads().traceMovements(900, "Paul");
    ASSERT_TRUE(desk->threads().tracedJourney());
    const QList<corpus::GeoJourneyPoint>& points = desk->threads().tracedJourney()->points;
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(points[0].name, "Place 5");
    EXPECT_EQ(points[0].verseID, 44005001);
    EXPECT_EQ(points[0].ord, 0);
    EXPECT_EQ(points[1].name, "Place 2");
    EXPECT_EQ(points[1].ord, 1);
    // One recorded stop makes no journey, whatever the verses name; the earlier one stays.
    desk->threads().traceMovements(901, "Silas");
    EXPECT_EQ(desk->threads().tracedJourney()->name, "The Movements of Paul");
}

// The desk without the apparatus and geography stores.
using ThreadsWithoutStoresTest = DeskTest;

TEST_F(ThreadsWithoutStoresTest, MissingStoresChangeNothing) {
    auto desk = make();
    const Layout before = desk->layout();
    desk->threads().followTopic("thread", "Thread", 1001001);
    EXPECT_FALSE(desk->threads().followTopicFromStart("thread", "Thread"));
    desk->threads().traceMovements(900, "Paul");
    EXPECT_FALSE(desk->threads().followedChain());
    EXPECT_FALSE(desk->threads().tracedJourney());
    EXPECT_EQ(desk->layout(), before);
}
