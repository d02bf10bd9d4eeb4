#include "corpus/StrongsStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>

using namespace corpus;

TEST(StrongsStoreData, TheRealModuleAnswersTheWorkbenchQuestions) {
    const QString path = testsupport::resourcesDir() + "/strongs.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(path);
    const StrongsStore store(path);

    const auto g25 = store.entry("g25");
    ASSERT_TRUE(g25.has_value());
    EXPECT_EQ(g25->id, "G25");
    // Sources differ in which accent code points they use; the word is the same after normalising.
    EXPECT_EQ(g25->lemma.normalized(QString::NormalizationForm_C),
              QString("ἀγαπάω").normalized(QString::NormalizationForm_C));
    EXPECT_FALSE(store.lexiconArticles("G25").isEmpty());
    for (const auto& [source, body] : store.lexiconArticles("G25")) {
        EXPECT_FALSE(source.isEmpty());
        EXPECT_FALSE(body.trimmed().isEmpty());
    }
    EXPECT_FALSE(store.lexiconArticles("H430").isEmpty());

    // A bare number finds the Greek and the Hebrew entry, Greek first.
    const auto both = store.search("25", 40);
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0].id, "G25");
    EXPECT_EQ(both[1].id, "H25");

    // John 3:16: "God" carries G2316 and "loved" G25; word positions ascend.
    const auto words = store.taggedWords(43003016);
    ASSERT_FALSE(words.isEmpty());
    bool god = false, loved = false;
    std::int64_t previous = -1;
    for (const TaggedWord& w : words) {
        EXPECT_GT(w.position, previous);
        previous = w.position;
        for (const QString& id : w.strongs) EXPECT_FALSE(id.contains(' '));
        if (w.word == "God" && w.strongs.contains("G2316")) god = true;
        if (w.word.toLower() == "loved" && w.strongs.contains("G25")) loved = true;
    }
    EXPECT_TRUE(god);
    EXPECT_TRUE(loved);

    EXPECT_GT(store.occurrenceCount("G25", std::nullopt), 100);
    EXPECT_GT(store.occurrenceCount("G25", 43), 0);
    EXPECT_TRUE(store.occurrences("G25", 43, 61).contains(43003016));
    EXPECT_TRUE(store.lemmasInChapter(43, 3).contains("G25"));
    EXPECT_TRUE(store.bookLemmas(43).contains("G25"));
}

// A word typed in quick open (4 rows) or the word workbench (40) leads with the entry the KJV renders
// by that word most often, not one whose definition merely mentions it.
TEST(StrongsStoreData, WordRowsLeadWithTheEntryTheKJVRendersByTheWord) {
    const QString path = testsupport::resourcesDir() + "/strongs.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(path);
    const StrongsStore store(path);
    struct Case {
        const char* query;
        std::int64_t limit;
        QStringList anyOf;  // one of these among the first `within` rows
        qsizetype within;
        QStringList all;  // every one of these among the rows
    };
    const Case cases[] = {
        {"faith", 4, {"G4102"}, 2, {}},              // πίστις, not ἀπιστία "unbelief"
        {"shepherd", 4, {"H7462", "G4166"}, 1, {}},  // not the one-occurrence ἀρχιποίμην
        {"love", 4, {}, 0, {"G26", "H157"}},         // ἀγάπη and אָהַב both offered
        {"agape", 4, {"G26"}, 1, {}},                // ἀγάπη before ἀγαπητός
        {"shepherd", 40, {"H7462"}, 2, {}},          // the workbench: רָעָה of Psalm 23:1 near the top
    };
    for (const Case& c : cases) {
        QStringList found;
        for (const StrongsEntry& e : store.search(c.query, c.limit)) found.append(e.id);
        const QStringList first = found.mid(0, c.within);
        if (!c.anyOf.isEmpty()) {
            EXPECT_TRUE(std::any_of(c.anyOf.cbegin(), c.anyOf.cend(),
                                    [&](const QString& id) { return first.contains(id); }))
                << c.query << " (" << c.limit << "): " << found.join(' ').toStdString();
        }
        for (const QString& id : c.all)
            EXPECT_TRUE(found.contains(id)) << c.query << " (" << c.limit << ") lacks " << id.toStdString()
                                            << ": " << found.join(' ').toStdString();
    }
}
