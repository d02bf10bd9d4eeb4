/*
 * Checks how a query text becomes model input and then a vector of unit length. Most tests use a
 * tiny encoder built in memory, whose weights all have one value, because they look only at
 * shapes, cutting, padding and error codes. The last test also loads the compiled fixture model
 * from disk and compares real embeddings with the reference results.
 */
#include "SemanticFixture.h"
#include "semantic/EncoderModel.h"
#include "semantic/QueryEmbedder.h"
#include "semantic/SemanticError.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QTemporaryDir>
#include <cmath>

using semantic::EncoderConfig;
using semantic::EncoderModel;
using semantic::QueryEmbedder;
using semantic::SemanticError;
using semantic::WordPieceTokenizer;

namespace {

// A piece's identifier is its line number counted from 0: [PAD] 0, [UNK] 1, [CLS] 2, [SEP] 3, word
// 4. The expected lists below rely on this order.
const QString vocab = "[PAD]\n[UNK]\n[CLS]\n[SEP]\nword\n";

// A small encoder in memory; `fill` gives every weight's value.
std::shared_ptr<const EncoderModel> model(std::int64_t length, std::int64_t positions,
                                          bool withEmbedding = true, float fill = 0.0f) {
    // The vocabulary size matches the five lines of vocab, and the hidden size is a multiple of
    // the heads, as the encoder demands. The length goes only into the input shape, apart from the
    // position table, so that tests can make the two disagree.
    EncoderConfig c;
    c.inputs.insert("input_ids", {1, length});
    if (withEmbedding) c.outputs.insert("embedding", {1, 4});
    c.vocabSize = 5;
    c.hiddenSize = 4;
    c.layers = 1;
    c.heads = 2;
    c.intermediateSize = 8;
    c.maxPositions = positions;
    c.typeVocabSize = 1;
    // parameterCount depends on the sizes set above, so it is called last; the encoder refuses any
    // other number of weights.
    return std::make_shared<const EncoderModel>(c, std::vector<float>(size_t(c.parameterCount()), fill));
}

// Each word is one piece, so n words become n + 2 identifiers with [CLS] and [SEP].
QString words(int n) {
    QStringList w;
    for (int i = 0; i < n; ++i) w.append("word");
    return w.join(' ');
}

// The Euclidean length, summed in double so that rounding stays well below the tolerance of 1e-6.
double length(const QList<float>& v) {
    double sum = 0;
    for (float x : v) sum += double(x) * x;
    return std::sqrt(sum);
}

}  // namespace

