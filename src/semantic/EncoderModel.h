#pragma once
#include "semantic/EncoderConfig.h"
#include "semantic/SentenceModel.h"

#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace semantic {

// A BERT encoder run on the CPU in plain C++: embeddings, N transformer layers with an additive
// attention mask, then the configured pooling. Weights come from a compiled model folder (mapped, not
// copied) or from memory. Immutable after construction; `predict` may run on several threads at once.
class EncoderModel : public SentenceModel {
public:
    // Loads "config.json" and "weights.bin" of a compiled folder; throws ModelError when the folder is
    // missing, its config is malformed or the weights file's size differs from what the config needs.
    explicit EncoderModel(const QString& compiledFolder);
    // An encoder over weights in memory laid out as EncoderConfig::tensors(); throws ModelError when
    // their count differs.
    EncoderModel(EncoderConfig config, std::vector<float> weights);
    EncoderModel(const EncoderModel&) = delete;
    EncoderModel& operator=(const EncoderModel&) = delete;

    const EncoderConfig& config() const { return config_; }
    const Features& inputs() const override { return config_.inputs; }
    const Features& outputs() const override { return config_.outputs; }
    std::int64_t maxSequence() const override { return config_.maxPositions; }

    // The pooled output ("embedding") for one sequence: input ids [1, L] and the additive mask
    // [1, 1, 1, L] (0 at a token, −10000 at padding). When the mask is tokens followed only by padding,
    // just the tokens are run: the padded positions' weight in the attention underflows to zero, so
    // the result is the padded run's. Throws ModelError for mismatched lengths, L beyond the position
    // table or an id outside the vocabulary.
    std::vector<float> predict(std::span<const std::int32_t> ids, std::span<const float> mask) const override;
    // The same, always running all L positions (to show that running the tokens alone changes nothing).
    std::vector<float> predictPadded(std::span<const std::int32_t> ids, std::span<const float> mask) const;

private:
    struct Layer {
        const float *query, *queryBias, *key, *keyBias, *value, *valueBias;
        const float *attentionOut, *attentionOutBias, *attentionNorm, *attentionNormBias;
        const float *intermediate, *intermediateBias, *output, *outputBias, *outputNorm, *outputNormBias;
    };
    void bind(const float* weights);
    void check(std::span<const std::int32_t> ids, std::span<const float> mask) const;
    // Runs the first n positions; `mask` null means no masking at all.
    std::vector<float> run(const std::int32_t* ids, const float* mask, std::int64_t n) const;

    EncoderConfig config_;
    std::vector<float> owned_;
    QFile file_;  // keeps the mapping of a compiled folder's weights alive
    const float *wordEmbeddings_ = nullptr, *positionEmbeddings_ = nullptr, *typeEmbeddings_ = nullptr;
    const float *embeddingNorm_ = nullptr, *embeddingNormBias_ = nullptr;
    std::vector<Layer> layers_;
};

}  // namespace semantic
