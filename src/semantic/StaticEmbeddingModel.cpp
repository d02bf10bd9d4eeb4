/*
 * Embeds a text by averaging weighted rows of a token table and then subtracting fixed directions.
 * Both constructors check the number of floats against the config before setting three pointers
 * into one weight block, either mapped or owned. Prediction only reads that state.
 */
#include "semantic/StaticEmbeddingModel.h"

#include "semantic/ModelCompiler.h"
#include "semantic/SemanticError.h"

namespace semantic {

StaticEmbeddingModel::StaticEmbeddingModel(const QString& compiledFolder)
    : file_(compiledFolder + "/" + ModelCompiler::compiledWeightsFile) {
    // The config must be read first, since its parameter count decides how large the weights file
    // has to be.
    config_ = StaticModelConfig::fromJson(readCompiledConfig(compiledFolder));
    bind(mapCompiledWeights(file_, config_.parameterCount(), compiledFolder));
}

StaticEmbeddingModel::StaticEmbeddingModel(StaticModelConfig config, std::vector<float> weights)
    : config_(std::move(config)), owned_(std::move(weights)) {
    if (std::int64_t(owned_.size()) != config_.parameterCount())
        throw ModelError("the model's weights do not match its config");
    bind(owned_.data());
}

// Relies on the order given by tensors(): table, token weights, components. With 3 tokens, 2
// dimensions and 1 component the offsets are 0, 6 and 9. The third entry exists only when
// components are removed.
void StaticEmbeddingModel::bind(const float* weights) {
    const QList<StaticModelConfig::Tensor> tensors = config_.tensors();
    table_ = weights + tensors[0].offset;
    tokenWeights_ = weights + tensors[1].offset;
    components_ = config_.removedComponents > 0 ? weights + tensors[2].offset : nullptr;
}

std::vector<float> StaticEmbeddingModel::predict(std::span<const std::int32_t> ids,
                                                 std::span<const float> mask) const {
    if (ids.size() != mask.size()) throw ModelError("the attention mask does not match the input ids");
    if (ids.empty() || std::int64_t(ids.size()) > longestSequence)
        throw ModelError(QString("the model takes from 1 to %1 tokens").arg(longestSequence));
    const std::int64_t d = config_.hiddenSize;
    std::vector<float> pooled(size_t(d), 0.0f);
    std::int64_t tokens = 0;
    for (size_t t = 0; t < ids.size(); ++t) {
        const std::int32_t id = ids[t];
        // Checked before the mask, so padded positions need a valid id too.
        if (id < 0 || id >= config_.vocabSize)
            throw ModelError(QString("the token id %1 lies outside the model's vocabulary").arg(id));
        if (mask[t] != 0.0f) continue;
        ++tokens;
        const float w = tokenWeights_[id];
        const float* row = table_ + std::int64_t(id) * d;
        for (std::int64_t i = 0; i < d; ++i) pooled[size_t(i)] += w * row[i];
    }
    if (tokens == 0) return pooled;
    // Divides by the token count, not the weight sum: weights 0.5 and 1 on rows (2, 0) and (0, 4)
    // give (1, 4) / 2 = (0.5, 2).
    for (float& value : pooled) value /= float(tokens);
    for (std::int64_t k = 0; k < config_.removedComponents; ++k) {
        const float* u = components_ + k * d;
        // Each projection uses the vector already reduced by the earlier directions. For (3, 4)
        // and u = (1, 0), `along` is 3 and (0, 4) remains.
        double along = 0;
        for (std::int64_t i = 0; i < d; ++i) along += double(pooled[size_t(i)]) * double(u[i]);
        for (std::int64_t i = 0; i < d; ++i) pooled[size_t(i)] -= float(along) * u[i];
    }
    return pooled;
}

}  // namespace semantic
