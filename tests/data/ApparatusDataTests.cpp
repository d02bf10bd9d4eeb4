/*
 * Checks the built apparatus database through its store: cross-references, topics, glosses,
 * people, places and chapter years. Each test first requires the resource file, then opens its own
 * store and compares well-known passages with what the queries return. Most expectations are lower
 * bounds or membership checks, so they tolerate some change in the data, while a few fix exact
 * texts and dates. Verse ids are the packed numbers book × 1'000'000 + chapter × 1'000 + verse.
 */
#include "corpus/ApparatusStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace corpus;

namespace {

QString apparatusPath() { return testsupport::resourcesDir() + "/apparatus.sqlite"; }

// Every verse id names a verse of the canon (books 1–66, chapter and verse at least 1).
bool isCanonVerse(std::int64_t id) {
    // The range settles the book, then division and remainder take out the other parts: 43003016
    // gives chapter 3 and verse 16, while 43000016 fails on chapter 0. Upper limits of real
    // chapters and verses are not checked.
    return id >= 1'000'000 && id <= 66'999'999 && id / 1000 % 1000 >= 1 && id % 1000 >= 1;
}

}  // namespace

TEST(ApparatusData, CrossReferencesOfJohn316AreRankedByVotes) {
    TOVRAMERE_REQUIRE_RESOURCE(apparatusPath());
    const ApparatusStore store(apparatusPath());

    const auto refs = store.crossReferences(43003016, 40);
    ASSERT_GE(refs.size(), 10);
    // Neighbours may tie, so only a rise in votes from one reference to the next is an error.
    for (int i = 1; i < refs.size(); ++i) EXPECT_GE(refs[i - 1].second, refs[i].second);
    // Romans 5:8 ("God commendeth his love toward us") is among the strongest.
    const auto first = refs.mid(0, 5);
    // Romans 5:8 may stand anywhere in the first five, so small shifts in the votes don't break
    // the test.
    EXPECT_TRUE(
        std::any_of(first.begin(), first.end(), [](const CrossReference& r) { return r.first == 45005008; }));
    for (const auto& [ref, votes] : refs) {
        EXPECT_TRUE(isCanonVerse(ref)) << ref;
        EXPECT_GE(votes, 0) << "a reference readers voted down: " << ref;
    }
}

TEST(ApparatusData, NumberingIsTheKJVs) {
    TOVRAMERE_REQUIRE_RESOURCE(apparatusPath());
    const ApparatusStore store(apparatusPath());
    // 3 John has 14 verses in the KJV: no cross-reference starts or ends beyond them.
    const auto rows = store.db()->query<std::int64_t>(
        "SELECT count(*) FROM xrefs WHERE verse_id BETWEEN 64001015 AND 64001999\n"
        "   OR ref_id BETWEEN 64001015 AND 64001999 OR ref_end_id BETWEEN 64001015 AND 64001999",
        {}, [](const SQLiteDB::Statement& s) { return s.int64(0); });
    EXPECT_EQ(rows.value(0), 0);
    // The verse the other numbering splits off still has its references, on KJV 3 John 1:14.
    EXPECT_FALSE(store.crossReferences(64001014, 40).isEmpty());
}

TEST(ApparatusData, TopicsAtJohn316HaveThreadsAndSections) {
    TOVRAMERE_REQUIRE_RESOURCE(apparatusPath());
    const ApparatusStore store(apparatusPath());

    const auto tags = store.topicTags(43, 3);
    ASSERT_FALSE(tags.isEmpty());
    QStringList atVerse16;
    // topicTags answers for the whole chapter, so the tags of verse 16 have to be picked out by
    // id.
    for (const TopicTag& tag : tags)
        if (tag.verseID == 43003016) atVerse16 << tag.topicID;
    EXPECT_FALSE(atVerse16.isEmpty());

    const auto faith =
        std::find_if(tags.begin(), tags.end(), [](const TopicTag& t) { return t.topicID == "faith"; });
    // Must be an ASSERT: the lines below dereference the iterator, which is not allowed at end().
    ASSERT_NE(faith, tags.end());
    EXPECT_EQ(faith->name, "Faith");
    const auto thread = store.topicVerses("faith");
    // The tag carries the length of its topic's thread, and it must agree with the list
    // topicVerses returns, or a reader would be promised a different number of verses.
    EXPECT_EQ(thread.size(), faith->size);
    EXPECT_TRUE(std::is_sorted(thread.begin(), thread.end()));
    EXPECT_TRUE(thread.contains(43003016));

    const auto sections = store.topicSections("faith");
    ASSERT_FALSE(sections.isEmpty());
    for (const TopicSection& s : sections) {
        EXPECT_EQ(s.source, "nave");
        EXPECT_FALSE(s.verseIDs.isEmpty()) << qPrintable(s.label);
        for (std::int64_t id : s.verseIDs) EXPECT_TRUE(isCanonVerse(id)) << id;
    }
}

