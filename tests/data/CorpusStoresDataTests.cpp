/*
 * Runs the corpus stores over the built databases and checks what the rest of the program relies
 * on: searches that find something, lists in their promised order, and texts free of leftover
 * markup. Each test requires its resource files before opening them. The last test goes furthest,
 * collecting search results from three stores and passing each through the desk's snippet cleaner.
 */
#include "corpus/CommentaryStore.h"
#include "corpus/DictionaryStore.h"
#include "corpus/GeoStore.h"
#include "corpus/KJVStore.h"
#include "corpus/LibraryStore.h"
#include "corpus/ResearchLexicon.h"
#include "corpus/SQLiteDB.h"
#include "desk/ResearchExcerpt.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QRegularExpression>

using namespace corpus;

// Every expansion of the research lexicon was written to reach the text: each must find a verse.
TEST(ResearchLexiconData, EveryExpansionFindsAVerseOfTheText) {
    const QString path = testsupport::resourcesDir() + "/kjv_core.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(path);
    KJVStore store(path);
    // Goes through the whole lexicon, so a newly added expansion is tested without any change
    // here. A limit of 1 is enough, as only the existence of a match matters, and the failing term
    // is printed.
    for (const ResearchLexicon::Entry& rule : ResearchLexicon::entries()) {
        for (const ResearchLexicon::Expansion& expansion : rule.expansions) {
            const QString term = ResearchLexicon::term(expansion);
            EXPECT_FALSE(store.searchMatch(term, 1).isEmpty()) << term.toStdString();
        }
    }
    // The worried reader reaches "Be careful for nothing" (Philippians 4:6).
    bool found = false;
    // The plain question is first turned into a full-text clause. The result is optional and is
    // dereferenced directly, so this question must contain at least one word the lexicon can use.
    // The verse may appear anywhere in the first 30 matches.
    for (const Verse& v :
         store.searchMatch(*ResearchLexicon::ftsClause("Why am I so anxious and worried?"), 30))
        found = found || v.id == 50004006;
    EXPECT_TRUE(found);
}

TEST(CommentaryData, SourcesEntriesAndSearch) {
    const QString path = testsupport::resourcesDir() + "/commentary.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(path);
    CommentaryStore store(path);
    ASSERT_FALSE(store.sources().isEmpty());
    const QString first = store.sources().first().id;
    // The first source is whichever the module lists first, and it may cover only part of the
    // Bible, so entries in either John or the Psalms are enough.
    EXPECT_TRUE(store.hasEntries(first, 43) || store.hasEntries(first, 19));
    for (const CommentaryEntry& e : store.entriesCovering(first, 43003016)) {
        // A start of 0 marks an entry about the chapter as a whole; such entries must not be
        // returned for a single verse. The next two checks require 16 to lie within the range,
        // both ends included.
        EXPECT_GT(e.verseStart, 0);
        EXPECT_LE(e.verseStart, 16);
        EXPECT_GE(e.verseEnd, 16);
    }
    // A module may lack the full-text index, so the search is tested only where there is one.
    if (store.hasFullTextIndex()) {
        EXPECT_FALSE(store.search("only begotten", 30).isEmpty());
    }
}

// A Matthew Henry section headed "Verse 7" whose range runs on as ",8" is shown under "Verse 7-8":
// its text starts with its own words, not with the rest of the heading.
TEST(CommentaryData, SectionsStartWithTheirWordsNotTheHeadingsTail) {
    const QString path = testsupport::resourcesDir() + "/commentary.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(path);
    // Opens the database directly, because the query scans every entry of the source at once
    // instead of asking by verse.
    const auto db = SQLiteDB::open(path);
    // GLOB is anchored at the start of the text. A tail such as ",8" matches the first pattern and
    // "-8" the second, which asks for a digit after the dash so that a text merely opening with a
    // dash is not reported. Each row is returned as book, chapter, verse and its first 20
    // characters, so a failure shows where to look.
    const QStringList starts = db->query<QString>(
        "SELECT book || ' ' || chapter || ':' || verse_start || ' ' || substr(text, 1, 20) FROM entries "
        "WHERE source = 'mhcc' AND (text GLOB ',*' OR text GLOB '-[0-9]*')",
        {}, [](const SQLiteDB::Statement& s) { return s.text(0); });
    EXPECT_TRUE(starts.isEmpty()) << qPrintable(starts.join(" | "));
}

