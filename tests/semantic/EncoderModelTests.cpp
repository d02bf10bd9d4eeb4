/*
 * Checks the encoder from model package to output vector. The fixture package is compiled into a
 * temporary folder, loaded and compared with stored reference results; other tests pass bad
 * identifiers, altered weight files, changed configs or too few weights and expect a ModelError.
 * The malformed packages start from the good one and patch its bytes or config keys, so that the
 * expected message can be tied to one defect. The widening of half-precision numbers is tested
 * without a model.
 */
#include "SemanticFixture.h"
#include "semantic/EncoderModel.h"
#include "semantic/ModelCompiler.h"
#include "semantic/SafeTensors.h"
#include "semantic/SemanticError.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

using semantic::EncoderModel;
using semantic::ModelCompiler;
using semantic::ModelError;

namespace {

// A value that is not an array gives an empty list, which the size check in expectNear then
// reports.
std::vector<float> floats(const QJsonValue& array) {
    std::vector<float> out;
    for (const QJsonValue& v : array.toArray()) out.push_back(float(v.toDouble()));
    return out;
}

void expectNear(const std::vector<float>& actual, const std::vector<float>& expected,
                const std::string& what) {
    // The sizes must agree before the loop indexes both lists. A failed ASSERT leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5) << what << " [" << i << "]";
}

void overwrite(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

}  // namespace

TEST(EncoderModel, EqualsTheReferenceForBothPoolingsAndBothWeightTypes) {
    QTemporaryDir dir;
    int compared = 0;
    for (const bool half : {false, true}) {
        for (const char* pooling : {"cls", "mean"}) {
            // Each combination gets its own folder, because the package and the compiled model
            // have the same names in all four.
            const QString folder = dir.path() + (half ? "/f16-" : "/f32-") + pooling;
            const EncoderModel model(semanticfixture::compiledModel(folder, half, "pooling", pooling));
            for (const QJsonValue& o : semanticfixture::reference().value("outputs").toArray()) {
                if (o["pooling"].toString() != pooling || o["dtype"].toString() != (half ? "F16" : "F32"))
                    continue;
                std::vector<std::int32_t> ids;
                for (const QJsonValue& id : o["ids"].toArray()) ids.push_back(id.toInt());
                const std::string what =
                    o["text"].toString().toStdString() + " " + pooling + (half ? " f16" : " f32");
                // Alone, with no mask at all.
                expectNear(model.predict(ids, std::vector<float>(ids.size(), 0.0f)), floats(o["tokens_only"]),
                           what);
                // Padded to L: both the full run and the run of the tokens alone give the padded result.
                std::vector<float> mask(ids.size(), 0.0f);
                // Identifiers and mask grow together, since predict refuses lists of different
                // lengths. A mask value of 0 keeps a position and -10000 marks it as padding.
                const int length = semanticfixture::reference().value("sequence_length").toInt();
                while (int(ids.size()) < length) {
                    ids.push_back(0);
                    mask.push_back(-10000.0f);
                }
                expectNear(model.predictPadded(ids, mask), floats(o["padded"]), what + " padded");
                expectNear(model.predict(ids, mask), model.predictPadded(ids, mask), what + " tokens only");
                ++compared;
            }
        }
    }
    // Without this count the test would also pass if the filter above matched no reference result
    // at all.
    EXPECT_EQ(compared, 20);
}

// Valid identifiers run from 0 to 61, so 62 is the first one too high. The other calls cover a
// negative identifier, two identifiers with three mask values, an empty input, and 33 tokens where
// 32 is the longest accepted length, which yields the 16 hidden values.
TEST(EncoderModel, RefusesInputsItCannotRun) {
    QTemporaryDir dir;
    const EncoderModel model(semanticfixture::compiledModel(dir.path()));
    const std::vector<float> mask3(3, 0.0f);
    EXPECT_THROW(model.predict(std::vector<std::int32_t>{2, 62, 3}, mask3), ModelError);  // vocabulary of 62
    EXPECT_THROW(model.predict(std::vector<std::int32_t>{2, -1, 3}, mask3), ModelError);
    EXPECT_THROW(model.predict(std::vector<std::int32_t>{2, 3}, mask3), ModelError);
    EXPECT_THROW(model.predict({}, {}), ModelError);
    EXPECT_THROW(model.predict(std::vector<std::int32_t>(33, 2), std::vector<float>(33, 0.0f)), ModelError);
    EXPECT_EQ(model.predict(std::vector<std::int32_t>(32, 2), std::vector<float>(32, 0.0f)).size(), 16u);
}

TEST(EncoderModel, MalformedPackagesAreRefusedWithAReadableError) {
    const QByteArray weights = semanticfixture::read("model.mlpackage/weights.safetensors");
    // A safetensors file starts with its header length as eight little-endian bytes. This
    // overwrites them in a copy: a length of 4 becomes 04 00 00 00 00 00 00 00, so only the first
    // four bytes of the JSON count as the header.
    auto withHeaderLength = [&](quint64 length) {
        QByteArray w = weights;
        for (int i = 0; i < 8; ++i) w[i] = char((length >> (8 * i)) & 0xFF);
        return w;
    };
    QByteArray unknownDType = weights;
    // Both strings have five characters, so the header keeps its length and only the first
    // tensor's type changes.
    unknownDType.replace(unknownDType.indexOf("\"F32\""), 5, "\"I32\"");
    QByteArray absurdShape = weights;  // the same header length, a shape far beyond the data
    const qsizetype shapeAt = absurdShape.indexOf("\"shape\":[62,16]");
    // indexOf gives -1 when the text is absent, and then there would be no shape to replace.
    ASSERT_GT(shapeAt, 0);
    absurdShape.replace(shapeAt, 15, "\"shape\":[9e9,9]");

    // An empty config leaves the fixture's as it is, and a null value in it removes the key. The
    // message need only be a part of the error text.
    struct Case {
        const char* what;
        QByteArray weights;
        QJsonObject config;
        const char* message;
    };
    // The header length begins at byte 8, so one equal to the file size ends 8 bytes too far, and
    // the largest 64-bit length would wrap round to 7 if 8 were simply added. The config cases
    // keep good weights: three layers ask for a layer 2 that the file lacks, and 16 hidden values
    // do not divide among 3 heads. In the absurd model one 16384 × 4096 matrix per layer already
    // makes 4,294,967,296 values over 64 layers.
    const Case cases[] = {
        {"truncated", weights.left(weights.size() / 2), {}, "outside the file"},
        {"too short for a header", weights.left(5), {}, "truncated"},
        {"header past the end", withHeaderLength(quint64(weights.size())), {}, "header past the end"},
        {"huge header", withHeaderLength(~quint64(0)), {}, "header past the end"},
        {"not JSON", withHeaderLength(4) + QByteArray(), {}, "malformed header"},
        {"unknown dtype", unknownDType, {}, "unknown dtype \"I32\""},
        {"absurd shape", absurdShape, {}, "does not match its shape"},
        {"wrong shape",
         weights,
         {{"intermediate_size", 32}},
         "has the shape [64, 16] where the config asks for [32, 16]"},
        {"missing tensor", weights, {{"num_hidden_layers", 3}}, "lack the tensor encoder.layer.2."},
        {"absurd vocabulary", weights, {{"vocab_size", 1e12}}, "\"vocab_size\" must be a whole number"},
        {"absurd model",
         weights,
         {{"hidden_size", 4096}, {"intermediate_size", 16384}, {"num_hidden_layers", 64}},
         "too large"},
        {"fractional size", weights, {{"hidden_size", 16.5}}, "\"hidden_size\" must be a whole number"},
        {"heads that do not divide",
         weights,
         {{"num_attention_heads", 3}},
         "multiple of the attention heads"},
        {"unknown activation", weights, {{"hidden_act", "swish"}}, "unknown activation"},
        {"unknown pooling", weights, {{"pooling", "max"}}, "unknown pooling"},
        {"no epsilon", weights, {{"layer_norm_eps", QJsonValue()}}, "layer_norm_eps"},
        {"output of another width",
         weights,
         {{"outputs", QJsonObject{{"embedding", QJsonObject{{"shape", QJsonArray{1, 8}}}}}}},
         "must hold the 16 hidden values"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that weights.bin from another case cannot disturb the
        // check at the end.
        QTemporaryDir dir;
        const QString package = semanticfixture::copyPackage(dir.path(), false, c.config);
        overwrite(package + "/weights.safetensors", c.weights);
        try {
            ModelCompiler::compile(package, dir.path() + "/compiled");
            ADD_FAILURE() << c.what << ": compiled";
        } catch (const ModelError& e) {
            // Only ModelError is caught here; an exception of an unrelated type fails the test.
            EXPECT_TRUE(QString(e.what()).contains(c.message)) << c.what << ": " << e.what();
        }
        // A refused package must not leave compiled weights that a later load could pick up.
        EXPECT_FALSE(QFile::exists(dir.path() + "/compiled/weights.bin")) << c.what;
    }
    QTemporaryDir empty;
    EXPECT_THROW(ModelCompiler::compile(empty.path(), empty.path() + "/compiled"), ModelError);
}

TEST(EncoderModel, ACompiledModelWhoseWeightsDoNotMatchIsRefused) {
    QTemporaryDir dir;
    const QString compiled = semanticfixture::compiledModel(dir.path());
    QFile weights(compiled + "/weights.bin");
    // Four bytes are one float, the smallest whole-value shortfall.
    ASSERT_TRUE(weights.resize(weights.size() - 4));
    EXPECT_THROW(EncoderModel{compiled}, ModelError);
    EXPECT_THROW(EncoderModel{dir.path() + "/nowhere"}, ModelError);
    semantic::EncoderConfig config =
        semantic::EncoderConfig::fromJson(semanticfixture::read("model.mlpackage/config.json"));
    // The 62 × 16 embedding table alone needs 992 values, so ten cannot fill this config.
    EXPECT_THROW(EncoderModel(config, std::vector<float>(10)), ModelError);
}

// Every half-precision number has an exact float, hence EXPECT_EQ without a tolerance. The cases
// include the smallest subnormal (0x0001, 2^-24), the largest finite value (0x7BFF) and infinity.
// 0x3555 has exponent 13 and fraction 341, so it is (1 + 341/1024) × 2^(13-15) = 0.33325195.
TEST(EncoderModel, HalfPrecisionValuesWidenExactly) {
    struct Case {
        std::uint16_t half;
        float value;
    };
    for (const Case& c :
         {Case{0x3C00, 1.0f}, Case{0xC000, -2.0f}, Case{0x0001, 5.9604645e-8f}, Case{0x7BFF, 65504.0f},
          Case{0x3555, 0.33325195f}, Case{0x0000, 0.0f}, Case{0x7C00, INFINITY}})
        EXPECT_EQ(semantic::halfToFloat(c.half), c.value) << c.half;
    // NaN equals nothing, itself included, so it cannot be a row of the table above.
    EXPECT_TRUE(std::isnan(semantic::halfToFloat(0x7E00)));
}
