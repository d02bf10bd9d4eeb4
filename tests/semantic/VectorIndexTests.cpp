/*
 * Tests the vector store that semantic search scans: for each corpus, identifiers, small-integer
 * vectors and one float scale per vector, read from an SQLite file. A test writes the tables it
 * needs through the fixture, opens an index on them and compares the hits exactly or nearly. Plain
 * search ranks by scaled dot product; optional links then pass part of the best scores on to other
 * vectors, and optional priors reorder those nearest the query. Data that does not fit together is
 * left out, so a broken link or prior row leads back to the plain ranking. Only a database that
 * cannot be opened throws.
 */
#include "SemanticFixture.h"
#include "semantic/SemanticError.h"
#include "semantic/VectorIndex.h"

#include <gtest/gtest.h>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

using semantic::SemanticHit;
using semantic::VectorIndex;
using semanticfixture::IndexParts;
using semanticfixture::vectorRow;
using semanticfixture::VectorRow;
using Meta = QList<std::pair<QString, QString>>;
using Rows = QList<VectorRow>;
using Hits = QList<SemanticHit>;

namespace {

struct VectorIndexTest : ::testing::Test {
    QTemporaryDir dir;
    QString path() const { return dir.path() + "/research.sqlite"; }
    // Each call writes to the same path, so the tests finish with one index before they write the
    // next.
    VectorIndex write(const IndexParts& parts) {
        semanticfixture::writeIndex(path(), parts);
        return VectorIndex(path());
    }
    // Three 2-D vectors: (1, 0), (0, 1), (1, 1), all scale 1.
    static VectorRow three(const QString& corpus = "verses") {
        // The arguments are corpus, ids, scales, vector values row by row, and the dimension.
        // Against (1, 1) the three score 1, 1 and 2.
        return vectorRow(corpus, {10, 20, 30}, {1, 1, 1}, {1, 0, 0, 1, 1, 1}, 2);
    }
};

}  // namespace

TEST_F(VectorIndexTest, SearchRanksByScaledDotProductBestFirst) {
    // A score is the scale times the dot product, with no division by lengths: id 2 gets 2 · (1 +
    // 1) = 4 and id 3 gets 1 · (-3 + 4) = 1.
    const VectorIndex index =
        write({.vectors = Rows{vectorRow("verses", {1, 2, 3, 4}, {0.5f, 2.0f, 1.0f, 1.0f},
                                         {2, 0, 1, 1, -3, 4, 0, 0}, 2)}});
    // Scores for (1, 1): 1.0, 4.0, 1.0, 0.0: ties keep storage order; k > N gives all N.
    EXPECT_EQ(index.search({1, 1}, "verses", 30), (Hits{{2, 4.0f}, {1, 1.0f}, {3, 1.0f}, {4, 0.0f}}));
    EXPECT_EQ(index.search({1, 1}, "verses", 2),
              (Hits{{2, 4.0f}, {1, 1.0f}}));  // the earlier keeps last place
    EXPECT_EQ(index.search({1, 1}, "verses", 1), (Hits{{2, 4.0f}}));
    // Negative scores are ranked, not dropped: id 1 gets 0.5 · -2 = -1 and id 2 gets 2 · -1 = -2.
    EXPECT_EQ(index.search({-1, 0}, "verses", 4), (Hits{{3, 3.0f}, {4, 0.0f}, {1, -1.0f}, {2, -2.0f}}));
    for (std::int64_t k : {0, -1}) EXPECT_TRUE(index.search({1, 1}, "verses", k).isEmpty());
    // A query longer or shorter than the stored dimension finds nothing, where a partial product
    // would give scores without meaning.
    EXPECT_TRUE(index.search({1, 1, 0}, "verses", 30).isEmpty());
    EXPECT_TRUE(index.search({1}, "verses", 30).isEmpty());
    EXPECT_TRUE(index.search({1, 1}, "commentary", 30).isEmpty());
}

