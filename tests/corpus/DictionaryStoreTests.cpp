/*
 * Checks the dictionary store's lookups by slug, by headword prefix and by full text against a
 * shared fixture, then its behaviour on a database with empty tables and on files it cannot open.
 * The three lookups return the same entry type but fill the body differently: the whole article
 * from a slug lookup, its first 160 characters from browsing, and a snippet from a search. The
 * expected ids and headwords are those of the fixture's rows.
 */
#include "StatementTrace.h"
#include "corpus/DictionaryStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace corpus;

namespace {

struct DictionaryStoreTest : testsupport::StoreSuite<DictionaryStore> {
    static void SetUpTestSuite() { openFixture("dictionaries"); }
    // Preserves the order of the entries, so the browse cases check sorting and the limit along
    // with the matches.
    static QStringList headwords(const QList<DictionaryEntry>& entries) {
        return testsupport::mapped(entries, &DictionaryEntry::headword);
    }
};

}  // namespace

TEST_F(DictionaryStoreTest, SourcesNamesAndIdentity) {
    ASSERT_EQ(store->sources().size(), 3);
    EXPECT_EQ(store->sources()[0], (DictionarySource{"easton", "Easton's Bible Dictionary", "Easton"}));
    // An empty short name stays empty; the full name is not put in its place.
    EXPECT_EQ(store->sources()[1], (DictionarySource{"naves", "Nave's Topical Bible", ""}));
    EXPECT_EQ(store->sources()[2].id, "webster");
    // The same id as the first source in the list; the last test shows the fixed id used when
    // there are no sources.
    EXPECT_EQ(store->resourceID(), "easton");
    EXPECT_EQ(store->displayName(), "Dictionary");

    EXPECT_EQ(store->sourceName("naves"), "Nave's Topical Bible");
    EXPECT_EQ(store->sourceName("webster"), "Webster's Dictionary (1913)");
    // An id that matches no source falls back to the store's display name.
    EXPECT_EQ(store->sourceName("Easton"), "Dictionary");  // exact text comparison
    EXPECT_EQ(store->sourceName(""), "Dictionary");
}

