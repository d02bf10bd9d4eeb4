// The apparatus drawer's lists over a fixture apparatus database.
#include "corpus/ApparatusStore.h"
#include "desk/DrawerContent.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using desk::DrawerContent;
using Section = DrawerContent::Section;

namespace {

// Adds rows to the fixture database before any store is opened, and keeps the path so that a test
// can change the tables further before it opens its own store. Verse ids read as book, chapter and
// verse: 43005001 is John 5:1.
struct DrawerContentTest : ::testing::Test {
    QTemporaryDir dir;
    QString path;
    void SetUp() override {
        path = dir.path() + "/apparatus.sqlite";
        testsupport::buildDatabase(path, "apparatus.sql");
        QString sql;
        // John 5: twelve people and three places; John 6: two places only; John 8: a profile only; John 3
        // gains a gloss.
        for (int i = 1; i <= 12; ++i)
            sql += QString(
                       "INSERT INTO people (id, name) VALUES (%1, 'Person %2');"
                       "INSERT INTO people_verses VALUES (%1, 43005001);")
                       .arg(9000 + i)
                       .arg(QChar('A' + i - 1));
        // Ids 8001 to 8003; the next loop goes on with 8004 and 8005, so the two sets do not
        // collide. One arg() call fills every %1 in the string.
        for (int i = 1; i <= 3; ++i)
            sql += QString(
                       "INSERT INTO places (id, name) VALUES (%1, 'Place %1');"
                       "INSERT INTO place_verses VALUES (%1, 43005002);")
                       .arg(8000 + i);
        for (int i = 4; i <= 5; ++i)
            sql += QString(
                       "INSERT INTO places (id, name) VALUES (%1, 'Place %1');"
                       "INSERT INTO place_verses VALUES (%1, 43006002);")
                       .arg(8000 + i);
        sql +=
            "INSERT INTO profiles VALUES ('P9', 'Nicodemus II', 'person', NULL, NULL);"
            "INSERT INTO profile_refs VALUES ('P9', 43008050);"
            "INSERT INTO glosses VALUES (43003008, 'listeth', 'pleaseth', 'archaic');";
        // Runs all the collected statements in one go.
        testsupport::runSQL(path, sql);
    }
};

TEST_F(DrawerContentTest, SectionsAndCaps) {
    corpus::ApparatusStore store(path);
    const DrawerContent many = DrawerContent::load(&store, 43, 5);
    ASSERT_EQ(many.people.size(), 8);
    EXPECT_EQ(many.people.first().name, "Person A");
    EXPECT_EQ(many.people.last().name, "Person H");
    EXPECT_EQ(many.places.size(), 3);
    // People and places share one section, which is listed as soon as either of them has an entry.
    EXPECT_EQ(many.sections(), QList<Section>{Section::peopleAndPlaces});

    const DrawerContent placesOnly = DrawerContent::load(&store, 43, 6);
    EXPECT_TRUE(placesOnly.people.isEmpty());
    EXPECT_EQ(placesOnly.places.size(), 2);
    EXPECT_EQ(placesOnly.sections(), QList<Section>{Section::peopleAndPlaces});

    const DrawerContent profileOnly = DrawerContent::load(&store, 43, 8);
    EXPECT_EQ(profileOnly.sections(), QList<Section>{Section::profiles});
    EXPECT_EQ(DrawerContent::title(Section::profiles).toUpper(), "PROFILES");

    const DrawerContent john3 = DrawerContent::load(&store, 43, 3);  // the fixture's full chapter
    // The order is part of the check, since the lists are compared element by element.
    EXPECT_EQ(john3.sections(), (QList<Section>{Section::profiles, Section::topics, Section::glosses,
                                                Section::peopleAndPlaces}));
    // Genesis 40 has no rows in any of the lists, so an open store can still give an empty drawer.
    EXPECT_TRUE(DrawerContent::load(&store, 1, 40).sections().isEmpty());
}

// Rows merge when the word, ignoring case, and its definition agree. Four rows become two: verses
// 8, 32 and 33 fold together, "Meat" included, and verse 34 stays apart with its other definition.
TEST_F(DrawerContentTest, AWordGlossedAtSeveralVersesIsOneRow) {
    // "meat" three times in John 4 (as the real chapter has it), once with another sense.
    testsupport::runSQL(path,
                        "INSERT INTO glosses VALUES (43004008, 'meat', 'food of any kind', 'archaic');"
                        "INSERT INTO glosses VALUES (43004032, 'meat', 'food of any kind', 'archaic');"
                        "INSERT INTO glosses VALUES (43004033, 'Meat', 'food of any kind', 'archaic');"
                        "INSERT INTO glosses VALUES (43004034, 'meat', 'sustenance', 'margin');");
    corpus::ApparatusStore store(path);
    const DrawerContent content = DrawerContent::load(&store, 43, 4);
    // Both entries are read by index below, so a wrong count has to stop the test here.
    ASSERT_EQ(content.glosses.size(), 2);
    EXPECT_EQ(content.glosses[0].verseID, 43004008);  // the first occurrence is kept
    EXPECT_EQ(content.glosses[1].definition, "sustenance");
}

TEST_F(DrawerContentTest, AFailingQueryEmptiesOnlyItsSectionAndNoStoreDrawsNothing) {
    // With these tables gone, the queries for glosses and for people's verses fail while the
    // others still find theirs.
    testsupport::runSQL(path, "DROP TABLE glosses; DROP TABLE people_verses;");
    corpus::ApparatusStore store(path);
    const DrawerContent content = DrawerContent::load(&store, 43, 3);
    EXPECT_TRUE(content.hasStore);
    EXPECT_TRUE(content.glosses.isEmpty());
    EXPECT_TRUE(content.people.isEmpty());
    EXPECT_FALSE(content.places.isEmpty());
    // People came back empty, but the places keep their shared section in the list.
    EXPECT_EQ(content.sections(),
              (QList<Section>{Section::profiles, Section::topics, Section::peopleAndPlaces}));

    // hasStore tells a missing database from a chapter that merely has nothing to show.
    const DrawerContent none = DrawerContent::load(nullptr, 43, 3);
    EXPECT_FALSE(none.hasStore);
    EXPECT_TRUE(none.sections().isEmpty());
}

}  // namespace
