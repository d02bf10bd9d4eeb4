#pragma once
#include "semantic/EncoderConfig.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>

namespace semantic {

// The description of a static sentence model, the "config.json" of its package and compiled folder:
//
//   { "model_type": "static",
//     "inputs":  { "input_ids": {"shape": [1, L]}, "ext_mask": {"shape": [1, 1, 1, L]} },
//     "outputs": { "embedding": {"shape": [1, D]} },
//     "vocab_size": V, "hidden_size": D, "removed_components": K }
//
// Its tensors: a token table [V, D], one pooling weight per token [V] (a frequent word weighs little,
// a special token nothing) and K unit directions [K, D] taken out of every pooled vector (the
// directions all sentences share, which otherwise dominate every cosine).
struct StaticModelConfig {
    using Tensor = EncoderConfig::Tensor;
    static constexpr const char* typeName = "static";
    static constexpr const char* tableTensor = "embeddings.word_embeddings.weight";
    static constexpr const char* weightsTensor = "pooling.token_weights";
    static constexpr const char* componentsTensor = "pooling.removed_components";

    QHash<QString, QList<std::int64_t>> inputs;
    QHash<QString, QList<std::int64_t>> outputs;
    std::int64_t vocabSize = 0;
    std::int64_t hiddenSize = 0;
    std::int64_t removedComponents = 0;

    // Parses and checks a config; throws ModelError naming what is wrong.
    static StaticModelConfig fromJson(const QByteArray& json);
    QByteArray toJson() const;
    // The tensors in the compiled order, with offsets (the components' only when K > 0).
    QList<Tensor> tensors() const;
    std::int64_t parameterCount() const;

    bool operator==(const StaticModelConfig&) const = default;
};

}  // namespace semantic
