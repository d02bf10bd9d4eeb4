// The built dictionary module read with the dictionary store's own statements.
#include "corpus/ResearchQuery.h"
#include "corpus/SQLiteDB.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace corpus;

namespace {

struct Entry {
    std::int64_t id = 0;
    QString source, slug, headword, body;
};

Entry readEntry(const SQLiteDB::Statement& s) {
    return {s.int64(0), s.text(1), s.text(2), s.text(3), s.text(4)};
}

// Article lookup: the given dictionary's article, else any dictionary's with Easton's preferred.
std::optional<Entry> entry(const SQLiteDB& db, const QString& slug, const std::optional<QString>& source) {
    if (source) {
        const auto rows = db.query<Entry>(
            "SELECT id, source, slug, headword, body FROM entries\n"
            "WHERE source = ? AND slug = ?",
            {*source, slug}, readEntry);
        if (!rows.isEmpty()) return rows[0];
    }
    const auto rows = db.query<Entry>(
        "SELECT id, source, slug, headword, body FROM entries\n"
        "WHERE slug = ? ORDER BY source = 'easton' DESC LIMIT 1",
        {slug}, readEntry);
    return rows.isEmpty() ? std::nullopt : std::optional<Entry>(rows[0]);
}

bool has(const SQLiteDB& db, const QString& source, const QString& slug) {
    return !db.query<int>("SELECT 1 FROM entries WHERE source = ? AND slug = ?", {source, slug},
                          [](const SQLiteDB::Statement&) { return 1; })
                .isEmpty();
}

class DictionaryData : public ::testing::Test {
protected:
    void SetUp() override {
        const QString path = testsupport::resourcesDir() + "/dictionaries.sqlite";
        TOVRAMERE_REQUIRE_RESOURCE(path);
        db = SQLiteDB::open(path);
    }
    std::shared_ptr<SQLiteDB> db;
};

TEST_F(DictionaryData, SourcesInOrderWithEastonFirst) {
    const auto ids = db->query<QString>("SELECT id, name, short FROM sources ORDER BY sort", {},
                                        [](const SQLiteDB::Statement& s) { return s.text(0); });
    EXPECT_EQ(ids, QStringList({"easton", "nave", "webster"}));
}

TEST_F(DictionaryData, MosesPrefersEastonAndEachSourceKeepsItsOwn) {
    const auto moses = entry(*db, "moses", std::nullopt);
    ASSERT_TRUE(moses.has_value());
    EXPECT_EQ(moses->source, "easton");
    EXPECT_EQ(moses->headword, "Moses");
    // A dictionary without the slug falls back to Easton's; one with it answers with its own.
    EXPECT_EQ(entry(*db, "moses", QString("missing"))->source, "easton");
    EXPECT_EQ(entry(*db, "moses", QString("nave"))->source, "nave");
    EXPECT_TRUE(entry(*db, "moses", QString("webster"))->body.contains("flatboat"));
}

TEST_F(DictionaryData, NavesFaithListsVerseLinks) {
    const auto faith = entry(*db, "faith", QString("nave"));
    ASSERT_TRUE(faith.has_value());
    EXPECT_EQ(faith->headword, "Faith");
    EXPECT_GT(faith->body.count("](verse://"), 50);
    EXPECT_TRUE(faith->body.contains("[2Sa 22:31](verse://10022031)"));
    // "See ALMS" cross-references stay pointers in heading case.
    EXPECT_TRUE(entry(*db, "charity", QString("nave"))->body.contains("See Alms"));
}

TEST_F(DictionaryData, WebsterHasCharityFromTheNineteenThirteenText) {
    const auto charity = entry(*db, "charity", QString("webster"));
    ASSERT_TRUE(charity.has_value());
    EXPECT_EQ(charity->source, "webster");
    EXPECT_TRUE(charity->body.startsWith("**Charity**"));
    EXPECT_TRUE(charity->body.contains("universal benevolence"));
    // A paragraph without the 1913 mark ("Sisters of Charity") is left out.
    EXPECT_FALSE(charity->body.contains("Sisters of Charity"));
    // Only words of the KJV: "telephone" is not one.
    EXPECT_TRUE(has(*db, "webster", "shepherd"));
    EXPECT_FALSE(has(*db, "webster", "telephone"));
}

TEST_F(DictionaryData, SlugsMatchAcrossDictionaries) {
    // One subject, one slug: the key the desk uses to open an article in any dictionary.
    for (const char* source : {"easton", "nave"}) {
        const auto feast = entry(*db, "tabernacles-feast-of", QString(source));
        ASSERT_TRUE(feast.has_value()) << source;
        EXPECT_EQ(feast->source, source);
        EXPECT_EQ(feast->headword, "Tabernacles, Feast of");
    }
    // Easton's numbered articles are one article again.
    const auto abda = entry(*db, "abda", QString("easton"));
    ASSERT_TRUE(abda.has_value());
    EXPECT_TRUE(abda->body.contains("\n\n2. A Levite"));
    EXPECT_FALSE(has(*db, "easton", "abda-1"));
    // Browse by headword prefix, in headword order.
    const auto browse = db->query<QString>(
        "SELECT id, source, slug, headword, substr(body, 1, 160) FROM entries\n"
        "WHERE source = ? AND headword LIKE ? ORDER BY headword LIMIT ?",
        {QString("easton"), QString("kadesh%"), 10LL},
        [](const SQLiteDB::Statement& s) { return s.text(3); });
    ASSERT_FALSE(browse.isEmpty());
    EXPECT_EQ(browse[0], "Kadesh");
}

TEST_F(DictionaryData, FullTextSearchFindsArticles) {
    const auto match = ResearchQuery::ftsMatch("feast of ingathering");
    ASSERT_TRUE(match.has_value());
    const auto hits = db->query<Entry>(
        "SELECT e.id, e.source, e.slug, e.headword,\n       snippet(entries_fts, 1, '', '', '…', 18)\n"
        "FROM entries_fts f JOIN entries e ON e.id = f.rowid\nWHERE entries_fts MATCH ? ORDER BY rank LIMIT "
        "?",
        {*match, 30LL}, readEntry);
    ASSERT_FALSE(hits.isEmpty());
    QStringList slugs;
    for (const Entry& e : hits) slugs << e.slug;
    EXPECT_TRUE(slugs.contains("tabernacles-feast-of")) << qPrintable(slugs.join(' '));
    EXPECT_FALSE(hits[0].body.contains('<'));
}

}  // namespace
