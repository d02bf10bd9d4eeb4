#pragma once
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace semantic {

// A sentence-embedding model as the query embedder sees it: declared feature shapes, the longest
// input it runs, and one prediction from input ids [1, L] and an additive mask [1, 1, 1, L] (0 at a
// token, −10000 at padding). Implementations are immutable after construction, so `predict` may run
// on several threads at once.
class SentenceModel {
public:
    using Features = QHash<QString, QList<std::int64_t>>;

    virtual ~SentenceModel() = default;
    virtual const Features& inputs() const = 0;
    virtual const Features& outputs() const = 0;
    // The longest sequence the model can run.
    virtual std::int64_t maxSequence() const = 0;
    // The pooled output ("embedding"); throws ModelError for inputs the model cannot run.
    virtual std::vector<float> predict(std::span<const std::int32_t> ids,
                                       std::span<const float> mask) const = 0;

    // Loads a compiled model folder of either kind (its "config.json" names the kind); throws
    // ModelError when the folder does not hold a model.
    static std::shared_ptr<const SentenceModel> load(const QString& compiledFolder);
    // The "config.json" of a compiled folder; throws ModelError when it is missing or too large.
    static QByteArray readCompiledConfig(const QString& compiledFolder);
    // Opens `file` (a compiled folder's weights) and maps it; throws ModelError unless it holds
    // exactly `floats` floats.
    static const float* mapCompiledWeights(QFile& file, std::int64_t floats, const QString& compiledFolder);
    // The kind a model config declares: "static" for a token table with weighted mean pooling,
    // "bert" (also when the config names none) for the transformer encoder.
    static QString kind(const QByteArray& configJson);
};

}  // namespace semantic