TEST_F(VectorIndexTest, MetaValuesAndTheirDefaults) {
    const VectorIndex bare = write({.vectors = Rows{three()}});
    EXPECT_EQ(bare.model(), "?");
    EXPECT_EQ(bare.queryPrefix(), "");
    EXPECT_EQ(bare.dims(), 0);
    EXPECT_EQ(bare.packageName(), "model.mlpackage");
    EXPECT_EQ(bare.vocabText(), "");
    EXPECT_EQ(bare.corpusNames(), QStringList{"verses"});

    // Covers a repeated key, where the later row wins, a NULL value, which leaves the default, and
    // NULL or unknown keys, which are passed over.
    const VectorIndex set = write({.meta = Meta{{"model", "first"},
                                                {"model", "second"},
                                                {"query_prefix", "query: "},
                                                {"package_name", "encoder.mlpackage"},
                                                {"vocab", "[PAD]\nfaith\n"},
                                                {"dims", QString()},
                                                {QString(), "x"},
                                                {"other", "ignored"}}});
    EXPECT_EQ(set.model(), "second");
    EXPECT_EQ(set.queryPrefix(), "query: ");
    EXPECT_EQ(set.packageName(), "encoder.mlpackage");
    EXPECT_EQ(set.vocabText(), "[PAD]\nfaith\n");
    EXPECT_EQ(set.dims(), 0);
    EXPECT_TRUE(set.corpusNames().isEmpty());

    struct Case {
        QString text;
        std::int64_t dims;
    };
    // The whole text must be a number: a sign is fine, but a space on either side, a fraction,
    // empty text or a value beyond 64 bits gives 0. A negative number passes through, so dims() is
    // not always a usable size.
    for (const Case& c : {Case{"384", 384}, Case{"+384", 384}, Case{"-3", -3}, Case{"384 ", 0},
                          Case{" 384", 0}, Case{"3.5", 0}, Case{"", 0}, Case{"99999999999999999999", 0}})
        EXPECT_EQ(write({.meta = Meta{{"dims", c.text}}}).dims(), c.dims) << c.text.toStdString();
}

TEST_F(VectorIndexTest, RowsWhoseLengthsDisagreeLeaveOnlyTheirCorpusOut) {
    VectorRow shortData = three("short-data");
    // Three vectors of two dimensions need six bytes of data and twelve of scales. One missing
    // byte, or one missing float below, is enough to drop the row.
    shortData.data.chop(1);
    VectorRow shortScales = three("short-scales");
    shortScales.scales.chop(4);
    VectorRow oddIDs = three("odd-ids");
    oddIDs.ids.append("\x01\x02\x03", 3);  // 4N + 3 bytes still hold N identifiers
    VectorRow nullData = three("null-data");
    nullData.nullData = true;
    VectorRow noDims = three("no-dims");
    noDims.dims = 0;
    VectorRow negative = three("negative");
    negative.count = -3;
    VectorRow overflow = three("overflow");
    // 2^62 vectors times 4 dimensions is 2^64, which wraps to 0 in 64 bits. A length check on the
    // wrapped product would accept the wrong sizes, so the product has to be guarded.
    overflow.count = std::int64_t(1) << 62;
    overflow.dims = 4;
    // The lengths agree here, yet a corpus without vectors is not listed either.
    VectorRow empty = vectorRow("empty", {}, {}, {}, 2);
    const VectorIndex index = write({.vectors = Rows{shortData, shortScales, oddIDs, nullData, noDims,
                                                     negative, overflow, empty, three()}});
    EXPECT_EQ(index.corpusNames(), (QStringList{"odd-ids", "verses"}));
    // Id 30 scores 1 + 1 = 2, which shows that the spare bytes after the ids did not shift any of
    // them.
    EXPECT_EQ(index.search({1, 1}, "odd-ids", 1), (Hits{{30, 2.0f}}));
    EXPECT_EQ(index.corpusNamed("odd-ids")->ids, (QList<std::int32_t>{10, 20, 30}));
    EXPECT_FALSE(index.corpusNamed("short-data").has_value());
    EXPECT_TRUE(index.search({1, 1}, "short-scales", 30).isEmpty());
}

