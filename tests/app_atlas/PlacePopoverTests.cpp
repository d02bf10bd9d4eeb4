/*
 * Checks what a place popover shows, and the text and verse targets that AtlasMap derives from a
 * place. The first tests build the popover's content widget or call the static helpers directly,
 * and find labels and buttons by object name. The last one goes through a shown map with a real
 * store behind it, to see that a second place reuses the open popover.
 */
#include "DodozadAre/AtlasMapView.h"
#include "app/atlas/AtlasMap.h"
#include "app/atlas/PlacePopoverContent.h"
#include "platform/Popover.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using app::AtlasMap;
using app::PlacePopoverContent;

namespace {

// The coordinates are latitude then longitude, and the last number is the stored verse count. The
// popover counts the verses it is given, not that 70.
corpus::GeoPlace bethel() { return {6, "Bethel", "", 31.93, 35.22, "settlement", 0.855, "Beitin", 70}; }

// Verse ids pack book, chapter and verse as book × 1,000,000 + chapter × 1,000 + verse, so the
// list starts at Genesis 28:1. A count of 61 ends at 1,028,061.
QList<std::int64_t> versesOf(int count) {
    QList<std::int64_t> verses;
    for (int i = 0; i < count; ++i) verses << 1'028'001 + i;
    return verses;
}

}  // namespace

TEST(PlacePopover, CountsRowsAndIdentification) {
    struct Case {
        int verses;
        QString count;
        int rows;
        QString more;
    };
    // Rows stop at 60. With 61 verses the label still gives the full count and a further line
    // accounts for the one left out; exactly 60 needs no such line.
    for (const Case& c : {Case{1, "1 verse", 1, ""}, Case{61, "61 verses", 60, "…and 1 more"},
                          Case{0, "0 verses", 0, ""}, Case{60, "60 verses", 60, ""}}) {
        PlacePopoverContent content(bethel(), versesOf(c.verses), {}, {}, 1.0);
        EXPECT_EQ(content.findChild<QLabel*>("verseCount")->text(), c.count);
        EXPECT_EQ(content.findChildren<QPushButton*>("verse").size(), c.rows) << c.verses;
        auto* more = content.findChild<QLabel*>("more");
        EXPECT_EQ(more ? more->text() : QString(), c.more);
    }
    struct Identification {
        double confidence;
        QString modern;
        QString line;
    };
    // A confidence of 0.855 reads 85%, not 86%, and 0.999 drops the percentage altogether. A
    // modern name that is empty or equals the place's own name gives no line.
    for (const Identification& c :
         {Identification{0.855, "Beitin", "identified with Beitin · 85% confidence"},
          Identification{0.999, "Beitin", "identified with Beitin"}, Identification{0.5, "Bethel", ""},
          Identification{0.5, "", ""}}) {
        corpus::GeoPlace place = bethel();
        place.confidence = c.confidence;
        place.modernName = c.modern;
        EXPECT_EQ(PlacePopoverContent::identification(place), c.line);
        PlacePopoverContent content(place, {}, {}, {}, 1.0);
        // With nothing to say the label is not created at all, rather than left empty.
        EXPECT_EQ(content.findChild<QLabel*>("identification") != nullptr, !c.line.isEmpty());
    }
    // The third value is the article put before the name in the title. The dictionary button takes
    // its object name from the second string of its entry, here "easton".
    corpus::GeoPlace judea{3, "Judea", "the", 31.5, 35.0, "region", 0.5, "", 300};
    PlacePopoverContent titled(judea, {}, {{"Easton", "easton", "judea"}}, {}, 1.0);
    EXPECT_EQ(titled.findChild<QLabel*>("title")->text(), "the Judea");
    EXPECT_EQ(titled.findChild<QLabel*>("kind")->text(), "REGION");
    EXPECT_EQ(titled.findChild<QPushButton*>("article.easton")->text(), "Easton");
}

