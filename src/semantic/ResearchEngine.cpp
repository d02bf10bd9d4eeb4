/*
 * Answers a question by embedding it and searching the index with the resulting vector.
 */
#include "semantic/ResearchEngine.h"
#include "semantic/Logging.h"

namespace semantic {

QList<SemanticHit> ResearchEngine::search(const QString& question, const QString& corpus,
                                          std::int64_t k) const {
    QList<float> vector;
    try {
        vector = embedder_->embed(index_->queryPrefix() + question);
    } catch (const std::exception& e) {
        qCWarning(semanticLog) << "question not embedded:" << e.what();
        return {};
    }
    // Outside the try block, so an exception from the index reaches the caller.
    return index_->search(vector, corpus, k);
}

}  // namespace semantic
