#include "corpus/StrongsRenderings.h"
#include "corpus/StrongsStore.h"
#include "desk/OriginalWords.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace {

double shareOf(const QList<corpus::StrongsRenderings::Rendering>& renderings, const QString& id) {
    const auto it = std::find_if(renderings.cbegin(), renderings.cend(),
                                 [&](const corpus::StrongsRenderings::Rendering& r) { return r.id == id; });
    return it == renderings.cend() ? -1 : it->share;
}

}  // namespace

// What the KJV's tagging says about "built": the Hebrew word for building is rendered so most of the
// time, the Greek word of Heb 11:7 ("prepared an ark") in a fifth of its places, the Hebrew "make"
// of Gen 6:14 almost never.
TEST(OriginalWordsData, EntriesAreWeighedByHowOftenTheKeywordRendersThem) {
    const QString path = testsupport::resourcesDir() + "/strongs.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(path);
    const corpus::StrongsStore store(path);
    const auto built = corpus::StrongsRenderings::entriesRenderedBy(store, {"built", "builded"});
    EXPECT_GT(shareOf(built, "H1129"), 0.3);
    EXPECT_GT(shareOf(built, "G2680"), 0.1);
    EXPECT_LT(shareOf(built, "G2680"), shareOf(built, "H1129"));
    EXPECT_LT(shareOf(built, "H6213"), 0.05);
    const auto ark = corpus::StrongsRenderings::entriesRenderedBy(store, {"ark"});
    EXPECT_GT(shareOf(ark, "H8392"), 0.9);  // Noah's ark: rendered nothing else
    EXPECT_TRUE(corpus::StrongsRenderings::entriesRenderedBy(store, {}).isEmpty());
    // Quotes and operators in a form are words to look for, never the query's syntax.
    EXPECT_NO_THROW(corpus::StrongsRenderings::entriesRenderedBy(store, {QString("\"*) OR (")}));
}

TEST(OriginalWordsData, VersesThatSayEveryKeywordInTheOriginal) {
    const QString path = testsupport::resourcesDir() + "/strongs.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(path);
    const corpus::StrongsStore store(path);
    struct Case {
        QStringList keywords;
        QList<std::int64_t> holds;  // all of these
        bool empty;
    };
    const Case cases[] = {
        {{"built", "ark"}, {58011007, 60003020}, false},  // Heb 11:7, 1 Pet 3:20: "prepared", "preparing"
        {{"shipwrecked", "faith"}, {54001019}, false},    // by its stem: 1 Tim 1:19 "made shipwreck"
        {{"ark"}, {}, true},                              // one keyword names no pair
        {{"built", "qqqzzz"}, {}, true},                  // a word the KJV never renders
        {{"jesus", "said"}, {}, true},                    // too many verses to name one thing
    };
    for (const Case& c : cases) {
        const QList<std::int64_t> verses = desk::OriginalWords::versesSayingAll(store, c.keywords, 30);
        const std::string context = c.keywords.join(' ').toStdString();
        EXPECT_EQ(verses.isEmpty(), c.empty) << context;
        EXPECT_LE(verses.size(), 30) << context;
        EXPECT_TRUE(std::is_sorted(verses.cbegin(), verses.cend())) << context;
        for (std::int64_t id : c.holds) EXPECT_TRUE(verses.contains(id)) << context << " " << id;
    }
}
