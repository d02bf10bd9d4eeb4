#pragma once
#include "semantic/SemanticHit.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace corpus {
class SQLiteDB;
}

namespace semantic {

// The research index database read into memory: its meta values and its quantised vector corpora.
// Each stored vector is D signed bytes times one float scale; a query's score against it is the dot
// product times the scale. Immutable after construction, so searches may run on any thread.
class VectorIndex {
public:
    struct Corpus {
        QString name;
        std::int64_t count = 0;
        std::int64_t dims = 0;
        QList<std::int32_t> ids;
        QList<float> scales;
        QList<std::int8_t> data;  // row-major, count × dims
        // Links between the corpus's vectors (by position), along which a query's `seeds` best
        // vectors hand `strength` times their score on; the links of position i are
        // targets[offsets[i], offsets[i + 1]) with their weights. No seeds: no spreading.
        std::int64_t seeds = 0;
        float strength = 0;
        QList<std::int32_t> offsets, targets;
        QList<float> weights;
        QHash<std::int32_t, std::int32_t> positions;  // id → position, filled with the links or priors
        // How much readers care about each vector (by position), from 0 to 1, and how a search uses
        // it: the `priorPool` best-scoring vectors are ordered by score × exp(priorStrength ×
        // measure). A vector outside them is never lifted, so the prior orders verses that match a
        // question about equally well and brings no famous verse into a question it does not answer.
        // Empty: no prior.
        QList<float> priors;
        std::int64_t priorPool = 0;
        float priorStrength = 0;
        bool operator==(const Corpus&) const = default;
    };

    // Reads the meta values and every well-formed vectors row, then closes the database. Throws
    // SemanticError 1 "cannot open <path>" when the database does not open; a missing table, a
    // malformed value or a row whose lengths disagree is passed over silently.
    explicit VectorIndex(const QString& path);

    const QString& model() const { return model_; }
    const QString& queryPrefix() const { return queryPrefix_; }
    std::int64_t dims() const { return dims_; }
    const QString& packageName() const { return packageName_; }
    const QString& vocabText() const { return vocabText_; }

    // At most k hits of the corpus, best first; among equal scores the vector stored first wins. An
    // unknown corpus, a query of another width, k < 1 or an empty corpus give nothing; a vector whose
    // score is not a finite number never enters. When the corpus has links, each of the query's
    // `seeds` best vectors with a positive score first adds strength × its score × the link's weight
    // to the score of every vector it links to, and the hits are ranked by those sums. When the corpus
    // has priors, the best `priorPool` of those (at least k) are then ranked by their prior's factor.
    QList<SemanticHit> search(const QList<float>& query, const QString& corpus, std::int64_t k) const;
    // At most k vectors of the corpus that the given ones (ids, best first) link to, ranked by the sum
    // over the given of the link's weight ÷ the given one's place (1, 2, …); ties by storage order.
    // Ids the corpus lacks keep their place and link nowhere; a corpus without links gives nothing.
    QList<SemanticHit> linked(const QList<std::int64_t>& ids, const QString& corpus, std::int64_t k) const;
    // The prior measure (0 to 1) of each id, in order; 0 for an id the corpus lacks or without priors.
    QList<float> priors(const QList<std::int64_t>& ids, const QString& corpus) const;
    QStringList corpusNames() const;
    std::optional<Corpus> corpusNamed(const QString& name) const;

private:
    void readLinks(const corpus::SQLiteDB& db);
    void readPriors(const corpus::SQLiteDB& db);
    // Adds to each score what the seeds hand on along their links.
    static void spread(const Corpus& c, QList<float>& scores);

    QString model_ = "?";
    QString queryPrefix_;
    std::int64_t dims_ = 0;
    QString packageName_ = "model.mlpackage";
    QString vocabText_;
    QHash<QString, Corpus> corpora_;
};

}  // namespace semantic