TEST_F(VectorIndexTest, TheLaterRowOfACorpusWinsAndUnscoredVectorsNeverEnter) {
    // The second row replaces the first and is not merged with it: ids 10, 20 and 30 are gone, and
    // id 7 scores 5 + 5 = 10.
    const VectorIndex later = write({.vectors = Rows{three(), vectorRow("verses", {7}, {1}, {5, 5}, 2)}});
    EXPECT_EQ(later.search({1, 1}, "verses", 30), (Hits{{7, 10.0f}}));

    // Zero and negative scores are real results, so the list of best hits cannot start from a
    // floor of 0. With k above the number of vectors, no filler hits may appear either.
    const VectorIndex zero = write({.vectors = Rows{vectorRow("verses", {1, 2}, {3, 1}, {0, 0, -1, 0}, 2)}});
    EXPECT_EQ(zero.search({0.5f, 0.5f}, "verses", 30), (Hits{{1, 0.0f}, {2, -0.5f}}));

    // Id 1 would score NaN and id 3 infinity, and neither enters. NaN compares false with
    // everything, so a single one could spoil the order of the rest.
    const VectorIndex nan = write({.vectors = Rows{vectorRow("verses", {1, 2, 3, 4}, {NAN, 1, INFINITY, 2},
                                                             {1, 1, 1, 1, 1, 1, 0, 0}, 2)}});
    EXPECT_EQ(nan.search({1, 1}, "verses", 30), (Hits{{2, 2.0f}, {4, 0.0f}}));
}

namespace {

// Four 2-D vectors scoring 4, 3, 0 and 1 against (1, 0); the first links to the third, the second to
// the third and the fourth by halves, the third back to the first, the fourth nowhere.
VectorRow fourToSpread() {
    return vectorRow("verses", {1, 2, 3, 4}, {1, 1, 1, 1}, {4, 0, 3, 0, 0, 1, 1, 0}, 2);
}
// The links of vector i are the entries from offset i up to, but not including, offset i + 1,
// which takes one offset more than there are vectors. The second vector owns entries 1 and 2; the
// fourth, from 4 to 4, owns none.
const QList<std::int32_t> spreadOffsets{0, 1, 3, 4, 4};
// Targets are positions counted from 0, not identifiers: 2 means the third vector, whose id is 3.
const QList<std::int32_t> spreadTargets{2, 2, 3, 0};
// One weight for each target, in the same order.
const QList<float> spreadWeights{1, 0.5f, 0.5f, 1};

}  // namespace

TEST_F(VectorIndexTest, TheBestVectorsLiftTheVectorsTheyLinkTo) {
    // Builds the same index with a varying number of seeds, the top vectors allowed to pass score
    // on. The strength stays at 0.5, so a target gains seed score · 0.5 · link weight.
    const auto spreading = [&](std::int64_t seeds) {
        return write({.vectors = Rows{fourToSpread()},
                      .links = QList<semanticfixture::LinksRow>{semanticfixture::linksRow(
                          "verses", seeds, 0.5, spreadOffsets, spreadTargets, spreadWeights)}});
    };
    // Unlinked: 4, 3, 1, 0.
    EXPECT_EQ(write({.vectors = Rows{fourToSpread()}}).search({1, 0}, "verses", 4),
              (Hits{{1, 4.0f}, {2, 3.0f}, {4, 1.0f}, {3, 0.0f}}));
    // The best alone hands half its 4 to the third, which passes the fourth.
    EXPECT_EQ(spreading(1).search({1, 0}, "verses", 4), (Hits{{1, 4.0f}, {2, 3.0f}, {3, 2.0f}, {4, 1.0f}}));
    // Two seeds: the second's 3 · 0.5 is shared by halves; the third, scoring 0, gives nothing back to
    // the first, however many seeds are let in.
    for (std::int64_t seeds : {2, 4, 100})
        EXPECT_EQ(spreading(seeds).search({1, 0}, "verses", 4),
                  (Hits{{1, 4.0f}, {2, 3.0f}, {3, 2.75f}, {4, 1.75f}}))
            << seeds;
    // Only the first k after spreading.
    EXPECT_EQ(spreading(2).search({1, 0}, "verses", 3), (Hits{{1, 4.0f}, {2, 3.0f}, {3, 2.75f}}));
    // Against (-1, 0) no score is positive: no seed, no change.
    EXPECT_EQ(spreading(2).search({-1, 0}, "verses", 2), (Hits{{3, 0.0f}, {4, -1.0f}}));
}

