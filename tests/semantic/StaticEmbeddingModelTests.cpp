/*
 * Follows a small embedding model from its package on disk to a finished sentence vector, with
 * tables small enough to check by hand. The helpers write a config and a safetensors file,
 * ModelCompiler turns that package into a compiled folder, SentenceModel::load opens the folder,
 * and QueryEmbedder tokenises text and runs the model on it. The steps depend on each other in
 * that order. One test skips the files and hands the model its config and weights directly, and
 * the last feeds in packages and a compiled folder that must be refused with a ModelError.
 */
#include "semantic/ModelCompiler.h"
#include "semantic/QueryEmbedder.h"
#include "semantic/SemanticError.h"
#include "semantic/SentenceModel.h"
#include "semantic/StaticEmbeddingModel.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>

using semantic::ModelCompiler;
using semantic::ModelError;
using semantic::QueryEmbedder;
using semantic::SentenceModel;
using semantic::StaticEmbeddingModel;
using semantic::WordPieceTokenizer;

namespace {

// [PAD] [UNK] [CLS] [SEP] love your enemies ##s ,
const QString vocab = "[PAD]\n[UNK]\n[CLS]\n[SEP]\nlove\nyour\nenemie\n##s\n,\n";

// Values lie row after row, so the shape {9, 3} goes with 27 floats. Nothing here compares the
// two: writePackage takes the header's shape from one and the byte offsets from the other.
struct Tensor {
    QString name;
    QList<std::int64_t> shape;
    QList<float> values;
};

// A package of F32 tensors, written as the trainer writes its F16 ones.
void writePackage(const QString& folder, const QJsonObject& config, const QList<Tensor>& tensors) {
    QDir().mkpath(folder);
    QFile c(folder + "/config.json");
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    c.write(QJsonDocument(config).toJson());
    QJsonObject header;
    QByteArray data;
    for (const Tensor& t : tensors) {
        QJsonArray shape;
        // Where std::int64_t is long, QJsonValue has no single best constructor for it and the
        // call would be ambiguous; double names one and is exact for sizes like these.
        for (std::int64_t d : t.shape) shape.append(double(d));
        // Offsets count from the start of the data section, not of the file. The three usual
        // tensors take bytes 0 to 108, 108 to 144 and 144 to 156.
        const qsizetype begin = data.size();
        data.append(reinterpret_cast<const char*>(t.values.data()),
                    t.values.size() * qsizetype(sizeof(float)));
        header.insert(t.name, QJsonObject{{"dtype", "F32"},
                                          {"shape", shape},
                                          {"data_offsets", QJsonArray{double(begin), double(data.size())}}});
    }
    // Spaces after the JSON are harmless to a parser and round the header up to a multiple of
    // eight, so the floats behind it start aligned. A header of 221 bytes, for example, gets three
    // spaces and becomes 224.
    QByteArray head = QJsonDocument(header).toJson(QJsonDocument::Compact);
    while (head.size() % 8) head.append(' ');
    QByteArray file(8, '\0');
    const quint64 n = quint64(head.size());
    // Writes the padded header length as eight bytes, lowest first: 224 becomes E0 followed by
    // seven zero bytes. The padding must come before this, or the reader would look for the data
    // too early.
    for (int i = 0; i < 8; ++i) file[i] = char((n >> (8 * i)) & 0xFF);
    QFile w(folder + "/weights.safetensors");
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.write(file + head + data);
}

// The sizes agree with the tables below: nine vocabulary rows, three dimensions and one removed
// direction, with room for eight positions. The two parameters let a test break that agreement.
QJsonObject config(std::int64_t removed = 1, const QString& type = "static") {
    return {{"model_type", type},
            {"inputs", QJsonObject{{"input_ids", QJsonObject{{"shape", QJsonArray{1, 8}}}}}},
            {"outputs", QJsonObject{{"embedding", QJsonObject{{"shape", QJsonArray{1, 3}}}}}},
            {"vocab_size", 9},
            {"hidden_size", 3},
            {"removed_components", double(removed)}};
}

// Rows chosen so that the pooled values are easy to follow by hand; the special tokens and the comma
// have rows too, and only their zero weights keep them out.
const QList<float> table = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9,  //
                            1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 2, 5, 5, 5};
