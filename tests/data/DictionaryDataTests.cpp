// The built dictionary module through the dictionary store.
#include "corpus/DictionaryStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace corpus;

namespace {

class DictionaryModuleData : public ::testing::Test {
protected:
    void SetUp() override {
        const QString path = testsupport::resourcesDir() + "/dictionaries.sqlite";
        TOVRAMERE_REQUIRE_RESOURCE(path);
        store = std::make_unique<DictionaryStore>(path);
    }
    // Whether the dictionary itself has the slug (no fallback to another dictionary).
    bool has(const QString& source, const QString& slug) const {
        const auto e = store->entry(slug, source);
        return e.has_value() && e->source == source;
    }
    std::unique_ptr<DictionaryStore> store;
};

TEST_F(DictionaryModuleData, SourcesInOrderWithEastonFirst) {
    QStringList ids;
    for (const DictionarySource& s : store->sources()) ids << s.id;
    EXPECT_EQ(ids, QStringList({"easton", "nave", "webster"}));
    EXPECT_EQ(store->resourceID(), "easton");
    EXPECT_EQ(store->sourceName("nave"), "Nave's Topical Bible");
}

TEST_F(DictionaryModuleData, MosesPrefersEastonAndEachSourceKeepsItsOwn) {
    const auto moses = store->entry("moses");
    ASSERT_TRUE(moses.has_value());
    EXPECT_EQ(moses->source, "easton");
    EXPECT_EQ(moses->headword, "Moses");
    // A dictionary without the slug falls back to Easton's; one with it answers with its own.
    EXPECT_EQ(store->entry("moses", QString("missing"))->source, "easton");
    EXPECT_EQ(store->entry("moses", QString("nave"))->source, "nave");
    EXPECT_TRUE(store->entry("moses", QString("webster"))->body.contains("flatboat"));
}

TEST_F(DictionaryModuleData, NavesFaithListsVerseLinks) {
    const auto faith = store->entry("faith", QString("nave"));
    ASSERT_TRUE(faith.has_value());
    EXPECT_EQ(faith->headword, "Faith");
    EXPECT_GT(faith->body.count("](verse://"), 50);
    EXPECT_TRUE(faith->body.contains("[2Sa 22:31](verse://10022031)"));
    // "See ALMS" cross-references stay pointers, in heading case.
    EXPECT_TRUE(store->entry("charity", QString("nave"))->body.contains("See Alms"));
}

TEST_F(DictionaryModuleData, WebsterHasCharityFromTheNineteenThirteenText) {
    const auto charity = store->entry("charity", QString("webster"));
    ASSERT_TRUE(charity.has_value());
    EXPECT_EQ(charity->source, "webster");
    EXPECT_TRUE(charity->body.startsWith("**Charity**"));
    EXPECT_TRUE(charity->body.contains("universal benevolence"));
    // A paragraph without the 1913 mark ("Sisters of Charity") is left out.
    EXPECT_FALSE(charity->body.contains("Sisters of Charity"));
    // Only words of the KJV text.
    EXPECT_TRUE(has("webster", "shepherd"));
    EXPECT_FALSE(has("webster", "telephone"));
}

TEST_F(DictionaryModuleData, SlugsMatchAcrossDictionaries) {
    // One subject, one slug: the key the desk uses to open an article in any dictionary.
    for (const char* source : {"easton", "nave"}) {
        const auto feast = store->entry("tabernacles-feast-of", QString(source));
        ASSERT_TRUE(feast.has_value()) << source;
        EXPECT_EQ(feast->source, source);
        EXPECT_EQ(feast->headword, "Tabernacles, Feast of");
    }
    // Easton's numbered articles are one article again.
    const auto abda = store->entry("abda", QString("easton"));
    ASSERT_TRUE(abda.has_value());
    EXPECT_TRUE(abda->body.contains("\n\n2. A Levite"));
    EXPECT_FALSE(has("easton", "abda-1"));
    // Browse by headword prefix, in headword order: what the place popover asks for.
    const auto browse = store->browse("Kadesh", "easton", 3);
    ASSERT_FALSE(browse.isEmpty());
    EXPECT_EQ(browse[0].headword, "Kadesh");
    EXPECT_LE(browse[0].body.size(), 160);
}

TEST_F(DictionaryModuleData, FullTextSearchFindsArticles) {
    const auto hits = store->search("feast of ingathering", 30);
    ASSERT_FALSE(hits.isEmpty());
    QStringList slugs;
    for (const DictionaryEntry& e : hits) slugs << e.slug;
    EXPECT_TRUE(slugs.contains("tabernacles-feast-of")) << qPrintable(slugs.join(' '));
    EXPECT_FALSE(hits[0].body.contains('<'));
}

}  // namespace
