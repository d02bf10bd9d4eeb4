// The people tab's rules over the fixture apparatus: positions, search, selection, study notes,
// verse and chapter moves, the timeline.
#include "PeopleFixture.h"
#include "VaultKit/NoteScaffold.h"
#include "desk/PeoplePosition.h"
#include "desk/VerseCountText.h"

#include <QDir>

namespace {

using desk::PeopleModel;
using Mode = PeopleModel::Mode;
using peopletest::PeopleTest;

// Checks PeopleModel against small databases that the fixture builds anew for each test, so rows
// added by one test do not reach another. The tests with state make a model over the fixture's
// controller, drive it by restoring a position, setting a query or mode, or selecting a person or
// place, and read back lists, labels and notes. Moves, note openings and atlas requests are
// checked on the controller, since that is where they take effect. The formatting helpers are
// static and are called without a model.
std::optional<std::int64_t> personID(const PeopleModel& m) {
    return m.selectedPerson() ? std::optional(m.selectedPerson()->id) : std::nullopt;
}
// Empty when no place is selected, so one comparison covers both an expected id and an expected
// absence.
std::optional<std::int64_t> placeID(const PeopleModel& m) {
    return m.selectedPlace() ? std::optional(m.selectedPlace()->id) : std::nullopt;
}

TEST(PeoplePosition, ParsesKindAndStrictInteger) {
    using desk::PeoplePosition;
    EXPECT_EQ(PeoplePosition::parse("person:12"), (PeoplePosition{"person", 12}));
    EXPECT_EQ(PeoplePosition::parse("place:3"), (PeoplePosition{"place", 3}));
    // Empty pieces are dropped; any kind is well formed.
    EXPECT_EQ(PeoplePosition::parse(":person::12:"), (PeoplePosition{"person", 12}));
    // The parser does not judge the kind; what to do with an unknown one is left to the model.
    EXPECT_EQ(PeoplePosition::parse("topic:1"), (PeoplePosition{"topic", 1}));
    // After empty pieces are dropped exactly two must remain, so "person:" fails with one and
    // "a:b:c" with three. The number must be whole, without spaces, and fit 64 signed bits:
    // 9223372036854775808 is one too many.
    for (const char* bad : {"", "person", "person:", "person:abc", "person: 12", "person:12x", "a:b:c",
                            "person:1:2", "person:9223372036854775808", "person:1.5"})
        EXPECT_FALSE(PeoplePosition::parse(bad).has_value()) << bad;
}

TEST_F(PeopleTest, RestoresSelectionFromThePosition) {
    struct Case {
        std::optional<QString> position;
        Mode mode;
        std::optional<std::int64_t> person;
        std::optional<std::int64_t> place;
        bool listFilled;
    };
    // Two kinds of failure are told apart. A malformed position, such as "person:abc" or a number
    // too large, selects nothing and leaves the list empty. A well-formed one that finds nothing,
    // such as "person:999" or the unknown kind "Person", also selects nothing but still fills the
    // list of people.
    const Case cases[] = {
        {std::nullopt, Mode::people, {}, {}, true},
        {"person:2", Mode::people, 2, {}, true},
        {"place:3", Mode::places, {}, 3, true},
        {"person:abc", Mode::people, {}, {}, false},
        {"person", Mode::people, {}, {}, false},
        {"a:b:c", Mode::people, {}, {}, false},
        {"person:999", Mode::people, {}, {}, true},
        {"place:999", Mode::people, {}, {}, true},
        {"person:99999999999999999999", Mode::people, {}, {}, false},
        {"Person:2", Mode::people, {}, {}, true},
    };
    for (const Case& c : cases) {
        // A new model for each case, so no selection or list carries over from the one before.
        PeopleModel model(*controller);
        model.restoreSelection(c.position);
        const QString what = c.position.value_or("(none)");
        EXPECT_EQ(model.mode(), c.mode) << what.toStdString();
        EXPECT_EQ(personID(model), c.person) << what.toStdString();
        EXPECT_EQ(placeID(model), c.place) << what.toStdString();
        // Places count only in places mode; in the other modes an empty list stands in for them
        // and the people alone decide.
        const bool filled =
            !(model.mode() == Mode::places ? model.places() : QList<corpus::Place>{}).isEmpty() ||
            !model.people().isEmpty();
        EXPECT_EQ(filled, c.listFilled) << what.toStdString();
    }
    // A selected person comes with its verses in ascending order.
    PeopleModel model(*controller);
    model.restoreSelection("person:2");
    EXPECT_EQ(model.verses(), (QList<std::int64_t>{43003003, 43003005, 43003016}));
    // The same model is used again on purpose: restoring a place must drop the person and replace
    // the person's verses.
    model.restoreSelection("place:3");
    EXPECT_FALSE(model.selectedPerson());
    EXPECT_EQ(model.verses(), (QList<std::int64_t>{43003022, 43003023}));
}

TEST_F(PeopleTest, SearchFollowsQueryAndModeAndKeepsTheSelection) {
    PeopleModel model(*controller);
    model.restoreSelection(std::nullopt);
    // Five people from the shared fixture and the three added in PeopleFixture.h.
    EXPECT_EQ(model.people().size(), 8);
    // The query matches from the start of a name: "Many" and "John" have an n further in and are
    // not expected.
    model.setQuery("N");
    EXPECT_EQ(testsupport::mapped(model.people(), &corpus::Person::name),
              (QList<QString>{"Nahor", "Nicodemus", "Noah"}));
    model.selectPerson(person(1));
    model.setMode(Mode::places);
    EXPECT_TRUE(model.places().isEmpty());  // the query stays "N"
    model.setQuery("J");
    EXPECT_EQ(testsupport::mapped(model.places(), &corpus::Place::name),
              (QList<QString>{"Jerusalem", "Judaea"}));
    // Listing places, and later passing through the timeline, does not touch the selected person.
    EXPECT_EQ(personID(model), 1);
    model.setMode(Mode::timeline);
    model.setMode(Mode::people);
    EXPECT_EQ(personID(model), 1);
}

// The counts are the whole: 250 verses read as 200, shown as 80 "…and 170 more".
TEST_F(PeopleTest, CountsAreTrueTotalsWhileTheListIsCut) {
    PeopleModel model(*controller);
    // The remainder is counted from the true total: 250 - 80 gives 170, where counting from the
    // 200 verses read would give 120. With nothing cut off there is no text at all, not "0 more".
    const struct {
        std::int64_t person;
        std::int64_t total;
        qsizetype read, shown;
        std::optional<QString> more;
    } cases[] = {
        {6, 250, 200, 80, "…and 170 more"},
        {2, 3, 3, 3, std::nullopt},
        {5, 0, 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        model.selectPerson(person(c.person));
        EXPECT_EQ(model.verseTotal(), c.total) << c.person;
        EXPECT_EQ(model.verses().size(), c.read) << c.person;
        EXPECT_EQ(model.shownVerses().size(), c.shown) << c.person;
        EXPECT_EQ(model.moreVersesText(), c.more) << c.person;
    }
    model.selectPlace(place(1));
    EXPECT_EQ(model.verseTotal(), model.verses().size());
    EXPECT_EQ(model.verseLabel(43003016), "John 3:16");
    // A book without a known name shows as "?", while chapter and verse still come out of the
    // number: 40005003 is book 40, chapter 5, verse 3.
    EXPECT_EQ(model.verseLabel(40005003), "? 5:3");
    EXPECT_EQ(desk::verseCountText(277), "277 verses");
    EXPECT_EQ(desk::verseCountText(1), "1 verse");
    EXPECT_EQ(desk::verseCountText(0), "0 verses");
}

TEST(PeopleNames, TheSurnameIsAddedOnceAtMost) {
    const auto named = [](const char* name, const char* surname) {
        corpus::Person p;
        p.name = name;
        p.surname = surname;
        return PeopleModel::fullName(p);
    };
    EXPECT_EQ(named("Jesus", "of Nazareth"), "Jesus of Nazareth");
    EXPECT_EQ(named("Pontius Pilate", "Pilate"), "Pontius Pilate");  // the surname once
    EXPECT_EQ(named("Jesus Christ", "Christ"), "Jesus Christ");
    // An empty surname must not leave a trailing space.
    EXPECT_EQ(named("Aaron", ""), "Aaron");
}

TEST_F(PeopleTest, StudyNoteTextForPeopleAndPlaces) {
    // The year is written as the plain stored number here, -4 and not "4 BC" as yearText would
    // give.
    EXPECT_EQ(PeopleModel::personBodyLines(person(2)),
              (QStringList{"Born -4 Bethlehem", "Died 30 Jerusalem"}));
    // With neither birth nor death known there are no lines, so the note below goes straight from
    // its heading to the mentions.
    EXPECT_TRUE(PeopleModel::personBodyLines(person(1)).isEmpty());
    // A place without a year keeps the two spaces between.
    EXPECT_EQ(PeopleModel::personBodyLines(person(3)), QStringList{"Born  Ur"});

    PeopleModel model(*controller);
    model.selectPerson(person(1));
    const auto note = model.studyNote();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->title, "Nicodemus");
    EXPECT_EQ(note->key, "person");
    EXPECT_EQ(note->folder, "People");
    EXPECT_EQ(model.studyNoteText(*note),
              "---\nperson: Nicodemus\n---\n\n# Nicodemus\n\n## Mentions\n\n- [[John 3:1]]\n- [[John 3:4]]\n"
              "- [[John 3:9]]\n- [[John 7:50]]\n");
    // No more than eight mentions.
    model.selectPerson(person(6));
    // Person 6 is named in Genesis 1:1 onwards, so the eighth and last link is Genesis 1:8.
    const QString many = model.studyNoteText(*model.studyNote());
    EXPECT_EQ(many.count("[["), 8);
    EXPECT_TRUE(many.contains("[[Genesis 1:8]]"));

    model.selectPlace(place(2));
    const auto placeNote = model.studyNote();
    ASSERT_TRUE(placeNote);
    EXPECT_EQ(placeNote->key, "place");
    EXPECT_EQ(placeNote->folder, "Places");
    EXPECT_TRUE(placeNote->bodyLines.isEmpty());
}

TEST_F(PeopleTest, SameNamedPeopleShareOneNote) {
    PeopleModel model(*controller);
    // Persons 7 and 8 are the two Johns. The note's file is named by the shared name alone,
    // without "the Baptist" or "the Apostle", so both lead to People/John.md.
    model.selectPerson(person(7));
    EXPECT_FALSE(model.canOpenStudyNote());  // no vault folder yet
    openVault();
    EXPECT_TRUE(model.canOpenStudyNote());
    const auto first = model.studyNote();
    ASSERT_TRUE(first);
    // No file exists yet; opening the note creates it and records its path in the controller.
    EXPECT_FALSE(first->existingPath);
    model.openStudyNote(*first);
    ASSERT_TRUE(controller->lastNoteRelPath());
    const QString path = *controller->lastNoteRelPath();
    EXPECT_TRUE(path.endsWith("People/John.md")) << path.toStdString();

    model.selectPerson(person(8));
    const auto second = model.studyNote();
    ASSERT_TRUE(second);
    // The second John finds the file made for the first, and the folder listing below confirms
    // that no second file appeared.
    EXPECT_EQ(second->existingPath, path);
    model.openStudyNote(*second);
    const QFileInfo file(vaultDir.path() + "/" + path);
    EXPECT_EQ(QDir(file.path()).entryList(QDir::Files), QStringList{"John.md"});
}

// Same-named people in the list carry what tells them apart: the birth year, else the first verse.
TEST_F(PeopleTest, SameNamedPeopleAreToldApartInTheList) {
    PeopleModel model(*controller);
    model.restoreSelection(std::nullopt);
    // Person 7 has no birth year, so the row falls back to the first verse, 43001006, which is
    // John 1:6. Person 8 has the year 6 and shows that instead.
    const struct {
        const char* query;
        QStringList rows;
    } cases[] = {
        {"John", {"John  ·  John 1:6", "John  ·  born 6"}},
        {"N", {"Nahor", "Nicodemus", "Noah"}},  // names held once stay as they are
    };
    for (const auto& c : cases) {
        model.setQuery(c.query);
        QStringList rows;
        for (const corpus::Person& p : model.people()) rows << model.rowTitle(p);
        rows.sort();  // the store orders by name only
        EXPECT_EQ(rows, c.rows) << c.query;
    }
}

// A name another row's name begins with ("Simon" beside "Simon Peter") reads as that one too, so it
// carries its first verse; two places of one name carry theirs.
TEST_F(PeopleTest, NamesThatReadAsAnotherAreToldApart) {
    // Simeon and Achor are there as near misses: they share the query's letters with the others
    // but are not begun by another name. Place 11 has two verses, so the row must pick the earlier
    // one.
    testsupport::runSQL(resources.path() + "/apparatus.sqlite", R"SQL(
INSERT INTO people VALUES
 (20, 'Simon', NULL, 'male', NULL, NULL, NULL, NULL),
 (21, 'Simon Peter', 'Peter', 'male', NULL, NULL, NULL, NULL),
 (22, 'Simeon', NULL, 'male', NULL, NULL, NULL, NULL);
INSERT INTO people_verses VALUES (20, 43001041), (21, 43001040), (22, 43002001);
INSERT INTO places VALUES (10, 'Achzib', 31.7, 35.0), (11, 'Achzib', 33.05, 35.1), (12, 'Achor', 31.8, 35.4);
INSERT INTO place_verses VALUES (10, 43002001), (11, 43004046), (11, 43004047), (12, 43001001);
)SQL");
    PeopleModel model(*controller);
    model.restoreSelection(std::nullopt);
    model.setQuery("Sim");
    QStringList people;
    for (const corpus::Person& p : model.people()) people << model.rowTitle(p);
    people.sort();
    // Only "Simon" is marked. "Simon Peter" begins with it, but no other name begins with "Simon
    // Peter", so that row stays plain.
    EXPECT_EQ(people, (QStringList{"Simeon", "Simon  ·  John 1:41", "Simon Peter"}));

    model.setMode(Mode::places);
    model.setQuery("Ach");
    QStringList places;
    for (const corpus::Place& p : model.places()) places << model.placeRowTitle(p);
    places.sort();
    // Both places named Achzib are marked, each by its lowest verse: 43002001 gives John 2:1, and
    // 43004046 gives John 4:46.
    EXPECT_EQ(places, (QStringList{"Achor", "Achzib  ·  John 2:1", "Achzib  ·  John 4:46"}));
}

// A place of the people tab is found on the atlas by its name near its coordinates, or by its
// coordinates alone under another spelling; "Show on Atlas" hands it to a map tab.
TEST_F(PeopleTest, PlacesAreShownOnTheAtlas) {
    PeopleModel model(*controller);
    // The places are built by hand so that name and coordinates can be varied apart. The right
    // name is not enough when the coordinates are far off, and a place without coordinates is not
    // matched.
    const struct {
        corpus::Place place;
        std::optional<std::int64_t> atlas;
    } cases[] = {
        {{1, "Jerusalem", 31.7767, 35.2345}, 1},
        {{3, "Judaea", 31.5, 35.0}, 3},                 // spelt "Judea" on the atlas
        {{30, "Jerusalem", 36.0, 40.0}, std::nullopt},  // far from the atlas's Jerusalem
        {{2, "Aenon", std::nullopt, std::nullopt}, std::nullopt},
    };
    for (const auto& c : cases) {
        model.selectPlace(c.place);
        EXPECT_EQ(model.atlasPlaceID(), c.atlas) << c.place.name.toStdString();
    }
    // The loop ended on Aenon, which has no atlas place, so Jerusalem is selected again before the
    // request.
    model.selectPlace({1, "Jerusalem", 31.7767, 35.2345});
    model.showOnAtlas();
    QString request;
    // The request travels in the map tab's state, so the test looks through every pane for a tab
    // of that kind.
    for (const layout_model::Pane& pane : controller->layout().panes())
        for (const layout_model::TabDescriptor& tab : pane.tabs)
            if (tab.kind == layout_model::TabKind::map) request = tab.state.value("showPlace");
    // The atlas id comes before the dot; checking "1." and not just "1" rules out ids such as 10
    // or 12.
    EXPECT_TRUE(request.startsWith("1.")) << request.toStdString();
    model.showOnAtlas();
    QString again;
    for (const layout_model::Pane& pane : controller->layout().panes())
        for (const layout_model::TabDescriptor& tab : pane.tabs)
            if (tab.kind == layout_model::TabKind::map) again = tab.state.value("showPlace");
    EXPECT_TRUE(again.startsWith("1.")) << again.toStdString();
    // Asking for the same place twice must still change the value, so the part after the dot has
    // to differ between requests.
    EXPECT_NE(again, request) << "a second request is news to the map";
}

TEST_F(PeopleTest, CoordinatesOnlyWithBothValues) {
    EXPECT_EQ(PeopleModel::coordinatesText(place(1)), "31.78° N, 35.23° E");
    // The sign turns into the letter and the number is shown without it, to two decimals: -12.5
    // becomes 12.50° S and -0.25 becomes 0.25° W.
    EXPECT_EQ(PeopleModel::coordinatesText({9, "South-west", -12.5, -0.25}), "12.50° S, 0.25° W");
    EXPECT_EQ(PeopleModel::coordinatesText(place(2)), std::nullopt);
    corpus::Place half{9, "Half", 1.0, std::nullopt};
    EXPECT_EQ(PeopleModel::coordinatesText(half), std::nullopt);
}

TEST_F(PeopleTest, YearTexts) {
    EXPECT_EQ(PeopleModel::yearText(-1000), "1000 BC");
    EXPECT_EQ(PeopleModel::yearText(0), "AD 0");
    EXPECT_EQ(PeopleModel::yearText(30), "AD 30");
    // The smallest 64-bit value has no positive counterpart in the same type, so the year's text
    // cannot be made by simply negating it.
    EXPECT_EQ(PeopleModel::yearText(std::numeric_limits<std::int64_t>::min()), "9223372036854775808 BC");
}

TEST_F(PeopleTest, VersesAndChaptersMoveTheReader) {
    PeopleModel model(*controller);
    controller->navigator().navigate(1, 1, 1, false);
    // Refused positions must return false and change nothing: the reader stays at Genesis 1:1 and
    // no step is added to the history. The next two have no book 0 and no book 99 to go to.
    EXPECT_FALSE(model.openVerse(43000005));  // chapter 0
    EXPECT_FALSE(model.openVerse(0));
    EXPECT_FALSE(model.openVerse(99001001));
    EXPECT_EQ(controller->navigator().currentVerseID(), 1001001);
    EXPECT_TRUE(controller->history().backStack().isEmpty());

    EXPECT_TRUE(model.openVerse(43003000));  // verse 0 reads as verse 1
    EXPECT_EQ(controller->navigator().currentVerseID(), 43003001);
    // A move that succeeds puts the place left behind on the back stack.
    EXPECT_EQ(controller->history().backStack(), QList<std::int64_t>{1001001});
    // Unlike chapter 0, a chapter that is too high is accepted: 99 is brought down to 21, the last
    // in John.
    EXPECT_TRUE(model.openVerse(43099016));  // chapter clamped to the book
    EXPECT_EQ(reader->chapterNum(), 21);

    // openChapter works within the book being read, so the reader is first taken from John back to
    // Genesis.
    controller->navigator().navigate(1, 1, 1, false);
    model.openChapter(5);
    EXPECT_EQ(controller->navigator().currentVerseID(), 1005001);
}

TEST_F(PeopleTest, TimelineOfTheReadersBook) {
    PeopleModel model(*controller);
    // The reader is in chapter 3, yet the dates cover the book: the timeline follows the book and
    // not the chapter.
    controller->navigator().navigate(1, 3, 1, false);
    EXPECT_EQ(model.timelineHeader(), "Genesis — chapter dating (Theographic)");
    EXPECT_EQ(model.timelineYears(), (QList<corpus::ChapterYear>{{1, -4004}, {5, -3000}}));
    // Every chapter of the book is listed, the undated ones without a year.
    const auto rows = model.timelineRows();
    // Genesis has 50 chapters, and the row at index i holds chapter i + 1.
    ASSERT_EQ(rows.size(), 50);
    EXPECT_EQ(rows.at(0), (std::pair<std::int64_t, std::optional<std::int64_t>>{1, -4004}));
    EXPECT_EQ(rows.at(1), (std::pair<std::int64_t, std::optional<std::int64_t>>{2, std::nullopt}));
    EXPECT_EQ(rows.at(4), (std::pair<std::int64_t, std::optional<std::int64_t>>{5, -3000}));
    EXPECT_EQ(rows.at(49), (std::pair<std::int64_t, std::optional<std::int64_t>>{50, std::nullopt}));
    // Exodus has 40 chapters but no dates here. A book with no dates at all gives no rows, not 40
    // rows without a year.
    controller->navigator().navigate(2, 1, 1, false);
    EXPECT_TRUE(model.timelineYears().isEmpty());
    EXPECT_TRUE(model.timelineRows().isEmpty());
}

TEST_F(PeopleTest, TracingNeedsTheGeographyStore) {
    PeopleModel model(*controller);
    EXPECT_TRUE(model.canTrace());
    // Called by hand to release the controller, vault and stores before the geography file is
    // removed and the desk is built again without it.
    TearDown();
    QFile::remove(resources.path() + "/geo.sqlite");
    build(false);
    PeopleModel without(*controller);
    EXPECT_FALSE(without.canTrace());
    without.selectPerson(person(2));
    // Called although canTrace is false: without the store it must do nothing, leaving no traced
    // journey behind.
    without.traceOnAtlas();
    EXPECT_FALSE(controller->threads().tracedJourney());
}

}  // namespace
