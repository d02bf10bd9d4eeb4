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
    VectorIndex write(const IndexParts& parts) {
        semanticfixture::writeIndex(path(), parts);
        return VectorIndex(path());
    }
    // Three 2-D vectors: (1, 0), (0, 1), (1, 1), all scale 1.
    static VectorRow three(const QString& corpus = "verses") {
        return vectorRow(corpus, {10, 20, 30}, {1, 1, 1}, {1, 0, 0, 1, 1, 1}, 2);
    }
};

}  // namespace

TEST_F(VectorIndexTest, SearchRanksByScaledDotProductBestFirst) {
    const VectorIndex index =
        write({.vectors = Rows{vectorRow("verses", {1, 2, 3, 4}, {0.5f, 2.0f, 1.0f, 1.0f},
                                         {2, 0, 1, 1, -3, 4, 0, 0}, 2)}});
    // Scores for (1, 1): 1.0, 4.0, 1.0, 0.0: ties keep storage order; k > N gives all N.
    EXPECT_EQ(index.search({1, 1}, "verses", 30), (Hits{{2, 4.0f}, {1, 1.0f}, {3, 1.0f}, {4, 0.0f}}));
    EXPECT_EQ(index.search({1, 1}, "verses", 2),
              (Hits{{2, 4.0f}, {1, 1.0f}}));  // the earlier keeps last place
    EXPECT_EQ(index.search({1, 1}, "verses", 1), (Hits{{2, 4.0f}}));
    EXPECT_EQ(index.search({-1, 0}, "verses", 4), (Hits{{3, 3.0f}, {4, 0.0f}, {1, -1.0f}, {2, -2.0f}}));
    for (std::int64_t k : {0, -1}) EXPECT_TRUE(index.search({1, 1}, "verses", k).isEmpty());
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
    for (const Case& c : {Case{"384", 384}, Case{"+384", 384}, Case{"-3", -3}, Case{"384 ", 0},
                          Case{" 384", 0}, Case{"3.5", 0}, Case{"", 0}, Case{"99999999999999999999", 0}})
        EXPECT_EQ(write({.meta = Meta{{"dims", c.text}}}).dims(), c.dims) << c.text.toStdString();
}

TEST_F(VectorIndexTest, RowsWhoseLengthsDisagreeLeaveOnlyTheirCorpusOut) {
    VectorRow shortData = three("short-data");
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
    overflow.count = std::int64_t(1) << 62;
    overflow.dims = 4;
    VectorRow empty = vectorRow("empty", {}, {}, {}, 2);
    const VectorIndex index = write({.vectors = Rows{shortData, shortScales, oddIDs, nullData, noDims,
                                                     negative, overflow, empty, three()}});
    EXPECT_EQ(index.corpusNames(), (QStringList{"odd-ids", "verses"}));
    EXPECT_EQ(index.search({1, 1}, "odd-ids", 1), (Hits{{30, 2.0f}}));
    EXPECT_EQ(index.corpusNamed("odd-ids")->ids, (QList<std::int32_t>{10, 20, 30}));
    EXPECT_FALSE(index.corpusNamed("short-data").has_value());
    EXPECT_TRUE(index.search({1, 1}, "short-scales", 30).isEmpty());
}

TEST_F(VectorIndexTest, TheLaterRowOfACorpusWinsAndUnscoredVectorsNeverEnter) {
    const VectorIndex later = write({.vectors = Rows{three(), vectorRow("verses", {7}, {1}, {5, 5}, 2)}});
    EXPECT_EQ(later.search({1, 1}, "verses", 30), (Hits{{7, 10.0f}}));

    const VectorIndex zero = write({.vectors = Rows{vectorRow("verses", {1, 2}, {3, 1}, {0, 0, -1, 0}, 2)}});
    EXPECT_EQ(zero.search({0.5f, 0.5f}, "verses", 30), (Hits{{1, 0.0f}, {2, -0.5f}}));

    const VectorIndex nan = write({.vectors = Rows{vectorRow("verses", {1, 2, 3, 4}, {NAN, 1, INFINITY, 2},
                                                             {1, 1, 1, 1, 1, 1, 0, 0}, 2)}});
    EXPECT_EQ(nan.search({1, 1}, "verses", 30), (Hits{{2, 2.0f}, {4, 0.0f}}));
}

TEST_F(VectorIndexTest, AnUnopenableDatabaseFailsWithCode1AndItsPath) {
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
    EXPECT_TRUE(VectorIndex(path()).corpusNames().isEmpty());
}

TEST_F(VectorIndexTest, SearchEqualsAStableSortOfAllScores) {
    QRandomGenerator random(49);
    for (int round = 0; round < 40; ++round) {
        const int n = random.bounded(0, 60), d = random.bounded(1, 9);
        QList<std::int32_t> ids;
        QList<float> scales;
        QList<std::int8_t> data;
        for (int i = 0; i < n; ++i) {
            ids.append(1000 + i);
            scales.append(std::ldexp(1.0f, random.bounded(-2, 3)));  // exact products: no rounding ties
            for (int j = 0; j < d; ++j) data.append(std::int8_t(random.bounded(-3, 4)));
        }
        QList<float> query;
        for (int j = 0; j < d; ++j) query.append(float(random.bounded(-2, 3)));
        const VectorIndex index = write({.vectors = Rows{vectorRow("c", ids, scales, data, d)}});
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
        std::stable_sort(all.begin(), all.end(),
                         [](const SemanticHit& a, const SemanticHit& b) { return a.score > b.score; });
        for (std::int64_t k : {1, 3, 30, 100})
            EXPECT_EQ(index.search(query, "c", k), all.mid(0, k)) << round << " k " << k;
    }
}