// The order is the asked source, then Easton's, then whichever source has the slug. "abraham"
// asked of "webster" gives 4 although Nave's has it under the lower id 1, so the fallback does not
// go by id. An unknown source is no error: "aaron" is still found.
TEST_F(DictionaryStoreTest, EntryLookupPrefersTheAskedSourceThenEaston) {
    struct Case {
        const char* slug;
        std::optional<QString> source;
        std::optional<std::int64_t> expectedID;
    };
    const Case cases[] = {
        {"abraham", QString("naves"), 1},  // the asked source has it, Easton's too
        {"abraham", QString("easton"), 4},
        {"abraham", QString("webster"), 4},  // the asked source lacks it: Easton's, not Nave's
        {"abraham", std::nullopt, 4},
        {"aaron", QString("unknown"), 5},
        {"faith", std::nullopt, 3},  // only Nave's has it
        {"faith", QString("easton"), 3},
        {"abase", std::nullopt, 9},
        {"ABRAHAM", std::nullopt, std::nullopt},  // slugs are exact
        {"nowhere", QString("easton"), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto found = store->entry(c.slug, c.source);
        // Reduces the result to an optional id, so that a missing entry compares equal to nullopt
        // without being dereferenced.
        EXPECT_EQ(found ? std::optional<std::int64_t>(found->id) : std::nullopt, c.expectedID)
            << c.slug << " / " << c.source.value_or("(none)").toStdString();
    }
    const auto abraham = store->entry("abraham");
    ASSERT_TRUE(abraham);
    EXPECT_EQ(abraham->source, "easton");
    EXPECT_EQ(abraham->headword, "Abraham");
    // Longer than the 160 characters to which browsing cuts a body, which shows that this lookup
    // does not cut it.
    EXPECT_GT(abraham->body.size(), 160);  // the whole article
    EXPECT_EQ(store->entry("zion")->body, "");
}

// Percent signs are dropped from the query before the prefix match, so "A%bel%" becomes "Abel" and
// a lone "%" acts like an empty query. An underscore still stands for one character, so "Ab_l"
// finds "Abel". The space in " Ab" is kept and matches nothing.
TEST_F(DictionaryStoreTest, BrowseByHeadwordPrefix) {
    struct Case {
        const char* query;
        const char* source;
        std::int64_t limit;
        QStringList expected;
    };
    const Case cases[] = {
        {"Ab", "easton", 10, {"Abaddon", "Abel", "Abraham"}},
        {"ab", "easton", 10, {"Abaddon", "Abel", "Abraham"}},   // ASCII case is ignored
        {"%Ab", "easton", 10, {"Abaddon", "Abel", "Abraham"}},  // "%" is no wildcard: "100% Ab" stays out
        {"A%bel%", "easton", 10, {"Abel"}},
        {"Ab_l", "easton", 10, {"Abel"}},                    // "_" keeps its LIKE meaning
        {"", "easton", 3, {"100% Ab", "Aaron", "Abaddon"}},  // first headwords in order
        {"%", "easton", 2, {"100% Ab", "Aaron"}},
        {" Ab", "easton", 10, {}},  // no trimming
        {"Ab", "webster", 10, {"Abase"}},
        {"Ab", "nobody", 10, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(headwords(store->browse(c.query, c.source, c.limit)), c.expected)
            << c.query << " / " << c.source;

    const auto abraham = store->browse("Abr", "easton", 1);
    ASSERT_EQ(abraham.size(), 1);
    EXPECT_EQ(abraham.first().body.size(), 160);
    // The shortened body is the plain beginning of the article, with no ellipsis or other mark
    // added.
    EXPECT_TRUE(store->entry("abraham")->body.startsWith(abraham.first().body));
    EXPECT_EQ(abraham.first().slug, "abraham");
}

TEST_F(DictionaryStoreTest, FullTextSearch) {
    const auto hits = store->search("multitude", 30);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits.first().id, 4);
    EXPECT_EQ(hits.first().headword, "Abraham");
    EXPECT_TRUE(hits.first().body.contains("multitude"));
    EXPECT_TRUE(hits.first().body.contains(QChar(0x2026)));  // cut snippet of the body column

    const auto terah = store->search("Terah", 30);
    EXPECT_EQ(terah.size(), 2);
    // The limit is what cuts this to one, since the same word has two hits above.
    EXPECT_EQ(store->search("Terah", 1).size(), 1);
    // Headwords are not the snippet's column: a headword-only match shows body text.
    const auto abel = store->search("Abel", 30);
    ASSERT_EQ(abel.size(), 1);
    EXPECT_TRUE(abel.first().body.startsWith("Keeper of sheep"));

    // Stricter than the commentary test: no statement of any kind may run, not even a look for the
    // index. The trace is created after the searches above so that theirs are not counted.
    StatementTrace trace(store->db()->handle());
    EXPECT_TRUE(store->search("what is it", 30).isEmpty());
    EXPECT_TRUE(trace.statements().isEmpty());
}

TEST(DictionaryStoreOpen, EmptySourcesMissingIndexAndBadFiles) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/dictionaries.sqlite";
    // Both tables exist but hold no rows, and there is no full-text table, so opening must succeed
    // and only the search can fail.
    testsupport::runSQL(path,
                        "CREATE TABLE sources (id TEXT, name TEXT, short TEXT, sort INTEGER);"
                        "CREATE TABLE entries (id INTEGER PRIMARY KEY, source TEXT, slug TEXT, headword TEXT,"
                        " body TEXT);");
    DictionaryStore store(path);
    EXPECT_TRUE(store.sources().isEmpty());
    EXPECT_EQ(store.resourceID(), "dictionary");
    EXPECT_EQ(store.displayName(), "Dictionary");
    EXPECT_EQ(store.sourceName("easton"), "Dictionary");
    // With no rows at all, the fallback through the sources ends in an empty optional, not an
    // exception.
    EXPECT_FALSE(store.entry("abraham").has_value());
    // Unlike the commentary search, a missing full-text table is an error here.
    EXPECT_THROW(store.search("Abraham", 30), SQLiteError);

    EXPECT_THROW(DictionaryStore(dir.path() + "/absent.sqlite"), SQLiteError);
    const QString noSources = dir.path() + "/nosources.sqlite";
    // The file is a valid database that lacks only the sources table, so the failure comes from
    // reading the sources on opening, unlike the absent file above.
    testsupport::runSQL(noSources, "CREATE TABLE entries (id INTEGER PRIMARY KEY);");
    EXPECT_THROW(DictionaryStore{noSources}, SQLiteError);
}
