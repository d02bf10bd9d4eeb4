#pragma once
#include "semantic/SentenceModel.h"
#include "semantic/StaticModelConfig.h"

#include <QFile>
#include <QString>
#include <vector>

namespace semantic {

// A static sentence model: the weighted mean of the token vectors of a text's tokens, less its parts
// along the removed directions. No attention and no positions, so a question is embedded in
// microseconds and the result does not depend on how the tokens are padded. Weights come from a
// compiled folder (mapped, not copied) or from memory; immutable after construction.
class StaticEmbeddingModel : public SentenceModel {
public:
    // The longest input a static model accepts: far beyond any question, it only bounds the work.
    static constexpr std::int64_t longestSequence = 8192;

    // Loads "config.json" and "weights.bin" of a compiled folder; throws ModelError when the folder is
    // missing, its config is malformed or the weights file's size differs from what the config needs.
    explicit StaticEmbeddingModel(const QString& compiledFolder);
    // A model over weights in memory laid out as StaticModelConfig::tensors(); throws ModelError when
    // their count differs.
    StaticEmbeddingModel(StaticModelConfig config, std::vector<float> weights);
    StaticEmbeddingModel(const StaticEmbeddingModel&) = delete;
    StaticEmbeddingModel& operator=(const StaticEmbeddingModel&) = delete;

    const StaticModelConfig& config() const { return config_; }
    const Features& inputs() const override { return config_.inputs; }
    const Features& outputs() const override { return config_.outputs; }
    std::int64_t maxSequence() const override { return longestSequence; }

    // Σ weight(t) · table[t] over the positions whose mask is 0, divided by their number, then each
    // removed direction u taken out (v − (v·u) u). Padded positions (mask below 0) add nothing; no
    // token at all gives the zero vector. Throws ModelError for mismatched lengths, an empty or too
    // long input, or an id outside the vocabulary.
    std::vector<float> predict(std::span<const std::int32_t> ids, std::span<const float> mask) const override;

private:
    void bind(const float* weights);

    StaticModelConfig config_;
    std::vector<float> owned_;
    QFile file_;  // keeps the mapping of a compiled folder's weights alive
    const float* table_ = nullptr;
    const float* tokenWeights_ = nullptr;
    const float* components_ = nullptr;
};

}  // namespace semantic