TEST(PlacePopover, NoteTextAndVerseTargets) {
    corpus::GeoPlace place = bethel();
    EXPECT_EQ(
        AtlasMap::placeNoteText(place, {"Genesis 28:19", "Judges 1:22"}),
        "---\nplace: Bethel\n---\n\n# Bethel\n- Identified with Beitin (85% confidence)\n\n## Mentions\n\n"
        "- [[Genesis 28:19]]\n- [[Judges 1:22]]\n");
    // The note keeps the line even where the popover shows none (the modern name is the name).
    place.modernName = "Bethel";
    place.confidence = 0.999;
    EXPECT_EQ(AtlasMap::placeNoteText(place, {}),
              "---\nplace: Bethel\n---\n\n# Bethel\n- Identified with Bethel\n");
    QStringList ten;
    for (int i = 1; i <= 10; ++i) ten << QString("Genesis 1:%1").arg(i);
    // Ten references go in and eight links come out, so the note caps its mentions.
    EXPECT_EQ(AtlasMap::placeNoteText(place, ten).count("[["), 8);

    // Gives Genesis its 50 chapters and any other book 28, enough for the clamping case below.
    const auto chapters = [](std::int64_t book) { return book == 1 ? 50 : 28; };
    using T = AtlasMap::VerseTarget;
    struct Case {
        std::int64_t id;
        std::optional<T> target;
    };
    // Chapter 51 of Genesis is clamped to 50 and verse 0 is raised to 1. Chapter 0, book 0
    // (999,999) and book 67 have no target.
    for (const Case& c : {Case{1'028'019, T{1, 28, 19}}, Case{1'000'005, std::nullopt}, Case{0, std::nullopt},
                          Case{1'051'003, T{1, 50, 3}}, Case{40'002'000, T{40, 2, 1}},
                          Case{67'001'001, std::nullopt}, Case{999'999, std::nullopt}})
        EXPECT_EQ(AtlasMap::verseTarget(c.id, chapters), c.target) << c.id;
}

TEST(PlacePopover, ASecondClickRefillsAndMovesTheSamePopover) {
    QTemporaryDir dir;
    testsupport::buildDatabase(dir.filePath("geo.sqlite"), "geo.sql");
    corpus::GeoStore store(dir.filePath("geo.sqlite"));
    AtlasMap::Fields fields;
    fields.store = &store;
    AtlasMap map(fields);
    map.resize(800, 600);
    map.show();
    map.showPlacePopover({1, "Jerusalem", 31.778, 35.235, "settlement", 800}, QRectF(100, 100, 10, 10));
    // A QPointer turns null if the popover is destroyed, so it doesn't dangle should the second
    // click replace the popover.
    QPointer<platform::Popover> first = map.coordinator().popover;
    ASSERT_TRUE(first);
    auto* content = qobject_cast<PlacePopoverContent*>(first->contentWidget());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->findChild<QLabel*>("title")->text(), "Jerusalem");
    EXPECT_EQ(content->findChild<QLabel*>("verseCount")->text(), "1 verse");
    // The clicked value has neither the article nor the right count. The title "the Bethlehem" and
    // the 3 verses come from the store, looked up by id, and not from the 40 passed here.
    map.showPlacePopover({2, "Bethlehem", 31.705, 35.2, "settlement", 40}, QRectF(400, 300, 10, 10));
    EXPECT_EQ(map.coordinator().popover, first);
    content = qobject_cast<PlacePopoverContent*>(first->contentWidget());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->findChild<QLabel*>("title")->text(), "the Bethlehem");
    EXPECT_EQ(content->findChild<QLabel*>("verseCount")->text(), "3 verses");
    // A place that is not in the store's list shows nothing new.
    map.showPlacePopover({99, "Nowhere", 0, 0, "settlement", 0}, QRectF(0, 0, 1, 1));
    EXPECT_EQ(map.coordinator().popover, first);
}
