#pragma once
#include "semantic/SemanticHit.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace semantic {

// A loaded engine: the vector index and the query embedder of one research index. Immutable once
// built, so searches run on it without the service's lock.
class SemanticEngine {
public:
    virtual ~SemanticEngine() = default;
    // Best first, at most k; empty when embedding the question fails.
    virtual QList<SemanticHit> search(const QString& query, const QString& corpus, std::int64_t k) const = 0;
};

// A loading failure; what() is the user-readable description kept as the failure message.
struct SemanticError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The semantic verse search over the research index. Created without any I/O; `load` builds the
// engine (off the main thread), after which `isReady` is true and `search` answers.
//
// States: created (not ready, no failure) → loading → ready (engine set; later loads return at
// once) or failed (failure set; a later load starts again). The lock guards only the engine and the
// failure text, never the loading or a search itself, so a search during loading returns at once.
class SemanticSearch {
public:
    // Builds the engine of the index at `indexPath`, using `cacheDirectory` for whatever it compiles;
    // throws on failure (a SemanticError's text becomes the failure message).
    using Loader = std::function<std::shared_ptr<const SemanticEngine>(const QString& indexPath,
                                                                       const QString& cacheDirectory)>;

    // An empty loader means the default one, which has no engine to build yet and always fails.
    SemanticSearch(QString indexPath, QString cacheDirectory, Loader loader = {});
    SemanticSearch(const SemanticSearch&) = delete;
    SemanticSearch& operator=(const SemanticSearch&) = delete;

    const QString& indexPath() const { return indexPath_; }
    const QString& cacheDirectory() const { return cacheDirectory_; }

    // Blocks until the engine is ready or loading failed; returns at once when already ready.
    void load();
    bool isReady() const;
    std::optional<QString> failureMessage() const;
    // Best first, at most k; empty before loading finished, after it failed, or for k < 1.
    QList<SemanticHit> search(const QString& query, const QString& corpus, std::int64_t k) const;

    // The loader used when none is given: the description of its failure.
    static const char* noEngineMessage() { return "semantic engine not available in this build"; }

private:
    const QString indexPath_;
    const QString cacheDirectory_;
    const Loader loader_;
    mutable std::mutex lock_;
    std::shared_ptr<const SemanticEngine> engine_;
    std::optional<QString> failure_;
};

}  // namespace semantic
