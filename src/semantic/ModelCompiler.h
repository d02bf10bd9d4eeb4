#pragma once
#include <QString>

namespace semantic {

// Turns a model package (a folder with "config.json" and "weights.safetensors", F32 or F16) into a
// compiled model folder: the checked "config.json" and "weights.bin", every tensor as little-endian
// f32 in the compiled order, ready to be mapped. A BERT encoder's tensors carry the standard names
// (optionally prefixed "bert.") and its linear weights are transposed (EncoderConfig::tensors()); a
// static model's are its table, token weights and removed directions (StaticModelConfig::tensors()).
class ModelCompiler {
public:
    static constexpr const char* configFile = "config.json";
    static constexpr const char* packageWeightsFile = "weights.safetensors";
    static constexpr const char* compiledWeightsFile = "weights.bin";

    // Writes the compiled model into `outputFolder` (created when missing). Every tensor is checked
    // against the config first; throws ModelError naming the first fault.
    static void compile(const QString& packageFolder, const QString& outputFolder);
};

}  // namespace semantic
