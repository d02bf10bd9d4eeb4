// The map tab's state read without a view: switches, the journey key, the hit list's texts, the
// stand-in places of a journey and the saved viewport's text.
#include "desk/MapTabState.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

using State = desk::MapTabState;

// An absent or empty switch takes its default: follow and terrain on, the place filter off. In
// these cases only "0" turns follow or terrain off, and only "chapter" limits the places shown. An
// empty journey reads as none, while "trace" comes through as a key like "paul1".
TEST(MapTabState, SwitchesAndJourneyFromTheState) {
    const struct {
        QMap<QString, QString> state;
        bool follow;
        bool terrain;
        bool onlyHighlighted;
        std::optional<QString> journey;
    } cases[] = {
        {{}, true, true, false, std::nullopt},
        {{{"follow", "0"}, {"terrain", "1"}}, false, true, false, std::nullopt},
        {{{"follow", ""}, {"terrain", "0"}}, true, false, false, std::nullopt},
        {{{"placeFilter", "chapter"}, {"journey", "paul1"}}, true, true, true, "paul1"},
        {{{"placeFilter", "all"}, {"journey", ""}}, true, true, false, std::nullopt},
        {{{"journey", "trace"}}, true, true, false, "trace"},
    };
    for (const auto& c : cases) {
        const State state = State::decode(c.state);
        EXPECT_EQ(state.follow, c.follow);
        EXPECT_EQ(state.terrain, c.terrain);
        EXPECT_EQ(state.showsOnlyHighlighted, c.onlyHighlighted);
        EXPECT_EQ(state.journey, c.journey);
        // Read and written back unedited, the state is the stored one.
        EXPECT_EQ(state.encode(c.state), c.state);
    }
}

TEST(MapTabState, HitTextsTellPlacesApart) {
    corpus::GeoPlace bethel;
    bethel.name = "Bethel";
    bethel.kind = "settlement";
    bethel.modernName = "Beitin";
    bethel.verseCount = 1;
    // The count picks the noun: 1 gives "verse", 70 gives "verses".
    EXPECT_EQ(State::hitTitle(bethel), QStringLiteral("Bethel  ·  1 verse"));
    EXPECT_EQ(State::hitNote(bethel), QStringLiteral("Beitin  ·  1 verse"));
    bethel.modernName = "Bethel";  // the same name says nothing: the kind does
    bethel.verseCount = 70;
    EXPECT_EQ(State::hitTitle(bethel), QStringLiteral("Bethel  ·  70 verses"));
    EXPECT_EQ(State::hitNote(bethel), QStringLiteral("settlement  ·  70 verses"));
    bethel.kind.clear();
    // With neither a differing modern name nor a kind, the separator goes too and the count stands
    // alone.
    EXPECT_EQ(State::hitNote(bethel), QStringLiteral("70 verses"));
}

TEST(MapTabState, JourneyStopsBecomePlacesThatNoStoredPlaceCanBe) {
    // Longitude comes before latitude in these initializers; swapping them would still compile.
    const State::Points points{{0, "Ur", 46.1, 30.9, 1011031, std::nullopt},
                               {3, "Haran", 39.0, 36.9, 1011031, 7}};
    const QList<corpus::GeoPlace> places = State::placesForPoints(points);
    ASSERT_EQ(places.size(), 2);
    // The id is -(ord + 1), so ord 0 gives -1 and ord 3 gives -4. It follows ord, not the list
    // position, and ignores the stop's own place id (7 for Haran). Without the added 1, ord 0
    // would give id 0, which is not negative.
    EXPECT_EQ(places[0].id, -1);
    EXPECT_EQ(places[1].id, -4);
    EXPECT_EQ(places[1].name, "Haran");
    EXPECT_EQ(places[1].lon, 39.0);
    EXPECT_EQ(places[1].lat, 36.9);
    EXPECT_EQ(places[1].kind, "settlement");
    EXPECT_EQ(places[1].confidence, 1.0);
}

TEST(MapTabState, ViewportTextIsPlainDecimals) {
    // Whole numbers keep one decimal, so 35 becomes "35.0", and a small value such as 1e-7 is
    // spelled out without an exponent.
    EXPECT_EQ(State::viewportText(35, 31.5, 6), "35.0,31.5,6.0");
    EXPECT_EQ(State::viewportText(-0.1, 1e-7, 12.25), "-0.1,0.0000001,12.25");
    // Values that are not finite have no decimal form and are written as zero.
    EXPECT_EQ(State::decimalText(std::numeric_limits<double>::quiet_NaN()), "0.0");
    EXPECT_EQ(State::decimalText(-INFINITY), "0.0");
    // With an empty era list, a chosen era such as "nt" finds no title and gets the same label as
    // no era.
    EXPECT_EQ(State::eraTitleOf(std::nullopt, {}), "Era");
    EXPECT_EQ(State::eraTitleOf(QString("nt"), {}), "Era");
}

}  // namespace
