/*
 * Turns a text into a unit-length vector. The constructor takes the fixed sequence length and the
 * vector width from the features the model declares. For each text, inputs() tokenises, cuts and
 * pads to that length, then embed() runs the model on the result and normalises its output.
 */
#include "semantic/QueryEmbedder.h"

#include "semantic/SemanticError.h"

#include <cmath>

namespace semantic {

QueryEmbedder::QueryEmbedder(const QString& compiledFolder, WordPieceTokenizer tokenizer)
    : QueryEmbedder(SentenceModel::load(compiledFolder), std::move(tokenizer)) {}

QueryEmbedder::QueryEmbedder(std::shared_ptr<const SentenceModel> model, WordPieceTokenizer tokenizer)
    : tokenizer_(std::move(tokenizer)), model_(std::move(model)) {
    // Read through the member, because the parameter is empty after the move.
    const SentenceModel::Features& inputs = model_->inputs();
    const auto inputIDs = inputs.constFind("input_ids");
    if (inputIDs == inputs.constEnd() || inputIDs->size() != 2) throw SemanticError::noInputIDs();
    // Fewer than two places leave no room for [CLS] and [SEP]; more than the position table cannot run.
    const std::int64_t length = inputIDs->at(1);
    if (length < 2 || length > model_->maxSequence()) throw SemanticError::noInputIDs();
    sequenceLength_ = qsizetype(length);
    const auto embedding = model_->outputs().constFind("embedding");
    // The last dimension is the width: [1, 384] gives 384.
    if (embedding != model_->outputs().constEnd() && !embedding->isEmpty())
        dims_ = qsizetype(embedding->last());
}

std::unique_ptr<QueryEmbedder> QueryEmbedder::initFromFiles(const QString& compiledFolder,
                                                            const QString& vocabPath) {
    return std::make_unique<QueryEmbedder>(compiledFolder, WordPieceTokenizer::initFromFile(vocabPath, 512));
}

QueryEmbedder::Inputs QueryEmbedder::inputs(const QString& text) const {
    QList<std::int32_t> ids = tokenizer_.encode(text);
    if (ids.size() > sequenceLength_) {
        // With a length of 8 and 10 identifiers, the first 7 stay and the separator takes the
        // eighth place.
        ids.resize(sequenceLength_ - 1);
        ids.append(tokenizer_.sepID());
    }
    Inputs in;
    in.inputIDs.reserve(sequenceLength_);
    in.extMask.reserve(sequenceLength_);
    for (qsizetype i = 0; i < sequenceLength_; ++i) {
        const bool token = i < ids.size();
        in.inputIDs.append(token ? ids[i] : tokenizer_.padID());
        in.extMask.append(token ? 0.0f : -10000.0f);
    }
    return in;
}

QList<float> QueryEmbedder::embed(const QString& text) const {
    const Inputs in = inputs(text);
    const std::vector<float> output = model_->predict(in.inputIDs, in.extMask);
    if (!model_->outputs().contains("embedding")) throw SemanticError::noEmbeddingOutput();
    double sum = 0;
    for (float value : output) {
        // A NaN would make the test sum > 0 false, and the vector would be returned unnormalised.
        if (!std::isfinite(value)) throw ModelError("the model gave a value that is not a finite number");
        sum += double(value) * double(value);
    }
    QList<float> vector(output.begin(), output.end());
    // An output of [3, 4] has the sum 25 and the norm 5, and becomes [0.6, 0.8]. The test avoids
    // dividing by zero.
    if (sum > 0) {
        const double norm = std::sqrt(sum);
        for (float& value : vector) value = float(value / norm);
    }
    return vector;
}

}  // namespace semantic