TEST(DictionaryData, EastonIsPreferredAndBrowseWorks) {
    const QString path = testsupport::resourcesDir() + "/dictionaries.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(path);
    DictionaryStore store(path);
    ASSERT_FALSE(store.sources().isEmpty());
    // No dictionary is named here, so the answer shows which one the store prefers.
    const auto abraham = store.entry("abraham");
    ASSERT_TRUE(abraham.has_value());
    EXPECT_EQ(abraham->source, "easton");
    EXPECT_FALSE(store.browse("Ab", "easton", 20).isEmpty());
    EXPECT_FALSE(store.search("Abraham", 30).isEmpty());
}

TEST(GeoData, PlacesAndBatchedVerseLookups) {
    const QString path = testsupport::resourcesDir() + "/geo.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(path);
    GeoStore store(path);
    ASSERT_FALSE(store.places().isEmpty());
    // Starts at 1 because each place is compared with the one before it. Equal counts are allowed.
    for (qsizetype i = 1; i < store.places().size(); ++i)
        ASSERT_GE(store.places()[i - 1].verseCount, store.places()[i].verseCount);
    // The verses of the most-cited settlement (usually more than one batch) come back without regions.
    const auto top = std::find_if(store.places().begin(), store.places().end(), [](const GeoPlace& p) {
        // Since the list is sorted by falling verse count, the first place that passes this test
        // is also the most cited of its kind.
        return p.kind != "region" && p.kind != "people group";
    });
    ASSERT_NE(top, store.places().end());
    const auto verses = store.placeVerses(top->id);
    // The lookup takes the whole list of verses and splits it into batches itself. Regions and
    // people groups may share these verses, but must be left out of the pairs.
    const auto pairs = store.placesForVerses(verses);
    EXPECT_FALSE(pairs.isEmpty());
    for (const auto& [verse, place] : pairs) {
        EXPECT_NE(place.kind, "region");
        EXPECT_NE(place.kind, "people group");
    }
    EXPECT_FALSE(store.searchPlaces("Jerusalem", 12).isEmpty());
}

// The reference works' texts link their verses; the snippets shown for a question must show none of
// the link syntax, wherever the snippet happened to cut a link.
TEST(ReferenceWorksData, SnippetsShowNoLinkSyntax) {
    const QString dir = testsupport::resourcesDir();
    TOVRAMERE_REQUIRE_RESOURCE(dir + "/dictionaries.sqlite");
    TOVRAMERE_REQUIRE_RESOURCE(dir + "/commentary.sqlite");
    TOVRAMERE_REQUIRE_RESOURCE(dir + "/library.sqlite");
    DictionaryStore dictionaries(dir + "/dictionaries.sqlite");
    CommentaryStore commentary(dir + "/commentary.sqlite");
    LibraryStore library(dir + "/library.sqlite");
    QStringList snippets;
    for (const char* question : {"weep", "valley of weeping", "Passover lamb", "tabernacles feast", "Jordan",
                                 "priest Levi", "verse", "Psalms", "temple Jerusalem", "baptism"}) {
        // The three stores return different types, so only the text that would be shown is kept:
        // body, excerpt or section text. From here on they are all treated alike.
        for (const DictionaryEntry& e : dictionaries.search(question, 40)) snippets << e.body;
        for (const CommentaryHit& h : commentary.search(question, 40)) snippets << h.excerpt;
        for (const LibrarySection& s : library.search(question, std::nullopt, 40)) snippets << s.text;
    }
    qsizetype linked = 0;
    for (const QString& snippet : std::as_const(snippets)) {
        // Counted on the raw snippet, before cleaning, because the cleaned text should have no
        // link left to count.
        linked += snippet.contains(QStringLiteral("verse://")) ? 1 : 0;
        const QString shown = desk::ResearchExcerpt::plainSnippet(snippet);
        // A link can be cut at any point, so each remnant is looked for separately: the joint
        // between label and target, the scheme, and the tail of an id with its closing bracket.
        // Ids have seven digits for books 1 to 9, as in 1001001, and eight from book 10 on, as in
        // 41002022.
        EXPECT_FALSE(shown.contains(QStringLiteral("](")) || shown.contains(QStringLiteral("://")) ||
                     shown.contains(QRegularExpression(QStringLiteral(R"(\d{7,8}\))"))))
            << snippet.toStdString() << "\n→ " << shown.toStdString();
    }
    // Without this, the test would also pass if none of the snippets contained a link, and the
    // cleaner would not have been tried.
    EXPECT_GT(linked, 20);  // the questions do reach linked texts
}
