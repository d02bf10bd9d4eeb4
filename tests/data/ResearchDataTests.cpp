#include "corpus/KJVStore.h"
#include "desk/StoreRegistry.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using desk::StoreRegistry;

namespace {

QList<std::int64_t> ids(const QList<corpus::Verse>& verses) {
    QList<std::int64_t> out;
    for (const auto& v : verses) out.append(v.id);
    return out;
}

// The registry over the built databases, with no installed modules and no user databases.
struct ResearchData : ::testing::Test {
    testsupport::TempHome home;
    void SetUp() override { platform::Resources::setFolderOverride(testsupport::resourcesDir()); }
    void TearDown() override { platform::Resources::setFolderOverride({}); }
    QString resource(const char* name) const { return testsupport::resourcesDir() + "/" + name + ".sqlite"; }
    StoreRegistry::ResearchResults ask(const QString& question) {
        corpus::KJVStore scripture(resource("kjv_core"));
        StoreRegistry registry(true);
        return registry.research(question, scripture, {});
    }
};

}  // namespace

TEST_F(ResearchData, TheWorriedReaderFindsTheVersesThatNeverSayWorry) {
    TOVRAMERE_REQUIRE_RESOURCE(resource("kjv_core"));
    const auto results = ask("Why am I so anxious and worried?");
    EXPECT_EQ(results.semantic, StoreRegistry::ResearchResults::Semantic::absent);
    ASSERT_FALSE(results.verses.isEmpty());
    EXPECT_LE(results.verses.size(), 30);
    EXPECT_TRUE(ids(results.verses).contains(50004006));  // Be careful for nothing
    EXPECT_TRUE(ids(results.verses).contains(60005007));  // Casting all your care upon him
}

TEST_F(ResearchData, ShepherdFindsVersesTopicsAndTheirThread) {
    TOVRAMERE_REQUIRE_RESOURCE(resource("kjv_core"));
    const auto results = ask("shepherd");
    ASSERT_FALSE(results.verses.isEmpty());
    for (const corpus::Verse& verse : results.verses)
        EXPECT_TRUE(verse.text.contains("shepherd", Qt::CaseInsensitive)) << verse.id;

    TOVRAMERE_REQUIRE_RESOURCE(resource("apparatus"));
    ASSERT_FALSE(results.topics.isEmpty());
    EXPECT_EQ(results.topics.first().name.toLower(), "shepherd");
    ASSERT_FALSE(results.threads.isEmpty());
    for (const corpus::Verse& verse : results.threads.first().verses)
        EXPECT_FALSE(ids(results.verses).contains(verse.id));
}

TEST_F(ResearchData, BothQuestionsFindCommentary) {
    TOVRAMERE_REQUIRE_RESOURCE(resource("kjv_core"));
    TOVRAMERE_REQUIRE_RESOURCE(resource("commentary"));
    for (const char* question : {"Why am I so anxious and worried?", "shepherd"}) {
        const auto results = ask(question);
        EXPECT_TRUE(results.commentaryIndexed) << question;
        EXPECT_FALSE(results.commentary.isEmpty()) << question;
        EXPECT_LE(results.commentary.size(), 30) << question;
    }
}

TEST_F(ResearchData, WebsterNeverGivesMoreThanThreeOfTheDictionaryHits) {
    TOVRAMERE_REQUIRE_RESOURCE(resource("kjv_core"));
    TOVRAMERE_REQUIRE_RESOURCE(resource("dictionaries"));
    for (const char* question : {"shepherd", "grace", "Jerusalem"}) {
        const auto dictionary = ask(question).dictionary;
        EXPECT_FALSE(dictionary.isEmpty()) << question;
        EXPECT_LE(dictionary.size(), 12) << question;
        qsizetype webster = 0;
        for (const auto& entry : dictionary) webster += entry.source == "webster";
        EXPECT_LE(webster, 3) << question;
    }
}
