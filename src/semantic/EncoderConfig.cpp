/*
 * Turns the JSON description of a transformer encoder into a checked configuration, writes it
 * back, and derives the layout of its weights. fromJson reads the features and whole numbers
 * first, then tests how they relate, and throws ModelError at the first fault, so a caller never
 * gets a half-read configuration. tensors lists each weight with a running offset, and
 * parameterCount gives the same total in closed form; a change to one must be matched in the
 * other.
 */
#include "semantic/EncoderConfig.h"

#include "semantic/SemanticError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace semantic {
namespace {

// Far above any sentence encoder this desk would carry, far below sizes that overflow or exhaust memory.
constexpr std::int64_t maxVocab = 1'000'000;
// Bounds the number of attention heads as well as the hidden size.
constexpr std::int64_t maxHidden = 4096;
constexpr std::int64_t maxLayers = 64;
constexpr std::int64_t maxIntermediate = 16384;
constexpr std::int64_t maxPositionTable = 8192;
constexpr std::int64_t maxTypes = 16;
constexpr std::int64_t maxDimension = std::int64_t(1) << 31;
constexpr std::int64_t maxParameters = std::int64_t(1) << 30;  // 4 GB of floats

}  // namespace

std::int64_t EncoderConfig::integral(const QJsonObject& o, const char* key, std::int64_t low,
                                     std::int64_t high) {
    const QJsonValue v = o.value(key);
    // A missing or non-numeric field becomes NaN and is refused, so every key read through here is
    // required. 12.0 passes and 12.5 does not. The cast at the end relies on the range test, since
    // converting a double outside the integer's range is undefined.
    const double d = v.toDouble(std::nan(""));
    if (!v.isDouble() || !std::isfinite(d) || d != std::floor(d) || d < double(low) || d > double(high))
        throw ModelError(
            QString("model config: \"%1\" must be a whole number from %2 to %3").arg(key).arg(low).arg(high));
    return std::int64_t(d);
}

QHash<QString, QList<std::int64_t>> EncoderConfig::readFeatures(const QJsonObject& o, const char* key) {
    QHash<QString, QList<std::int64_t>> out;
    const QJsonValue v = o.value(key);
    // Only an absent key means no features; an explicit null is not an object and throws.
    if (v.isUndefined()) return out;
    if (!v.isObject()) throw ModelError(QString("model config: \"%1\" must be an object").arg(key));
    const QJsonObject all = v.toObject();
    for (auto it = all.begin(); it != all.end(); ++it) {
        // An entry that is not an object converts to an empty one, so it fails the shape test
        // below like an entry without a shape.
        const QJsonValue shape = it.value().toObject().value("shape");
        if (!shape.isArray() || shape.toArray().size() > 8)
            throw ModelError("model config: feature \"" + it.key() + "\" has no shape");
        QList<std::int64_t> dims;
        for (const QJsonValue& d : shape.toArray()) {
            // The default of -1 sends a non-number into the range test. A dimension of 0 is
            // accepted, and so is an empty shape.
            const double n = d.toDouble(-1);
            if (!d.isDouble() || n != std::floor(n) || n < 0 || n > double(maxDimension))
                throw ModelError("model config: feature \"" + it.key() + "\" has a malformed shape");
            dims.append(std::int64_t(n));
        }
        out.insert(it.key(), dims);
    }
    return out;
}

void EncoderConfig::checkEmbeddingOutput(const QHash<QString, QList<std::int64_t>>& outputs,
                                         std::int64_t hiddenSize) {
    // The output is optional; only a declared one is checked.
    if (!outputs.contains("embedding")) return;
    std::int64_t elements = 1;
    for (std::int64_t d : outputs.value("embedding")) elements *= d;
    // With a hidden size of 384, both [384] and [1, 384] pass. The empty shape needs its own test
    // because its product stays 1, which would match a hidden size of 1.
    if (outputs.value("embedding").isEmpty() || elements != hiddenSize)
        throw ModelError(
            QString("model config: the output \"embedding\" must hold the %1 hidden values").arg(hiddenSize));
}

QJsonObject EncoderConfig::featuresJson(const QHash<QString, QList<std::int64_t>>& all,
                                        const QString& inputIDs) {
    QJsonObject out;
    for (auto it = all.begin(); it != all.end(); ++it) {
        QJsonArray shape;
        // A double holds whole numbers exactly up to 2^53, well above maxDimension, so dimensions
        // survive the trip through JSON.
        for (std::int64_t d : it.value()) shape.append(double(d));
        // The type is derived from the feature's name. readFeatures does not keep the one in the
        // source, so a different type there is lost on writing.
        out.insert(it.key(),
                   QJsonObject{{"shape", shape}, {"dtype", it.key() == inputIDs ? "int32" : "float32"}});
    }
    return out;
}

std::int64_t EncoderConfig::Tensor::count() const {
    std::int64_t n = 1;
    for (std::int64_t d : shape) n *= d;
    return n;
}

