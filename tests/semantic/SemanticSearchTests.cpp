#include "semantic/SemanticSearch.h"

#include <gtest/gtest.h>
#include <atomic>

using semantic::SemanticEngine;
using semantic::SemanticHit;
using semantic::SemanticSearch;

namespace {
// An engine answering every question with the same hits; throws when asked to.
struct FixedEngine : SemanticEngine {
    QList<SemanticHit> hits;
    bool fail = false;
    QList<SemanticHit> search(const QString&, const QString&, std::int64_t) const override {
        if (fail) throw std::runtime_error("embedding failed");
        return hits;
    }
};
}  // namespace

TEST(SemanticSearch, WithoutAnEngineLoadingFailsAndNothingIsFound) {
    SemanticSearch search("/nowhere/research.sqlite", "/nowhere/research-model");
    EXPECT_FALSE(search.isReady());
    EXPECT_FALSE(search.failureMessage().has_value());
    EXPECT_TRUE(search.search("faith", "verses", 30).isEmpty());
    search.load();
    EXPECT_FALSE(search.isReady());
    EXPECT_EQ(search.failureMessage(), QString(SemanticSearch::noEngineMessage()));
    EXPECT_TRUE(search.search("faith", "verses", 30).isEmpty());
}

TEST(SemanticSearch, LoadsOnceThenAnswersAtMostK) {
    auto engine = std::make_shared<FixedEngine>();
    engine->hits = {{43003016, 0.9f}, {1001001, 0.5f}, {19023001, 0.1f}};
    std::atomic<int> loads = 0;
    QString seenIndex, seenCache;
    SemanticSearch search("/m/research.sqlite", "/m/research-model",
                          [&](const QString& index, const QString& cache) {
                              ++loads;
                              seenIndex = index;
                              seenCache = cache;
                              return engine;
                          });
    search.load();
    search.load();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(seenIndex, "/m/research.sqlite");
    EXPECT_EQ(seenCache, "/m/research-model");
    EXPECT_TRUE(search.isReady());
    EXPECT_EQ(search.search("love", "verses", 30), engine->hits);
    EXPECT_EQ(search.search("love", "verses", 2), engine->hits.mid(0, 2));
    EXPECT_TRUE(search.search("love", "verses", 0).isEmpty());
    engine->fail = true;
    EXPECT_TRUE(search.search("love", "verses", 30).isEmpty());
}

TEST(SemanticSearch, AFailedLoadIsRecordedAndALaterLoadStartsAgain) {
    int attempt = 0;
    SemanticSearch search("i", "c",
                          [&](const QString& index, const QString&) -> std::shared_ptr<const SemanticEngine> {
                              if (++attempt == 1)
                                  throw semantic::SemanticError(("cannot open " + index).toStdString());
                              return std::make_shared<FixedEngine>();
                          });
    search.load();
    EXPECT_FALSE(search.isReady());
    EXPECT_EQ(search.failureMessage(), "cannot open i");
    search.load();
    EXPECT_TRUE(search.isReady());
    EXPECT_FALSE(search.failureMessage().has_value());
}
