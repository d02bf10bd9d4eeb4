/*
 * Computes the sentence vector of a BERT encoder from token ids and an additive mask, working on
 * raw float pointers. A constructor settles the config first, then bind() cuts the weight block
 * into named pointers, and only after that can run() work. Both public entry points pass check()
 * before run(), which applies linear(), layerNorm() and activate() to matrices holding one row per
 * position. The weights are only read once bound, and the work buffers are local to each run()
 * call.
 */
#include "semantic/EncoderModel.h"

#include "semantic/ModelCompiler.h"
#include "semantic/SemanticError.h"

#include <algorithm>
#include <cmath>

namespace semantic {
namespace {

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// GCC builds two versions of a function so marked, and the one that fits the CPU is picked when
// the program is loaded.
#define SEMANTIC_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define SEMANTIC_VECTOR_CLONES
#endif

// y[r] = b + x[r] · W for every row r. W is stored [in, out]: each of its rows is read once for all
// rows of x while it sits in the cache, and the inner loop runs over contiguous outputs and vectorises.
SEMANTIC_VECTOR_CLONES void linear(const float* x, std::int64_t rows, std::int64_t in, const float* w,
                                   const float* b, std::int64_t out, float* __restrict y) {
    // Each output row starts as the bias, so y needs no clearing. It must not overlap x, because
    // it is written before x is read.
    for (std::int64_t r = 0; r < rows; ++r) std::copy(b, b + out, y + r * out);
    for (std::int64_t i = 0; i < in; ++i) {
        const float* __restrict wi = w + i * out;
        for (std::int64_t r = 0; r < rows; ++r) {
            const float xi = x[r * in + i];
            float* __restrict yr = y + r * out;
            for (std::int64_t o = 0; o < out; ++o) yr[o] += xi * wi[o];
        }
    }
}

// Normalises each row in place to mean 0 and variance 1, then scales and shifts it column by
// column. The sums run in double to limit rounding. A positive eps keeps a row of equal values
// from dividing by zero: it simply becomes beta. With a negligible eps the row [1, 3] has mean 2
// and variance 1, so it becomes [-1, 1] before gamma and beta.
void layerNorm(float* x, std::int64_t rows, std::int64_t width, const float* gamma, const float* beta,
               double eps) {
    for (std::int64_t r = 0; r < rows; ++r) {
        float* xr = x + r * width;
        double sum = 0;
        for (std::int64_t i = 0; i < width; ++i) sum += xr[i];
        const double mean = sum / double(width);
        double squares = 0;
        for (std::int64_t i = 0; i < width; ++i) squares += (xr[i] - mean) * (xr[i] - mean);
        const double inv = 1.0 / std::sqrt(squares / double(width) + eps);
        for (std::int64_t i = 0; i < width; ++i) xr[i] = float((xr[i] - mean) * inv) * gamma[i] + beta[i];
    }
}

void activate(float* x, std::int64_t count, EncoderConfig::Activation activation) {
    switch (activation) {
        // The exact form, x times the normal distribution function: 0 stays 0, large positive
        // values pass almost unchanged and large negative ones go almost to 0.
        case EncoderConfig::Activation::gelu:
            for (std::int64_t i = 0; i < count; ++i)
                x[i] = 0.5f * x[i] * (1.0f + std::erf(x[i] * float(M_SQRT1_2)));
            break;
        // The tanh approximation of the same curve. Its results differ slightly from the exact
        // form, so the config has to say which one the weights were trained with.
        case EncoderConfig::Activation::geluTanh: {
            const float c = std::sqrt(2.0f / float(M_PI));
            for (std::int64_t i = 0; i < count; ++i)
                x[i] = 0.5f * x[i] * (1.0f + std::tanh(c * (x[i] + 0.044715f * x[i] * x[i] * x[i])));
            break;
        }
        case EncoderConfig::Activation::relu:
            for (std::int64_t i = 0; i < count; ++i) x[i] = std::max(x[i], 0.0f);
            break;
    }
}

}  // namespace

EncoderModel::EncoderModel(const QString& compiledFolder)
    : file_(compiledFolder + "/" + ModelCompiler::compiledWeightsFile) {
    // The config comes first because its parameter count tells how many floats the weights file
    // must hold.
    config_ = EncoderConfig::fromJson(readCompiledConfig(compiledFolder));
    bind(mapCompiledWeights(file_, config_.parameterCount(), compiledFolder));
}

EncoderModel::EncoderModel(EncoderConfig config, std::vector<float> weights)
    : config_(std::move(config)), owned_(std::move(weights)) {
    // bind() takes its offsets from the config alone and knows no length, so a block of the wrong
    // size has to be stopped here.
    if (std::int64_t(owned_.size()) != config_.parameterCount())
        throw ModelError("the model's weights do not match its config");
    // Taken after the move, so the pointers address the member's own storage; resizing owned_
    // later would leave them dangling.
    bind(owned_.data());
}

// Hands out the tensors strictly by position and never looks at their names, so the take() calls
// must follow the order of EncoderConfig::tensors(): five for the embeddings, then sixteen for
// each layer. Two layers use 5 + 2 · 16 = 37 tensors.
void EncoderModel::bind(const float* w) {
    const QList<EncoderConfig::Tensor> tensors = config_.tensors();
    qsizetype next = 0;
    auto take = [&]() { return w + tensors[next++].offset; };
    wordEmbeddings_ = take();
    positionEmbeddings_ = take();
    typeEmbeddings_ = take();
    embeddingNorm_ = take();
    embeddingNormBias_ = take();
    for (std::int64_t l = 0; l < config_.layers; ++l) {
        Layer layer;
        layer.query = take();
        layer.queryBias = take();
        layer.key = take();
        layer.keyBias = take();
        layer.value = take();
        layer.valueBias = take();
        layer.attentionOut = take();
        layer.attentionOutBias = take();
        layer.attentionNorm = take();
        layer.attentionNormBias = take();
        layer.intermediate = take();
        layer.intermediateBias = take();
        layer.output = take();
        layer.outputBias = take();
        layer.outputNorm = take();
        layer.outputNormBias = take();
        layers_.push_back(layer);
    }
}

// run() indexes the tables without checks: an id selects a row of the word table and a place in
// the sequence selects a row of the position table. Both ranges are therefore enforced here.
void EncoderModel::check(std::span<const std::int32_t> ids, std::span<const float> mask) const {
    if (ids.size() != mask.size()) throw ModelError("the attention mask does not match the input ids");
    if (ids.empty() || std::int64_t(ids.size()) > config_.maxPositions)
        throw ModelError(QString("the model takes from 1 to %1 tokens").arg(config_.maxPositions));
    for (std::int32_t id : ids)
        if (id < 0 || id >= config_.vocabSize)
            throw ModelError(QString("the token id %1 lies outside the model's vocabulary").arg(id));
}

std::vector<float> EncoderModel::predict(std::span<const std::int32_t> ids,
                                         std::span<const float> mask) const {
    check(ids, mask);
    // Counts the zeros at the front of the mask. For [0, 0, 0, -10000, -10000] this gives 3, and
    // run() gets three positions without a mask. A mask of zeros alone qualifies too, since all_of
    // is true for an empty range. Padding in front, a zero after padding or a value above -10000
    // in the rest leads to the full run.
    size_t tokens = 0;
    while (tokens < mask.size() && mask[tokens] == 0.0f) ++tokens;
    const bool paddingOnly = tokens > 0 && std::all_of(mask.begin() + std::ptrdiff_t(tokens), mask.end(),
                                                       [](float m) { return m <= -10000.0f; });
    if (paddingOnly) return run(ids.data(), nullptr, std::int64_t(tokens));
    return run(ids.data(), mask.data(), std::int64_t(ids.size()));
}

std::vector<float> EncoderModel::predictPadded(std::span<const std::int32_t> ids,
                                               std::span<const float> mask) const {
    check(ids, mask);
    return run(ids.data(), mask.data(), std::int64_t(ids.size()));
}

std::vector<float> EncoderModel::run(const std::int32_t* ids, const float* mask, std::int64_t n) const {
    const std::int64_t h = config_.hiddenSize, heads = config_.heads, dh = h / heads;
    const std::int64_t inter = config_.intermediateSize;
    const auto width = static_cast<size_t>(n * h);
    std::vector<float> x(width), q(width), k(width), v(width), context(width), attended(width);
    std::vector<float> hidden(static_cast<size_t>(n * inter)), scores(static_cast<size_t>(n));

    for (std::int64_t t = 0; t < n; ++t) {
        const float* word = wordEmbeddings_ + std::int64_t(ids[t]) * h;
        const float* position = positionEmbeddings_ + t * h;
        // Only the first row of the type table is added, so every position counts as segment 0.
        for (std::int64_t i = 0; i < h; ++i)
            x[size_t(t * h + i)] = word[i] + position[i] + typeEmbeddings_[i];
    }
    layerNorm(x.data(), n, h, embeddingNorm_, embeddingNormBias_, config_.layerNormEps);

    // Dot products grow with the width of a head's slice, and dividing by its square root keeps
    // the softmax from getting too steep. For dh = 64 the scale is 1/8.
    const float scale = 1.0f / std::sqrt(float(dh));
    for (const Layer& layer : layers_) {
        linear(x.data(), n, h, layer.query, layer.queryBias, h, q.data());
        linear(x.data(), n, h, layer.key, layer.keyBias, h, k.data());
        linear(x.data(), n, h, layer.value, layer.valueBias, h, v.data());
        for (std::int64_t head = 0; head < heads; ++head) {
            // Each head owns dh neighbouring columns of q, k, v and context: with h = 8 and two
            // heads, columns 0 to 3 and 4 to 7.
            const std::int64_t at = head * dh;
            for (std::int64_t i = 0; i < n; ++i) {
                const float* qi = q.data() + i * h + at;
                float highest = -INFINITY;
                for (std::int64_t j = 0; j < n; ++j) {
                    const float* kj = k.data() + j * h + at;
                    float dot = 0;
                    for (std::int64_t d = 0; d < dh; ++d) dot += qi[d] * kj[d];
                    // The mask is indexed by j, the position looked at, not by i. Padded positions
                    // still get rows of their own.
                    scores[size_t(j)] = dot * scale + (mask ? mask[j] : 0.0f);
                    highest = std::max(highest, scores[size_t(j)]);
                }
                // Subtracting the highest score makes the largest exponent 0, so exp cannot
                // overflow and, for finite scores, total is at least 1. Scores [100, 98] become 1
                // and 0.135, which gives weights of about 0.88 and 0.12.
                float total = 0;
                for (std::int64_t j = 0; j < n; ++j)
                    total += scores[size_t(j)] = std::exp(scores[size_t(j)] - highest);
                float* ci = context.data() + i * h + at;
                std::fill(ci, ci + dh, 0.0f);
                for (std::int64_t j = 0; j < n; ++j) {
                    const float p = scores[size_t(j)] / total;
                    const float* vj = v.data() + j * h + at;
                    for (std::int64_t d = 0; d < dh; ++d) ci[d] += p * vj[d];
                }
            }
        }
        linear(context.data(), n, h, layer.attentionOut, layer.attentionOutBias, h, attended.data());
        // The residual is added before normalising. x may change in place here because q, k and v
        // were already computed from it.
        for (size_t i = 0; i < x.size(); ++i) x[i] += attended[i];
        layerNorm(x.data(), n, h, layer.attentionNorm, layer.attentionNormBias, config_.layerNormEps);

        linear(x.data(), n, h, layer.intermediate, layer.intermediateBias, inter, hidden.data());
        activate(hidden.data(), n * inter, config_.activation);
        // Brings the widened rows back to h columns. `attended` can be reused because linear()
        // overwrites all of it.
        linear(hidden.data(), n, inter, layer.output, layer.outputBias, h, attended.data());
        for (size_t i = 0; i < x.size(); ++i) x[i] += attended[i];
        layerNorm(x.data(), n, h, layer.outputNorm, layer.outputNormBias, config_.layerNormEps);
    }

    std::vector<float> pooled(size_t(h), 0.0f);
    if (config_.pooling == EncoderConfig::Pooling::cls) {
        // check() guarantees at least one position, so row 0 exists.
        std::copy(x.begin(), x.begin() + h, pooled.begin());
    } else {
        // The mean over the positions that hold a token (mask 0).
        std::int64_t tokens = 0;
        for (std::int64_t t = 0; t < n; ++t) {
            // Without a mask every position counts, which suits the shortened run, where predict()
            // has already left out the padding.
            if (mask && mask[t] != 0.0f) continue;
            ++tokens;
            for (std::int64_t i = 0; i < h; ++i) pooled[size_t(i)] += x[size_t(t * h + i)];
        }
        // When every position is masked the vector stays zero instead of becoming 0 / 0.
        if (tokens > 0)
            for (float& value : pooled) value /= float(tokens);
    }
    return pooled;
}

}  // namespace semantic
