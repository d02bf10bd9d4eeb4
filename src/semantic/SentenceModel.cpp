/*
 * Chooses and builds the right sentence model for a compiled folder, and gives the models shared
 * helpers for reading that folder. The config's declared kind selects the class, whose constructor
 * receives the folder path. The weights are mapped rather than read, after their size is checked
 * against the count the config implies.
 */
#include "semantic/SentenceModel.h"

#include "semantic/EncoderModel.h"
#include "semantic/ModelCompiler.h"
#include "semantic/SemanticError.h"
#include "semantic/StaticEmbeddingModel.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace semantic {

QString SentenceModel::kind(const QByteArray& configJson) {
    const QJsonObject o = QJsonDocument::fromJson(configJson).object();
    const QJsonValue type = o.value("model_type");
    // Only a missing key means "bert", which includes text that is not a JSON object. A value that
    // is not a string becomes an empty kind, which load rejects.
    if (type.isUndefined()) return QStringLiteral("bert");
    return type.toString();
}

QByteArray SentenceModel::readCompiledConfig(const QString& compiledFolder) {
    QFile configFile(compiledFolder + "/" + ModelCompiler::configFile);
    if (!configFile.open(QIODevice::ReadOnly) || configFile.size() > 1024 * 1024)
        throw ModelError("the compiled model in " + compiledFolder + " has no readable config");
    return configFile.readAll();
}

// The pointer is valid only while the mapping lasts, so the caller must keep `file` alive as long
// as it uses the weights.
const float* SentenceModel::mapCompiledWeights(QFile& file, std::int64_t floats,
                                               const QString& compiledFolder) {
    if (!file.open(QIODevice::ReadOnly))
        throw ModelError("the compiled model in " + compiledFolder + " has no weights");
    const std::int64_t expected = floats * std::int64_t(sizeof(float));
    if (file.size() != expected)
        throw ModelError("the compiled model's weights in " + compiledFolder + " do not match its config");
    // For zero floats nothing is mapped, and the null pointer leads to the error below.
    const uchar* mapped = expected > 0 ? file.map(0, expected) : nullptr;
    if (!mapped) throw ModelError("cannot map the compiled model's weights in " + compiledFolder);
    return reinterpret_cast<const float*>(mapped);
}

std::shared_ptr<const SentenceModel> SentenceModel::load(const QString& compiledFolder) {
    const QString type = kind(readCompiledConfig(compiledFolder));
    if (type == StaticModelConfig::typeName)
        return std::make_shared<const StaticEmbeddingModel>(compiledFolder);
    if (type == QLatin1String("bert")) return std::make_shared<const EncoderModel>(compiledFolder);
    throw ModelError("the compiled model in " + compiledFolder + " is of an unknown kind \"" + type + "\"");
}

}  // namespace semantic
