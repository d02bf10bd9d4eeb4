#pragma once
#include "semantic/SentenceModel.h"
#include "semantic/WordPieceTokenizer.h"

#include <QList>
#include <QString>
#include <memory>

namespace semantic {

// Turns one text into the L2-normalised sentence embedding of the research model. Holds no mutable
// state after construction, so `embed` runs on any thread without a lock.
class QueryEmbedder {
public:
    // The two inputs of one prediction: "input_ids" [1, L] and "ext_mask" [1, 1, 1, L].
    struct Inputs {
        QList<std::int32_t> inputIDs;
        QList<float> extMask;
        bool operator==(const Inputs&) const = default;
    };

    // Loads the compiled model folder (of either kind); throws ModelError when it does not load and
    // SemanticError 2 when it declares no "input_ids" of shape [1, L] with L from 2 to the model's position
    // table.
    QueryEmbedder(const QString& compiledFolder, WordPieceTokenizer tokenizer);
    QueryEmbedder(std::shared_ptr<const SentenceModel> model, WordPieceTokenizer tokenizer);
    // Reads the vocabulary file (maximum length 512), then loads as above.
    static std::unique_ptr<QueryEmbedder> initFromFiles(const QString& compiledFolder,
                                                        const QString& vocabPath);

    const WordPieceTokenizer& tokenizer() const { return tokenizer_; }
    qsizetype sequenceLength() const { return sequenceLength_; }
    // The declared width of "embedding", or 768 when the model declares none.
    qsizetype dims() const { return dims_; }

    // The text's identifiers cut to L (keeping the separator last), padded with padID; mask 0 at every
    // identifier and −10000 at every padded place.
    Inputs inputs(const QString& text) const;
    // Throws SemanticError 3 when the model has no "embedding" output and ModelError when the
    // prediction fails or gives a value that is not finite. An all-zero output stays all zero.
    QList<float> embed(const QString& text) const;

private:
    WordPieceTokenizer tokenizer_;
    std::shared_ptr<const SentenceModel> model_;
    qsizetype sequenceLength_ = 0;
    qsizetype dims_ = 768;
};

}  // namespace semantic
