#pragma once
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace semantic {

// The description of a BERT-style sentence encoder, the "config.json" of a model package and of a
// compiled model:
//
//   { "inputs":  { "input_ids": {"shape": [1, L], "dtype": "int32"},
//                  "ext_mask":  {"shape": [1, 1, 1, L], "dtype": "float32"} },
//     "outputs": { "embedding": {"shape": [1, H], "dtype": "float32"} },
//     "vocab_size": V, "hidden_size": H, "num_hidden_layers": N, "num_attention_heads": A,
//     "intermediate_size": I, "max_position_embeddings": P, "type_vocab_size": T,
//     "layer_norm_eps": 1e-12, "hidden_act": "gelu" | "gelu_new" | "relu", "pooling": "cls" | "mean" }
//
// The declared features are kept as written (the embedder judges them); the sizes are checked here,
// so that nothing sized from a file is allocated before it is known to be sane.
struct EncoderConfig {
    enum class Activation { gelu, geluTanh, relu };
    enum class Pooling { cls, mean };

    // One tensor of the encoder in the compiled layout. Linear weights are stored transposed
    // ([in, out]) so that the runtime walks them contiguously.
    struct Tensor {
        QString name;               // the standard BERT name, without a "bert." prefix
        QList<std::int64_t> shape;  // as the checkpoint holds it
        bool transposed = false;    // a linear weight [out, in] stored as [in, out]
        std::int64_t offset = 0;    // in floats, within the compiled weights
        std::int64_t count() const;
        bool operator==(const Tensor&) const = default;
    };

    QHash<QString, QList<std::int64_t>> inputs;   // declared input shapes by feature name
    QHash<QString, QList<std::int64_t>> outputs;  // declared output shapes by feature name
    std::int64_t vocabSize = 0;
    std::int64_t hiddenSize = 0;
    std::int64_t layers = 0;
    std::int64_t heads = 0;
    std::int64_t intermediateSize = 0;
    std::int64_t maxPositions = 0;
    std::int64_t typeVocabSize = 0;
    double layerNormEps = 1e-12;
    Activation activation = Activation::gelu;
    Pooling pooling = Pooling::cls;

    // The declared features under `key` ({"name": {"shape": [...]}}); an absent key gives none.
    // Throws ModelError for a malformed shape.
    static QHash<QString, QList<std::int64_t>> readFeatures(const QJsonObject& o, const char* key);
    // The features as written in a config; `inputIDs` names the one feature of int32 values.
    static QJsonObject featuresJson(const QHash<QString, QList<std::int64_t>>& all, const QString& inputIDs);
    // A declared "embedding" output must hold exactly the hidden values; throws ModelError otherwise.
    static void checkEmbeddingOutput(const QHash<QString, QList<std::int64_t>>& outputs,
                                     std::int64_t hiddenSize);
    // A whole-number config value from `low` to `high`; throws ModelError otherwise.
    static std::int64_t integral(const QJsonObject& o, const char* key, std::int64_t low, std::int64_t high);

    // Parses and checks a config; throws ModelError naming what is wrong.
    static EncoderConfig fromJson(const QByteArray& json);
    QByteArray toJson() const;
    // Every tensor the encoder needs, in the compiled order, with offsets.
    QList<Tensor> tensors() const;
    // The number of floats of all tensors together.
    std::int64_t parameterCount() const;

    bool operator==(const EncoderConfig&) const = default;
};

}  // namespace semantic