TEST(QueryEmbedder, InputsAreCutToLKeepingTheSeparatorAndPaddedWithAMask) {
    const QueryEmbedder e(model(16, 32), WordPieceTokenizer(vocab, 512));
    EXPECT_EQ(e.sequenceLength(), 16);
    EXPECT_EQ(e.dims(), 4);

    // Two words give four identifiers, so positions 0 to 3 are kept and the other twelve are
    // padding.
    const QueryEmbedder::Inputs shortOne = e.inputs("word word");
    EXPECT_EQ(shortOne.inputIDs, (QList<std::int32_t>{2, 4, 4, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(shortOne.extMask[i], i <= 3 ? 0.0f : -10000.0f) << i;

    const QueryEmbedder::Inputs exact = e.inputs(words(14));  // L identifiers: passed whole
    EXPECT_EQ(exact.inputIDs.last(), 3);
    EXPECT_EQ(exact.inputIDs.count(4), 14);
    EXPECT_EQ(exact.extMask, QList<float>(16, 0.0f));
    // 15 words make 17 identifiers; dropping one word leaves the same 16 as before.
    const QueryEmbedder::Inputs over = e.inputs(words(15));  // L + 1: the last piece goes, not [SEP]
    EXPECT_EQ(over.inputIDs, exact.inputIDs);

    const QueryEmbedder long128(model(128, 128), WordPieceTokenizer(vocab, 512));
    const QueryEmbedder::Inputs six = long128.inputs(words(600));
    ASSERT_EQ(six.inputIDs.size(), 128);
    EXPECT_EQ(six.inputIDs.first(), 2);
    // Of the 128 places, [CLS] and [SEP] take two.
    EXPECT_EQ(six.inputIDs.count(4), 126);
    EXPECT_EQ(six.inputIDs.last(), 3);
    EXPECT_EQ(six.extMask, QList<float>(128, 0.0f));
}

// The shape must be [1, L] with L from 2, just enough for [CLS] and [SEP], up to the 32 positions
// of the model. Both ends of that range are tested from either side.
TEST(QueryEmbedder, AModelWithoutAUsableSequenceLengthIsRefusedWithCode2) {
    struct Case {
        const char* what;
        QList<std::int64_t> shape;
        bool refused;
    };
    const Case cases[] = {
        {"three dimensions", {1, 1, 16}, true},
        {"one dimension", {16}, true},
        {"L 1", {1, 1}, true},
        {"L 0", {1, 0}, true},
        {"beyond the positions", {1, 33}, true},
        {"L 2", {1, 2}, false},
        {"the whole position table", {1, 32}, false},
    };
    for (const Case& c : cases) {
        EncoderConfig config = model(16, 32)->config();
        config.inputs.insert("input_ids", c.shape);
        // Built outside the try block: the encoder itself accepts these shapes, and the refusal
        // has to come from QueryEmbedder.
        auto m =
            std::make_shared<const EncoderModel>(config, std::vector<float>(size_t(config.parameterCount())));
        try {
            QueryEmbedder e(m, WordPieceTokenizer(vocab, 512));
            EXPECT_FALSE(c.refused) << c.what;
        } catch (const SemanticError& error) {
            EXPECT_TRUE(c.refused) << c.what;
            EXPECT_EQ(error.code(), 2);
            EXPECT_STREQ(error.what(), "model has no input_ids [1, L]");
        }
    }
    EncoderConfig none = model(16, 32)->config();
    none.inputs.remove("input_ids");
    auto m = std::make_shared<const EncoderModel>(none, std::vector<float>(size_t(none.parameterCount())));
    EXPECT_THROW(QueryEmbedder(m, WordPieceTokenizer(vocab, 512)), SemanticError);
}

TEST(QueryEmbedder, WithoutAnEmbeddingOutputItLoadsButEveryEmbeddingFailsWithCode3) {
    const QueryEmbedder e(model(16, 32, false), WordPieceTokenizer(vocab, 512));
    // With no output shape to read, dims falls back to 768, although this model's hidden size is
    // 4.
    EXPECT_EQ(e.dims(), 768);
    try {
        e.embed("word");
        ADD_FAILURE() << "embedded";
    } catch (const SemanticError& error) {
        EXPECT_EQ(error.code(), 3);
        EXPECT_STREQ(error.what(), "no embedding output");
    }
}

TEST(QueryEmbedder, VectorsHaveUnitLengthZeroStaysZeroAndNaNFails) {
    // Zero weights give a zero vector, which has no direction; dividing it by its length would
    // turn it into NaN.
    EXPECT_EQ(QueryEmbedder(model(16, 32), WordPieceTokenizer(vocab, 512)).embed("word"),
              QList<float>(4, 0.0f));
    const QueryEmbedder poisoned(model(16, 32, true, NAN), WordPieceTokenizer(vocab, 512));
    EXPECT_THROW(poisoned.embed("word"), semantic::ModelError);

    QTemporaryDir dir;
    const auto e = QueryEmbedder::initFromFiles(semanticfixture::compiledModel(dir.path()),
                                                semanticfixture::dir() + "/vocab.txt");
    EXPECT_EQ(e->sequenceLength(), 16);
    EXPECT_EQ(e->dims(), 16);
    for (const QJsonValue& o : semanticfixture::reference().value("outputs").toArray()) {
        // The fixture was compiled unchanged with F32 weights, so only the reference results of
        // that kind apply.
        if (o["pooling"].toString() != "cls" || o["dtype"].toString() != "F32") continue;
        const QList<float> v = e->embed(o["text"].toString());
        EXPECT_NEAR(length(v), 1.0, 1e-6);
        QList<float> expected;
        for (const QJsonValue& x : o["padded"].toArray()) expected.append(float(x.toDouble()));
        // embed returns unit vectors, so the reference is divided by its own length first: (3, 4)
        // has length 5 and becomes (0.6, 0.8).
        const double norm = length(expected);
        ASSERT_EQ(v.size(), expected.size());
        for (qsizetype i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], expected[i] / norm, 1e-5);
    }
}
