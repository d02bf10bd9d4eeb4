/*
 * Reads, checks and writes the JSON description of a static embedding model, and derives the
 * layout of its weights from three sizes. The tensor list and the parameter count describe the
 * same block of floats, so a change to one needs the same change in the other.
 */
#include "semantic/StaticModelConfig.h"

#include "semantic/SemanticError.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace semantic {
namespace {

// At the largest sizes the table alone has 4,096,000,000 values, too many for 32 bits but far
// within the 64-bit arithmetic used here.
constexpr std::int64_t maxVocab = 1'000'000;
constexpr std::int64_t maxHidden = 4096;
constexpr std::int64_t maxComponents = 64;

}  // namespace

StaticModelConfig StaticModelConfig::fromJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw ModelError("model config is not a JSON object");
    const QJsonObject o = doc.object();
    // A missing key is refused here, although SentenceModel::kind reads it as "bert".
    if (o.value("model_type").toString() != QLatin1String(typeName))
        throw ModelError("model config: \"model_type\" must be \"static\"");
    StaticModelConfig c;
    c.inputs = EncoderConfig::readFeatures(o, "inputs");
    c.outputs = EncoderConfig::readFeatures(o, "outputs");
    c.vocabSize = EncoderConfig::integral(o, "vocab_size", 1, maxVocab);
    c.hiddenSize = EncoderConfig::integral(o, "hidden_size", 1, maxHidden);
    c.removedComponents = EncoderConfig::integral(o, "removed_components", 0, maxComponents);
    // Removing as many independent directions as there are dimensions would leave only the zero
    // vector.
    if (c.removedComponents >= c.hiddenSize)
        throw ModelError("model config: fewer components must be removed than the vectors have");
    EncoderConfig::checkEmbeddingOutput(c.outputs, c.hiddenSize);
    return c;
}

QByteArray StaticModelConfig::toJson() const {
    const QJsonObject o{
        {"model_type", typeName},
        {"inputs", EncoderConfig::featuresJson(inputs, "input_ids")},
        {"outputs", EncoderConfig::featuresJson(outputs, {})},
        {"vocab_size", double(vocabSize)},
        {"hidden_size", double(hiddenSize)},
        {"removed_components", double(removedComponents)},
    };
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

QList<StaticModelConfig::Tensor> StaticModelConfig::tensors() const {
    QList<Tensor> out;
    std::int64_t offset = 0;
    // Each tensor takes the running offset before it advances, so the tensors follow one another
    // without gaps.
    auto add = [&](const QString& name, QList<std::int64_t> shape) {
        Tensor t{name, std::move(shape), false, offset};
        offset += t.count();
        out.append(std::move(t));
    };
    add(tableTensor, {vocabSize, hiddenSize});
    add(weightsTensor, {vocabSize});
    if (removedComponents > 0) add(componentsTensor, {removedComponents, hiddenSize});
    return out;
}

// With 3 tokens, 2 dimensions and 1 component: 6 + 3 + 2 = 11. With no components the last term is
// 0, matching the tensor left out above.
std::int64_t StaticModelConfig::parameterCount() const {
    return vocabSize * hiddenSize + vocabSize + removedComponents * hiddenSize;
}

}  // namespace semantic
