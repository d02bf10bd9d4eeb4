#include "semantic/SemanticSearch.h"

namespace semantic {

SemanticSearch::SemanticSearch(QString indexPath, QString cacheDirectory, Loader loader)
    : indexPath_(std::move(indexPath)),
      cacheDirectory_(std::move(cacheDirectory)),
      loader_(std::move(loader)) {}

void SemanticSearch::load() {
    {
        std::lock_guard guard(lock_);
        if (engine_) return;
    }
    std::shared_ptr<const SemanticEngine> engine;
    std::optional<QString> failure;
    try {
        if (!loader_) throw SemanticError(noEngineMessage());
        engine = loader_(indexPath_, cacheDirectory_);
        if (!engine) throw SemanticError(noEngineMessage());
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error while loading the research index");
    }
    std::lock_guard guard(lock_);
    if (engine) {
        engine_ = std::move(engine);
        failure_.reset();
    } else {
        failure_ = std::move(failure);
    }
}

bool SemanticSearch::isReady() const {
    std::lock_guard guard(lock_);
    return engine_ != nullptr;
}

std::optional<QString> SemanticSearch::failureMessage() const {
    std::lock_guard guard(lock_);
    return failure_;
}

QList<SemanticHit> SemanticSearch::search(const QString& query, const QString& corpus, std::int64_t k) const {
    if (k < 1) return {};
    std::shared_ptr<const SemanticEngine> engine;
    {
        std::lock_guard guard(lock_);
        engine = engine_;
    }
    if (!engine) return {};
    try {
        QList<SemanticHit> hits = engine->search(query, corpus, k);
        if (hits.size() > k) hits.resize(k);
        return hits;
    } catch (const std::exception&) {
        return {};  // a failed embedding gives no hits; the other research sections are unaffected
    }
}

}  // namespace semantic
