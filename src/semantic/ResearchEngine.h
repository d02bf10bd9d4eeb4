#pragma once
#include "semantic/QueryEmbedder.h"
#include "semantic/SemanticSearch.h"
#include "semantic/VectorIndex.h"

#include <memory>

namespace semantic {

// The engine of one installed research index: its vectors and the query embedder of the model it
// carries. Immutable; searched without any lock.
class ResearchEngine : public SemanticEngine {
public:
    ResearchEngine(std::shared_ptr<const VectorIndex> index, std::shared_ptr<const QueryEmbedder> embedder)
        : index_(std::move(index)), embedder_(std::move(embedder)) {}

    // Embeds the index's query prefix followed by the question and scans the corpus; an embedding
    // failure gives no hits.
    QList<SemanticHit> search(const QString& question, const QString& corpus, std::int64_t k) const override;
    QList<float> priors(const QList<std::int64_t>& ids, const QString& corpus) const override {
        return index_->priors(ids, corpus);
    }

    const VectorIndex& index() const { return *index_; }
    const QueryEmbedder& embedder() const { return *embedder_; }

private:
    std::shared_ptr<const VectorIndex> index_;
    std::shared_ptr<const QueryEmbedder> embedder_;
};

}  // namespace semantic