// One weight per vocabulary row: 0 for the four special tokens, then love 1, your 0.5, enemie 2,
// ##s 1 and the comma 0.
const QList<float> weights = {0, 0, 0, 0, 1, 0.5f, 2, 1, 0};
// A unit vector along the third axis. Taking out a pooled vector's share along it sets the third
// value to 0 and leaves the other two alone.
const QList<float> component = {0, 0, 1};

// Passing false drops the component tensor while config() still announces one, which the compiler
// has to notice.
QList<Tensor> tensors(bool withComponent = true) {
    QList<Tensor> t{{"embeddings.word_embeddings.weight", {9, 3}, table},
                    {"pooling.token_weights", {9}, weights}};
    if (withComponent) t.append({"pooling.removed_components", {1, 3}, component});
    return t;
}

}  // namespace

TEST(StaticEmbeddingModel, PoolsTheWeightedTokenRowsAndTakesOutTheRemovedDirection) {
    QTemporaryDir dir;
    writePackage(dir.path() + "/package", config(), tensors());
    ModelCompiler::compile(dir.path() + "/package", dir.path() + "/compiled");
    const std::shared_ptr<const SentenceModel> model = SentenceModel::load(dir.path() + "/compiled");
    // load() returns the base type, so the cast shows that the model_type "static" in the config
    // selected this class.
    ASSERT_TRUE(dynamic_cast<const StaticEmbeddingModel*>(model.get()));
    const QueryEmbedder embedder(model, WordPieceTokenizer(vocab, 512));
    // Both numbers come from the last entry of the declared shapes, {1, 8} for the input and {1,
    // 3} for the output.
    EXPECT_EQ(embedder.sequenceLength(), 8);
    EXPECT_EQ(embedder.dims(), 3);

    // The divisor is the number of positions, not the sum of weights. "your" becomes [CLS] your
    // [SEP], so its 0.5 · (0, 1, 0) is divided by 3.
    struct Case {
        const char* text;
        QList<float> expected;  // before normalising
    };
    // "love your enemies": [CLS] love your enemie ##s [SEP], six positions:
    // (1·(1,0,0) + 0.5·(0,1,0) + 2·(0,0,1) + 1·(0,2,2)) / 6 = (1, 2.5, 4) / 6, less its third part.
    const Case cases[] = {
        {"love your enemies", {1.0f / 6, 2.5f / 6, 0}},
        // Eight positions; the comma and "!" ([UNK]) weigh nothing but count, and a cosine sees no scale.
        {"Love, your ENEMIES!", {1.0f / 8, 2.5f / 8, 0}},
        {"your", {0, 0.5f / 3, 0}},
        {",", {0, 0, 0}},  // only weightless tokens: the zero vector, left as it is
        {"", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Runs the two halves of embed() separately, because the raw pooled vector shows the
        // divisor, which normalising would hide.
        const QueryEmbedder::Inputs in = embedder.inputs(c.text);
        const std::vector<float> raw = model->predict(in.inputIDs, in.extMask);
        ASSERT_EQ(raw.size(), 3u) << c.text;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(raw[size_t(i)], c.expected[i], 1e-6) << c.text << i;
        const QList<float> v = embedder.embed(c.text);
        // This is the squared length. No root is needed, since the only expected lengths, 0 and 1,
        // are their own squares.
        double norm = 0;
        for (float x : v) norm += double(x) * x;
        // A text without weighted tokens has length 0. Dividing by it would give NaN, so embed()
        // must return the zeros as they are.
        const double unit = c.expected == QList<float>({0, 0, 0}) ? 0.0 : 1.0;
        EXPECT_NEAR(norm, unit, 1e-6) << c.text;
    }
}

TEST(StaticEmbeddingModel, PaddingAndItsLengthChangeNothing) {
    StaticEmbeddingModel::Features in{{"input_ids", {1, 8}}};
    semantic::StaticModelConfig c;
    c.inputs = in;
    c.outputs = {{"embedding", {1, 3}}};
    c.vocabSize = 9;
    c.hiddenSize = 3;
    // The model takes one flat array: first the 27 embedding values, then the 9 token weights. No
    // removed components are set, so nothing follows.
    std::vector<float> w(table.begin(), table.end());
    w.insert(w.end(), weights.begin(), weights.end());
    const StaticEmbeddingModel model(c, w);
    const std::vector<std::int32_t> ids = {2, 4, 5, 3};
    const std::vector<float> mask = {0, 0, 0, 0};
    const std::vector<std::int32_t> padded = {2, 4, 5, 3, 0, 0, 0, 0, 0, 0};
    // A mask value of 0 keeps a position and -10000 marks padding. Padding must stay out of the
    // divisor too: both calls give (1, 0.5, 0) / 4, where counting all ten positions would give a
    // tenth. Ten also exceeds the declared eight, so predict() goes by the length it is given.
    const std::vector<float> paddedMask = {0, 0, 0, 0, -10000, -10000, -10000, -10000, -10000, -10000};
    EXPECT_EQ(model.predict(ids, mask), model.predict(padded, paddedMask));
    // Valid ids run from 0 to 8. The ids 9 and -1 are the nearest ones outside, and using either
    // as a row number would read beyond the table.
    EXPECT_THROW(model.predict(std::vector<std::int32_t>{2, 9}, std::vector<float>{0, 0}), ModelError);
    EXPECT_THROW(model.predict(std::vector<std::int32_t>{2, -1}, std::vector<float>{0, 0}), ModelError);
    EXPECT_THROW(model.predict(ids, std::vector<float>{0, 0}), ModelError);
    // With no positions there is nothing to divide by, so empty input is an error and not a zero
    // vector.
    EXPECT_THROW(model.predict({}, {}), ModelError);
    // The config asks for 27 + 9 = 36 floats, so ten are refused on construction, before any
    // lookup can run past them.
    EXPECT_THROW(StaticEmbeddingModel(c, std::vector<float>(10)), ModelError);
}

TEST(StaticEmbeddingModel, MalformedPackagesAreRefusedWithAReadableError) {
    // Removing three directions from three dimensions would leave nothing. The stored tensor still
    // has one row, and the expected message shows that the count is judged before the tensor's
    // shape.
    QJsonObject tooManyRemoved = config(3);
    QJsonObject noVocab = config();
    noVocab.remove("vocab_size");
    QList<Tensor> shortWeights = tensors();
    // Shape and values shrink together, so the file agrees with itself and only the config
    // contradicts it.
    shortWeights[1] = {"pooling.token_weights", {8}, weights.mid(0, 8)};
    struct Case {
        const char* what;
        QJsonObject config;
        QList<Tensor> tensors;
        // A fragment that the error text must contain, so the wording around it may change without
        // breaking the test.
        const char* message;
    };
    const Case cases[] = {
        {"unknown kind", config(1, "lstm"), tensors(), "unknown kind \"lstm\""},
        {"every direction removed", tooManyRemoved, tensors(), "fewer components must be removed"},
        {"no vocabulary size", noVocab, tensors(), "\"vocab_size\" must be a whole number"},
        {"no removed direction stored", config(), tensors(false),
         "lack the tensor pooling.removed_components"},
        {"weights of another length", config(), shortWeights,
         "has the shape [8] where the config asks for [9]"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        writePackage(dir.path() + "/package", c.config, c.tensors);
        try {
            ModelCompiler::compile(dir.path() + "/package", dir.path() + "/compiled");
            ADD_FAILURE() << c.what << ": compiled";
        } catch (const ModelError& e) {
            EXPECT_TRUE(QString(e.what()).contains(c.message)) << c.what << ": " << e.what();
        }
        // A refused package must not leave weights behind that a later load could take for a
        // finished model.
        EXPECT_FALSE(QFile::exists(dir.path() + "/compiled/weights.bin")) << c.what;
    }

    // A compiled folder whose weights were cut short is refused when it loads.
    QTemporaryDir dir;
    writePackage(dir.path() + "/package", config(), tensors());
    ModelCompiler::compile(dir.path() + "/package", dir.path() + "/compiled");
    QFile weightsFile(dir.path() + "/compiled/weights.bin");
    // The config stays untouched and only four bytes go, so nothing but a check of the file's
    // length against the config can notice.
    ASSERT_TRUE(weightsFile.resize(weightsFile.size() - 4));
    EXPECT_THROW(SentenceModel::load(dir.path() + "/compiled"), ModelError);
}
