#pragma once
#include "semantic/QueryEmbedder.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace semanticfixture {

// tests/fixtures/semantic: the tiny encoder package, its vocabulary and the reference results written
// by scripts/make_semantic_fixture.py.
QString dir();
QByteArray read(const QString& relative);
QJsonObject reference();
QString vocabText();
// Copies the fixture package into `folder` (created), optionally with F16 weights and a changed config
// key; returns the package folder.
QString copyPackage(const QString& folder, bool halfWeights = false, const QString& configKey = {},
                    const QJsonValue& configValue = {});
// The same with several config changes; a null value removes its key.
QString copyPackage(const QString& folder, bool halfWeights, const QJsonObject& configChanges);
// Compiles the fixture package (as copyPackage) into `folder`/compiled and returns that folder.
QString compiledModel(const QString& folder, bool halfWeights = false, const QString& configKey = {},
                      const QJsonValue& configValue = {});

// One vectors row, with its blobs exactly as given (so tests can make them inconsistent).
struct VectorRow {
    QString corpus;
    std::int64_t count = 0;
    std::int64_t dims = 0;
    QByteArray ids, scales, data;
    bool nullData = false;
};
VectorRow vectorRow(const QString& corpus, const QList<std::int32_t>& ids, const QList<float>& scales,
                    const QList<std::int8_t>& data, std::int64_t dims);

// One links row, its blobs exactly as given.
struct LinksRow {
    QString corpus;
    std::int64_t seeds = 0;
    double strength = 0;
    QByteArray offsets, targets, weights;
};
LinksRow linksRow(const QString& corpus, std::int64_t seeds, double strength,
                  const QList<std::int32_t>& offsets, const QList<std::int32_t>& targets,
                  const QList<float>& weights);

// One priors row, its measures blob exactly as given.
struct PriorsRow {
    QString corpus;
    std::int64_t pool = 0;
    double strength = 0;
    QByteArray measures;
};
PriorsRow priorsRow(const QString& corpus, std::int64_t pool, double strength, const QList<float>& measures);

// A research index database written from parts; an absent list leaves its table out.
struct IndexParts {
    std::optional<QList<std::pair<QString, QString>>> meta;
    std::optional<QList<VectorRow>> vectors;
    std::optional<QList<std::pair<QString, QByteArray>>> modelFiles;
    std::optional<QList<LinksRow>> links = std::nullopt;
    std::optional<QList<PriorsRow>> priors = std::nullopt;
};
void writeIndex(const QString& path, const IndexParts& parts);
// The model files of the fixture package, as the index carries them.
QList<std::pair<QString, QByteArray>> fixtureModelFiles();
// A complete research index: the fixture model, its vocabulary, the query prefix, and a corpus "verses"
// holding the quantised embeddings of `texts` (embedded as given, without the prefix) under `ids`.
void writeFixtureIndex(const QString& path, const QList<std::pair<std::int32_t, QString>>& verses,
                       const QString& queryPrefix = "query: ");

}  // namespace semanticfixture
