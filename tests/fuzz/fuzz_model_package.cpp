// Any weights file (and, after a NUL, any config): the package is refused with an error or compiles
// and runs; never a crash and never an allocation sized by the file's claims alone.
#include "semantic/EncoderModel.h"
#include "semantic/ModelCompiler.h"
#include "semantic/SemanticError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

static void write(const QString& path, const QByteArray& data) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(data);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QByteArray fixtureConfig = [] {
        QFile f(QString(SEMANTIC_FIXTURE) + "/model.mlpackage/config.json");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    static QTemporaryDir dir;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    const QString package = dir.path() + "/model.mlpackage";
    const QString compiled = dir.path() + "/model.mlmodelc";
    QDir(package).removeRecursively();
    QDir(compiled).removeRecursively();
    QDir().mkpath(package);
    write(package + "/weights.safetensors", split < 0 ? input : input.mid(split + 1));
    write(package + "/config.json", split < 0 ? fixtureConfig : input.left(split));
    try {
        semantic::ModelCompiler::compile(package, compiled);
        const semantic::EncoderModel model(compiled);
        const std::vector<std::int32_t> ids{0, 1};
        model.predict(ids, std::vector<float>(2, 0.0f));
    } catch (const semantic::ModelError&) {
    }
    return 0;
}
