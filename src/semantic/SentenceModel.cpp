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
    if (type.isUndefined()) return QStringLiteral("bert");
    return type.toString();
}

std::shared_ptr<const SentenceModel> SentenceModel::load(const QString& compiledFolder) {
    QFile configFile(compiledFolder + "/" + ModelCompiler::configFile);
    if (!configFile.open(QIODevice::ReadOnly) || configFile.size() > 1024 * 1024)
        throw ModelError("the compiled model in " + compiledFolder + " has no readable config");
    const QString type = kind(configFile.readAll());
    if (type == StaticModelConfig::typeName)
        return std::make_shared<const StaticEmbeddingModel>(compiledFolder);
    if (type == QLatin1String("bert")) return std::make_shared<const EncoderModel>(compiledFolder);
    throw ModelError("the compiled model in " + compiledFolder + " is of an unknown kind \"" + type + "\"");
}

}  // namespace semantic
