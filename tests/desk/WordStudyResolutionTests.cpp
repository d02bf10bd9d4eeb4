// Which original-language words stand behind a clicked English word.
#include "corpus/StrongsStore.h"
#include "desk/WordStudyResolution.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using desk::WordStudyResolution;

namespace {

struct WordStudyTest : testsupport::StoreSuite<corpus::StrongsStore> {
    static void SetUpTestSuite() { openFixture("word_study"); }
};

QStringList ids(const WordStudyResolution& r) {
    QStringList out;
    for (const auto& e : r.entries) out << e.entry.id;
    return out;
}

TEST_F(WordStudyTest, ResolvesClickedWordsToTheirNumbersPhrasesAndHighlights) {
    struct Case {
        const char* word;
        std::int64_t verse;
        QStringList entries;
        std::optional<QString> phrase;
        QStringList highlight;
    };
    const Case cases[] = {
        // A capital and a comma: the exact pass.
        {"Beginning,", 1001001, {"H7225"}, std::nullopt, {"beginning"}},
        // The tagged twin carries the comma: the prefix pass.
        {"earth", 1001002, {"H776"}, std::nullopt, {"earth,"}},
        // An article without numbers: a longer tagged word that begins with it, or nothing.
        {"the", 1001002, {"H1992"}, std::nullopt, {"their"}},
        {"the", 1001001, {}, std::nullopt, {}},
        // Two numbers keep the tagging's order, not the frequency.
        {"said", 1001003, {"H559", "H430"}, std::nullopt, {"said"}},
        // A,B + B,C → A,B,C; C has no entry yet its word is still marked; "love" marked once.
        {"Love", 1001004, {"H157", "H160"}, QString("love him … love"), {"love", "him"}},
        // Neighbours join with a blank, others with an ellipsis.
        {"only", 43003016, {"G3439"}, QString("only begotten"), {"only", "begotten"}},
        {"begotten", 43003017, {"G3439"}, QString("only … begotten"), {"only", "begotten"}},
        // Punctuation alone names no word.
        {"—", 1001001, {}, std::nullopt, {}},
        {"“,”", 1001002, {}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const WordStudyResolution r =
            WordStudyResolution::resolve(QString::fromUtf8(c.word), c.verse, *store);
        EXPECT_EQ(r.clickedWord, QString::fromUtf8(c.word));
        EXPECT_EQ(ids(r), c.entries);
        EXPECT_EQ(r.phraseDisplay, c.phrase);
        EXPECT_EQ(r.highlightWords, c.highlight);
    }
}

TEST_F(WordStudyTest, TargetsAndCounts) {
    EXPECT_EQ(WordStudyResolution::target("“God’s,”"), "god's");
    EXPECT_EQ(WordStudyResolution::target("’Tis"), "tis");
    const WordStudyResolution said = WordStudyResolution::resolve("said", 1001003, *store);
    ASSERT_EQ(said.entries.size(), 2);
    EXPECT_EQ(said.entries[0].count, 1);
    EXPECT_EQ(said.entries[1].count, 3);
    EXPECT_EQ(said.entries[1].entry.lemma, "אֱלֹהִים");
}

TEST(WordStudyResolution, CountsThatCannotBeReadAreZeroAndNoTaggingIsEmpty) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/strongs.sqlite";
    testsupport::buildDatabase(path, "word_study.sql");
    testsupport::runSQL(path, "DROP TABLE occurrences;");
    corpus::StrongsStore strongs(path);
    const WordStudyResolution said = WordStudyResolution::resolve("said", 1001003, strongs);
    ASSERT_EQ(said.entries.size(), 2);
    EXPECT_EQ(said.entries[0].count, 0);
    EXPECT_EQ(said.entries[1].count, 0);

    testsupport::runSQL(path, "DROP TABLE verse_words;");
    corpus::StrongsStore untagged(path);
    const WordStudyResolution none = WordStudyResolution::resolve("said", 1001003, untagged);
    EXPECT_TRUE(none.entries.isEmpty());
    EXPECT_TRUE(none.highlightWords.isEmpty());
}

}  // namespace