TEST_F(VectorIndexTest, LinkedVersesAreRankedByLinkWeightOverTheGivenVersesPlace) {
    // The 2 seeds and the strength 0.5 stored here play no part in linked(), which uses the link
    // weights in full and follows the third given id as well.
    const VectorIndex index = write({.vectors = Rows{fourToSpread()},
                                     .links = QList<semanticfixture::LinksRow>{semanticfixture::linksRow(
                                         "verses", 2, 0.5, spreadOffsets, spreadTargets, spreadWeights)}});
    struct Case {
        const char* what;
        // Order matters, because a link counts its weight divided by the place of its source,
        // starting at 1. For {2, 1}, id 3 gets 0.5 / 1 + 1 / 2 = 1, where {1, 2} gives it 1.25.
        QList<std::int64_t> from;
        std::int64_t k;
        Hits linked;
    };
    const Case cases[] = {
        // First place: 3 gets 1; second place: 3 and 4 get 0.5 / 2 each.
        {"two given", {1, 2}, 10, {{3, 1.25f}, {4, 0.25f}}},
        {"at most k", {1, 2}, 1, {{3, 1.25f}}},
        {"given in the other order", {2, 1}, 10, {{3, 1.0f}, {4, 0.5f}}},
        // An unknown id keeps its place; a verse without links adds nothing.
        {"unknown and unlinked ids", {99, 4, 1}, 10, {{3, 1.0f / 3}}},
        {"a link back to a given verse counts", {3}, 10, {{1, 1.0f}}},
        {"an id beyond 32 bits", {std::int64_t(1) << 40, 1}, 10, {{3, 0.5f}}},
        {"nothing given", {}, 10, {}},
        {"k below 1", {1}, 0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(index.linked(c.from, "verses", c.k), c.linked) << c.what;
    // An unknown corpus and one without links both give an empty list, not an error.
    EXPECT_TRUE(index.linked({1}, "notes", 10).isEmpty());
    EXPECT_TRUE(write({.vectors = Rows{fourToSpread()}}).linked({1, 2}, "verses", 10).isEmpty());
}

TEST_F(VectorIndexTest, LinksThatDoNotFitTheirVectorsAreLeftOut) {
    using semanticfixture::linksRow;
    using semanticfixture::LinksRow;
    struct Case {
        const char* what;
        LinksRow row;
    };
    // Each row but the last breaks one rule that following links depends on: a positive seed
    // count, a strength not below 0, offsets that start at 0, never fall and end within the
    // targets, as many weights as targets, targets from 0 to 3, and finite weights. The last is
    // sound but names a corpus without vectors.
    const QList<Case> cases{
        {"no seeds", linksRow("verses", 0, 0.5, spreadOffsets, spreadTargets, spreadWeights)},
        {"negative strength", linksRow("verses", 2, -0.5, spreadOffsets, spreadTargets, spreadWeights)},
        {"an offset short", linksRow("verses", 2, 0.5, {0, 1, 3, 4}, spreadTargets, spreadWeights)},
        {"first offset not 0", linksRow("verses", 2, 0.5, {1, 1, 3, 4, 4}, spreadTargets, spreadWeights)},
        {"offsets falling", linksRow("verses", 2, 0.5, {0, 3, 1, 4, 4}, spreadTargets, spreadWeights)},
        {"last offset past the targets",
         linksRow("verses", 2, 0.5, {0, 1, 3, 4, 5}, spreadTargets, spreadWeights)},
        {"a weight short", linksRow("verses", 2, 0.5, spreadOffsets, spreadTargets, {1, 0.5f, 0.5f})},
        {"a target past the vectors", linksRow("verses", 2, 0.5, spreadOffsets, {2, 2, 4, 0}, spreadWeights)},
        {"a negative target", linksRow("verses", 2, 0.5, spreadOffsets, {2, -1, 3, 0}, spreadWeights)},
        {"a weight not a number",
         linksRow("verses", 2, 0.5, spreadOffsets, spreadTargets, {1, NAN, 0.5f, 1})},
        {"another corpus", linksRow("notes", 2, 0.5, spreadOffsets, spreadTargets, spreadWeights)},
    };
    for (const Case& c : cases) {
        const VectorIndex index = write({.vectors = Rows{fourToSpread()}, .links = QList<LinksRow>{c.row}});
        // One bad entry discards the whole row. With the target -1 the first vector's own link is
        // still valid, yet id 3 stays at 0 and does not rise to 2.
        EXPECT_EQ(index.search({1, 0}, "verses", 4), (Hits{{1, 4.0f}, {2, 3.0f}, {4, 1.0f}, {3, 0.0f}}))
            << c.what;
        EXPECT_EQ(index.corpusNames(), QStringList{"verses"}) << c.what;
        EXPECT_TRUE(index.linked({1, 2}, "verses", 4).isEmpty()) << c.what;
    }
}

TEST_F(VectorIndexTest, AnUnopenableDatabaseFailsWithCode1AndItsPath) {
    // The folder is missing too, so SQLite cannot create the file in its place.
    const QString missing = dir.path() + "/missing/research.sqlite";
    try {
        VectorIndex index(missing);
        ADD_FAILURE() << "opened";
    } catch (const semantic::SemanticError& e) {
        EXPECT_EQ(e.code(), 1);
        EXPECT_EQ(e.description(), "cannot open " + missing);
    }
    // A file that is not a database opens (SQLite reads lazily) and simply holds nothing.
    QFile junk(path());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    // Reads that fail count as tables that are not there, so the constructor throws for a failed
    // open but not for unreadable content.
    EXPECT_TRUE(VectorIndex(path()).corpusNames().isEmpty());
}

TEST_F(VectorIndexTest, SearchEqualsAStableSortOfAllScores) {
    // The fixed seed makes each run draw the same data, so a failing round can be repeated.
    QRandomGenerator random(49);
    for (int round = 0; round < 40; ++round) {
        // The upper bounds are exclusive: 0 to 59 vectors of 1 to 8 dimensions.
        const int n = random.bounded(0, 60), d = random.bounded(1, 9);
        QList<std::int32_t> ids;
        QList<float> scales;
        QList<std::int8_t> data;
        for (int i = 0; i < n; ++i) {
            ids.append(1000 + i);
            // Scales are powers of two from 0.25 to 4 and the other factors are small whole
            // numbers, so the scores are exact. Equal scores are then true ties, however the sums
            // are ordered.
            scales.append(std::ldexp(1.0f, random.bounded(-2, 3)));  // exact products: no rounding ties
            for (int j = 0; j < d; ++j) data.append(std::int8_t(random.bounded(-3, 4)));
        }
        QList<float> query;
        for (int j = 0; j < d; ++j) query.append(float(random.bounded(-2, 3)));
        const VectorIndex index = write({.vectors = Rows{vectorRow("c", ids, scales, data, d)}});
        // A corpus without vectors is dropped on reading, so its search is empty.
        if (n == 0) {
            EXPECT_TRUE(index.search(query, "c", 5).isEmpty());
            continue;
        }
        Hits all;
        for (int i = 0; i < n; ++i) {
            float dot = 0;
            for (int j = 0; j < d; ++j) dot += float(data[i * d + j]) * query[j];
            all.append({ids[i], dot * scales[i]});
        }
        // A stable sort keeps storage order among equal scores, the same rule that search() must
        // follow when it keeps only k hits. A plain sort could order ties differently and fail at
        // random.
        std::stable_sort(all.begin(), all.end(),
                         [](const SemanticHit& a, const SemanticHit& b) { return a.score > b.score; });
        for (std::int64_t k : {1, 3, 30, 100})
            EXPECT_EQ(index.search(query, "c", k), all.mid(0, k)) << round << " k " << k;
    }
}

// The prior orders only the vectors nearest the query: against (1, 0) the four score 4, 3, 0 and 1.
TEST_F(VectorIndexTest, ThePriorOrdersTheNearestVectorsAndLiftsNoOther) {
    using semanticfixture::priorsRow;
    struct Case {
        const char* name;
        // Without a value no priors are written, which gives the plain ranking to compare with.
        std::optional<semanticfixture::PriorsRow> priors;
        std::int64_t k;
        Hits expected;
    };
    // A score is multiplied by e^(strength · measure). With this strength a measure of 1 doubles
    // it and 0 leaves it alone, so the second goes from 3 to 6. The strength 10 used below would
    // multiply by about 22026, so only the pool limit keeps the fourth from first place.
    const float doubled = std::log(2.0f);
    const Case cases[] = {
        {"no priors", std::nullopt, 2, {{1, 4.0f}, {2, 3.0f}}},
        // The second doubles to 6 and passes the first.
        {"near scores ordered by the prior",
         priorsRow("verses", 2, doubled, {0, 1, 0, 0}),
         2,
         {{2, 6.0f}, {1, 4.0f}}},
        // The fourth, far below, is left where it is however much readers care about it ...
        {"a far vector is not lifted", priorsRow("verses", 2, 10, {0, 0, 0, 1}), 2, {{1, 4.0f}, {2, 3.0f}}},
        // ... unless the pool reaches it.
        {"a pool that reaches it",
         priorsRow("verses", 4, doubled, {0, 0, 0, 1}),
         3,
         {{1, 4.0f}, {2, 3.0f}, {4, 2.0f}}},
        // Priors that do not fit the vectors are left out.
        {"a measure short", priorsRow("verses", 2, doubled, {0, 1, 0}), 2, {{1, 4.0f}, {2, 3.0f}}},
        {"a measure above 1", priorsRow("verses", 2, doubled, {0, 2, 0, 0}), 2, {{1, 4.0f}, {2, 3.0f}}},
        {"no pool", priorsRow("verses", 0, doubled, {0, 1, 0, 0}), 2, {{1, 4.0f}, {2, 3.0f}}},
    };
    for (const Case& c : cases) {
        IndexParts parts{.vectors = Rows{fourToSpread()}};
        if (c.priors) parts.priors = QList<semanticfixture::PriorsRow>{*c.priors};
        const VectorIndex index = write(parts);
        const Hits hits = index.search({1, 0}, "verses", c.k);
        // Stops here on a different count, because the loop below reads both lists by the same
        // position.
        ASSERT_EQ(hits.size(), c.expected.size()) << c.name;
        for (qsizetype i = 0; i < hits.size(); ++i) {
            EXPECT_EQ(hits[i].id, c.expected[i].id) << c.name << " #" << i;
            // Compared with a tolerance because the exponential of a rounded logarithm need not
            // give exactly 2.
            EXPECT_NEAR(hits[i].score, c.expected[i].score, 1e-4) << c.name << " #" << i;
        }
    }
    const VectorIndex index = write(
        {.vectors = Rows{fourToSpread()}, .priors = QList{priorsRow("verses", 2, doubled, {0, 0.5f, 0, 1})}});
    // The answer runs parallel to the ids asked for: id 2 gives 0.5, the unknown 99 gives 0 and
    // keeps its place, and id 4 gives 1.
    EXPECT_EQ(index.priors({2, 99, 4}, "verses"), (QList<float>{0.5f, 0, 1}));
    // A corpus without priors still answers each id with 0, so a caller can pair ids and values
    // without checking lengths.
    EXPECT_EQ(index.priors({2}, "notes"), (QList<float>{0}));
}