TEST(ApparatusData, GlossesOfGenesis1NameTheirSources) {
    TOVRAMERE_REQUIRE_RESOURCE(apparatusPath());
    const ApparatusStore store(apparatusPath());

    const auto glosses = store.glosses(1, 1);
    ASSERT_FALSE(glosses.isEmpty());
    const auto firmament = std::find_if(glosses.begin(), glosses.end(),
                                        [](const GlossEntry& g) { return g.word == "firmament"; });
    ASSERT_NE(firmament, glosses.end());
    EXPECT_EQ(firmament->verseID, 1001006);
    EXPECT_EQ(firmament->definition, "Heb. expansion");
    // A gloss carries two explanations: the margin note's definition and a Webster text. The
    // latter must have lost its bracketed edition mark.
    EXPECT_TRUE(firmament->webster.contains("Firmament")) << qPrintable(firmament->webster);
    EXPECT_FALSE(firmament->webster.contains("[1913 Webster]"));
    for (const GlossEntry& g : glosses) {
        EXPECT_FALSE(g.word.isEmpty());
        EXPECT_FALSE(g.definition.isEmpty());
        EXPECT_FALSE(g.source.isEmpty());
        // The character is the ellipsis, which a margin note may use to shorten the phrase it
        // quotes; a word containing it could not be found in the verse.
        EXPECT_FALSE(g.word.contains(QChar(0x2026))) << "a margin note's phrase must match the verse text";
    }
    // The hand-written list glosses archaic words, naming itself as the source.
    const auto exodus = store.glosses(2, 5);  // "let the people from their works" (Exodus 5:4)
    EXPECT_TRUE(std::any_of(exodus.begin(), exodus.end(), [](const GlossEntry& g) {
        return g.verseID == 2005004 && g.word == "let" && g.source == "Tovramere archaic-word list";
    }));
    // The margin notes on a divine name the module marks with stray USFM markers read as plain text.
    for (const GlossEntry& g : store.glosses(2, 17))
        if (g.verseID == 2017016) {
            EXPECT_FALSE(g.word.contains('\\') || g.definition.contains('\\')) << qPrintable(g.definition);
            // A verse can have several glosses, so the full text is compared only for the one with
            // this opening.
            if (g.definition.startsWith("or, Because")) {
                EXPECT_EQ(g.definition,
                          "or, Because the hand of Amalek is against the throne of the LORD, therefore, etc");
            }
        }
}

TEST(ApparatusData, PeopleAndPlacesWithTheirVerses) {
    TOVRAMERE_REQUIRE_RESOURCE(apparatusPath());
    const ApparatusStore store(apparatusPath());

    for (const char* name : {"Moses", "Paul"}) {
        const auto found = store.searchPeople(name, 60);
        // The search may return other people whose names merely contain the text, so the exact
        // name is looked for among the results.
        const auto person =
            std::find_if(found.begin(), found.end(), [&](const Person& p) { return p.name == name; });
        ASSERT_NE(person, found.end()) << name;
        const auto verses = store.personVerses(person->id, 200);
        // The limit of 200 leaves room above the 100 verses required here; a lower limit would
        // make the check fail whatever the data.
        EXPECT_GE(verses.size(), 100) << name;
        EXPECT_TRUE(std::is_sorted(verses.begin(), verses.end()));
    }
    // value(0) yields a default Person when nothing is found, so the checks below fail in the
    // ordinary way instead of reading past the list. With a limit of 1, this also requires Moses
    // himself to be the first match.
    const auto moses = store.searchPeople("Moses", 1).value(0);
    EXPECT_EQ(moses.birthYear, "1571 BC");
    EXPECT_EQ(moses.birthPlace, "Egypt");

    const auto jerusalem = store.searchPlaces("Jerusalem", 6);
    ASSERT_FALSE(jerusalem.isEmpty());
    // Both coordinates are optional and are dereferenced below, so the test must stop here if
    // either is absent.
    ASSERT_TRUE(jerusalem[0].lat && jerusalem[0].lon);
    EXPECT_NEAR(*jerusalem[0].lat, 31.78, 0.1);
    EXPECT_NEAR(*jerusalem[0].lon, 35.23, 0.1);
    const auto inJohn4 = store.places(43, 4);  // Sychar, Samaria, Galilee, Judaea …
    EXPECT_FALSE(inJohn4.isEmpty());

    const auto profiles = store.profiles(2, 3);  // Moses at the bush
    // The profiles belong to the chapter, yet verseIDs is not confined to it: Moses must bring
    // more than 100 verses, far more than Exodus 3 has.
    EXPECT_TRUE(std::any_of(profiles.begin(), profiles.end(), [](const ApparatusProfile& p) {
        return p.name == "Moses" && p.definition.has_value() && p.verseIDs.size() > 100;
    }));
}

TEST(ApparatusData, ChapterYearsDateGenesis12) {
    TOVRAMERE_REQUIRE_RESOURCE(apparatusPath());
    const ApparatusStore store(apparatusPath());
    const auto years = store.chapterYears(1);
    // Entries are pairs of chapter and year, searched by chapter number because a chapter's place
    // in the list need not match its number.
    const auto call =
        std::find_if(years.begin(), years.end(), [](const ChapterYear& y) { return y.first == 12; });
    ASSERT_NE(call, years.end());
    // Abram leaves Haran about 1921 BC in this chronology; any date in the second millennium BC will do.
    EXPECT_LT(call->second, -1800);
    EXPECT_GT(call->second, -2200);
    // Creation is dated 4004 BC (the source counts 4003 astronomically).
    EXPECT_EQ(years.value(0), ChapterYear(1, -4004));
}
