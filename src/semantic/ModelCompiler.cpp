/*
 * Converts a model package into a folder with a checked config and one flat weights file. The
 * config's kind picks the parser, which supplies both the tensor list and the config text to
 * write. One loop pairs each listed tensor with its entry in the package, and a second writes them
 * in the same order, matching the two lists by index. The config is written last, once the weights
 * have been flushed.
 */
#include "semantic/ModelCompiler.h"

#include "semantic/EncoderConfig.h"
#include "semantic/SafeTensors.h"
#include "semantic/SemanticError.h"
#include "semantic/SentenceModel.h"
#include "semantic/StaticModelConfig.h"

#include <QDir>
#include <QFile>
#include <vector>

namespace semantic {
namespace {

QString shapeText(const QList<std::int64_t>& shape) {
    QStringList parts;
    for (std::int64_t d : shape) parts.append(QString::number(d));
    return "[" + parts.join(", ") + "]";
}

}  // namespace

void ModelCompiler::compile(const QString& packageFolder, const QString& outputFolder) {
    QFile configFile(packageFolder + "/" + ModelCompiler::configFile);
    if (!configFile.open(QIODevice::ReadOnly)) throw ModelError("the model package has no config.json");
    // The size is tested before readAll() so that an oversized file is never loaded into memory.
    if (configFile.size() > 1024 * 1024) throw ModelError("the model package's config.json is too large");
    const QByteArray configJson = configFile.readAll();
    const QString kind = SentenceModel::kind(configJson);
    QList<EncoderConfig::Tensor> tensors;
    QByteArray compiledJson;
    if (kind == QLatin1String(StaticModelConfig::typeName)) {
        const StaticModelConfig config = StaticModelConfig::fromJson(configJson);
        tensors = config.tensors();
        compiledJson = config.toJson();
    } else if (kind == QLatin1String("bert")) {
        const EncoderConfig config = EncoderConfig::fromJson(configJson);
        tensors = config.tensors();
        compiledJson = config.toJson();
    } else {
        throw ModelError("the model package is of an unknown kind \"" + kind + "\"");
    }
    const SafeTensors weights(packageFolder + "/" + packageWeightsFile);

    // Check every tensor before writing anything.
    QList<const SafeTensors::Entry*> entries;
    for (const EncoderConfig::Tensor& t : tensors) {
        auto it = weights.entries().constFind(t.name);
        // The plain name wins when a package holds both spellings.
        if (it == weights.entries().constEnd()) it = weights.entries().constFind("bert." + t.name);
        if (it == weights.entries().constEnd())
            throw ModelError("the model weights lack the tensor " + t.name);
        // Compared in the checkpoint's own layout, before any transposing, so the first two
        // dimensions can be relied on below.
        if (it->shape != t.shape)
            throw ModelError("the tensor " + t.name + " has the shape " + shapeText(it->shape) +
                             " where the config asks for " + shapeText(t.shape));
        // The pointer refers into `weights`, which must outlive the writing loop.
        entries.append(&it.value());
    }

    if (!QDir().mkpath(outputFolder)) throw ModelError("cannot create the folder " + outputFolder);
    QFile out(outputFolder + "/" + compiledWeightsFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ModelError("cannot write the compiled model in " + outputFolder);
    std::vector<float> values, transposed;
    for (qsizetype i = 0; i < tensors.size(); ++i) {
        // appendFloats() adds to the end, so the reused buffer has to be emptied for each tensor.
        values.clear();
        weights.appendFloats(*entries[i], values);
        const std::vector<float>* write = &values;
        if (tensors[i].transposed) {
            // Element (r, c) moves from r · cols + c to c · rows + r. For a [2, 3] tensor, a b c d
            // e f becomes a d b e c f: element (1, 0) goes from index 3 to index 1.
            const auto rows = size_t(tensors[i].shape[0]), cols = size_t(tensors[i].shape[1]);
            transposed.resize(values.size());
            for (size_t r = 0; r < rows; ++r)
                for (size_t c = 0; c < cols; ++c) transposed[c * rows + r] = values[r * cols + c];
            write = &transposed;
        }
        const auto bytes = qint64(write->size() * sizeof(float));
        // Only the raw floats are written, with no names or sizes between them, so a reader must
        // derive the same tensor order from the config.
        if (out.write(reinterpret_cast<const char*>(write->data()), bytes) != bytes)
            throw ModelError("cannot write the compiled model in " + outputFolder);
    }
    // QFile buffers its writes, so a full disk may show only at the flush.
    if (!out.flush()) throw ModelError("cannot write the compiled model in " + outputFolder);
    out.close();

    QFile compiledConfig(outputFolder + "/" + ModelCompiler::configFile);
    if (!compiledConfig.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        compiledConfig.write(compiledJson) != compiledJson.size() || !compiledConfig.flush())
        throw ModelError("cannot write the compiled model in " + outputFolder);
}

}  // namespace semantic