EncoderConfig EncoderConfig::fromJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw ModelError("model config is not a JSON object");
    const QJsonObject o = doc.object();
    EncoderConfig c;
    c.inputs = readFeatures(o, "inputs");
    c.outputs = readFeatures(o, "outputs");
    c.vocabSize = integral(o, "vocab_size", 1, maxVocab);
    c.hiddenSize = integral(o, "hidden_size", 1, maxHidden);
    // Zero layers are allowed; tensors then lists the embeddings alone.
    c.layers = integral(o, "num_hidden_layers", 0, maxLayers);
    c.heads = integral(o, "num_attention_heads", 1, maxHidden);
    c.intermediateSize = integral(o, "intermediate_size", 1, maxIntermediate);
    c.maxPositions = integral(o, "max_position_embeddings", 1, maxPositionTable);
    c.typeVocabSize = integral(o, "type_vocab_size", 1, maxTypes);
    // Each head takes an equal share: 384 over 12 heads is 32 each, while 10 heads are refused.
    // The range check above keeps the divisor from being zero.
    if (c.hiddenSize % c.heads != 0)
        throw ModelError("model config: the hidden size is not a multiple of the attention heads");
    const double eps = o.value("layer_norm_eps").toDouble(-1);
    // Written as a negation so that the -1 of a missing field and NaN both fail.
    if (!(eps > 0 && eps <= 1))
        throw ModelError("model config: \"layer_norm_eps\" must lie above 0 and at most 1");
    c.layerNormEps = eps;
    // A missing name reads as an empty string, matches no branch and throws, so there is no
    // default activation; pooling works the same way.
    const QString act = o.value("hidden_act").toString();
    if (act == "gelu")
        c.activation = Activation::gelu;
    else if (act == "gelu_new")
        c.activation = Activation::geluTanh;
    else if (act == "relu")
        c.activation = Activation::relu;
    else
        throw ModelError("model config: unknown activation \"" + act + "\"");
    const QString pooling = o.value("pooling").toString();
    if (pooling == "cls")
        c.pooling = Pooling::cls;
    else if (pooling == "mean")
        c.pooling = Pooling::mean;
    else
        throw ModelError("model config: unknown pooling \"" + pooling + "\"");
    // The separate limits are not enough: 64 layers with a hidden size of 4096 and an intermediate
    // size of 16384 pass each of them, yet need about 12.9 billion parameters. The sum fits in 64
    // bits because the fields were bounded first.
    if (c.parameterCount() > maxParameters) throw ModelError("model config: the model is too large");
    checkEmbeddingOutput(c.outputs, c.hiddenSize);
    return c;
}

// Uses the keys and value names fromJson reads, so a new activation or pooling must be added in
// both places.
QByteArray EncoderConfig::toJson() const {
    QJsonObject o{
        {"inputs", featuresJson(inputs, "input_ids")},
        {"outputs", featuresJson(outputs, {})},
        {"vocab_size", double(vocabSize)},
        {"hidden_size", double(hiddenSize)},
        {"num_hidden_layers", double(layers)},
        {"num_attention_heads", double(heads)},
        {"intermediate_size", double(intermediateSize)},
        {"max_position_embeddings", double(maxPositions)},
        {"type_vocab_size", double(typeVocabSize)},
        {"layer_norm_eps", layerNormEps},
        {"hidden_act", activation == Activation::gelu       ? "gelu"
                       : activation == Activation::geluTanh ? "gelu_new"
                                                            : "relu"},
        {"pooling", pooling == Pooling::cls ? "cls" : "mean"},
    };
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

QList<EncoderConfig::Tensor> EncoderConfig::tensors() const {
    const std::int64_t h = hiddenSize, inter = intermediateSize;
    QList<Tensor> out;
    // Offsets count elements, not bytes, and each tensor starts where the one before ends. With a
    // vocabulary of 30000 and a hidden size of 384, the position table starts at 11520000.
    // Reordering the calls below therefore moves the weights.
    std::int64_t offset = 0;
    // The flag is set for the dense layers' weight matrices only; it affects neither the count nor
    // the offset.
    auto add = [&](const QString& name, QList<std::int64_t> shape, bool transposed = false) {
        Tensor t{name, std::move(shape), transposed, offset};
        offset += t.count();
        out.append(std::move(t));
    };
    add("embeddings.word_embeddings.weight", {vocabSize, h});
    add("embeddings.position_embeddings.weight", {maxPositions, h});
    add("embeddings.token_type_embeddings.weight", {typeVocabSize, h});
    add("embeddings.LayerNorm.weight", {h});
    add("embeddings.LayerNorm.bias", {h});
    for (std::int64_t l = 0; l < layers; ++l) {
        const QString p = QString("encoder.layer.%1.").arg(l);
        for (const char* part : {"query", "key", "value"}) {
            add(p + "attention.self." + part + ".weight", {h, h}, true);
            add(p + "attention.self." + part + ".bias", {h});
        }
        add(p + "attention.output.dense.weight", {h, h}, true);
        add(p + "attention.output.dense.bias", {h});
        add(p + "attention.output.LayerNorm.weight", {h});
        add(p + "attention.output.LayerNorm.bias", {h});
        // The feed-forward pair widens from h to inter and then narrows back, so the two shapes
        // mirror each other.
        add(p + "intermediate.dense.weight", {inter, h}, true);
        add(p + "intermediate.dense.bias", {inter});
        add(p + "output.dense.weight", {h, inter}, true);
        add(p + "output.dense.bias", {h});
        add(p + "output.LayerNorm.weight", {h});
        add(p + "output.LayerNorm.bias", {h});
    }
    return out;
}

std::int64_t EncoderConfig::parameterCount() const {
    const std::int64_t h = hiddenSize;
    // The 2 stands for the weight and bias of the embeddings' LayerNorm, h values each.
    const std::int64_t embeddings = (vocabSize + maxPositions + typeVocabSize + 2) * h;
    // The four equal blocks are query, key, value and the attention output, each a matrix with its
    // bias; each 2 * h is a LayerNorm. For h = 4 and an intermediate size of 8, that is 80 + 8 +
    // 40 + 36 + 8 = 172 per layer.
    const std::int64_t perLayer = 4 * (h * h + h) + 2 * h + (intermediateSize * h + intermediateSize) +
                                  (h * intermediateSize + h) + 2 * h;
    return embeddings + layers * perLayer;
}

}  // namespace semantic
