#pragma once
#include "semantic/SemanticError.h"
#include "semantic/SemanticHit.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace semantic {

// A loaded engine: the vector index and the query embedder of one research index. Immutable once
// built, so searches run on it without the service's lock.
class SemanticEngine {
public:
    virtual ~SemanticEngine() = default;
    // Best first, at most k; empty when embedding the question fails.
    virtual QList<SemanticHit> search(const QString& query, const QString& corpus, std::int64_t k) const = 0;
    // How much readers care about each of these vectors, from 0 to 1 (0 where the engine keeps no prior).
    virtual QList<float> priors(const QList<std::int64_t>& ids, const QString& corpus) const {
        Q_UNUSED(corpus);
        return QList<float>(ids.size(), 0.0f);
    }
};

// The semantic verse search over the research index. Created without any I/O; `load` builds the
// engine (off the main thread), after which `isReady` is true and `search` answers.
//
// States: created (not ready, no failure) → loading → ready (engine set; later loads return at
// once) or failed (failure set; a later load starts again). The lock guards only the engine and the
// failure text, never the loading or a search itself, so a search during loading returns at once.
//
// The cache folder holds the model compiled from the index: "built-from.txt" (the stamp
// "<index path>|<modification time>") and "<package>.mlmodelc"; while it is rebuilt, also the
// package folder extracted from the index. The compiled model is reused while the stamp matches.
class SemanticSearch {
public:
    // Builds the engine of the index at `indexPath`, using `cacheDirectory` for whatever it compiles;
    // throws on failure (the exception's text becomes the failure message).
    using Loader = std::function<std::shared_ptr<const SemanticEngine>(const QString& indexPath,
                                                                       const QString& cacheDirectory)>;

    // An empty loader means the default one, `loadEngine`.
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
    // The engine's prior of each id (SemanticEngine::priors); all 0 before loading finished.
    QList<float> priors(const QList<std::int64_t>& ids, const QString& corpus) const;

    // The real engine: the index's vectors, its model compiled into the cache, its vocabulary.
    static std::shared_ptr<const SemanticEngine> loadEngine(const QString& indexPath,
                                                            const QString& cacheDirectory);
    // The compiled model folder for the index: reused while the stamp matches and the folder exists,
    // else the cache is emptied, the package extracted from `model_files`, compiled and stamped.
    // Throws SemanticError 4 or 5 for the index, ModelError or a file error otherwise.
    static QString prepareModel(const QString& indexPath, const QString& packageName,
                                const QString& cacheDirectory);
    // "<index path>|<modification time in seconds>", the time in its shortest exact form with at least
    // one fractional digit ("0.0" when the file's time cannot be read).
    static QString stamp(const QString& indexPath);

private:
    const QString indexPath_;
    const QString cacheDirectory_;
    const Loader loader_;
    mutable std::mutex lock_;
    std::shared_ptr<const SemanticEngine> engine_;
    std::optional<QString> failure_;
};

}  // namespace semantic
