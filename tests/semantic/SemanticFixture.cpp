/*
 * Gives the semantic tests their model packages, compiled models and research index databases.
 * Packages are copied from the fixture folder, with config changes applied on the way, and can
 * then be compiled in the same folder. An index is written by turning its parts into one SQL
 * script and running it on a new file; writeFixtureIndex joins both paths by embedding verses with
 * the compiled fixture and storing them as quantised rows. File helpers throw on failure, so a
 * test does not go on with empty data.
 */
#include "SemanticFixture.h"

#include "semantic/ModelCompiler.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace semanticfixture {
namespace {

// An SQL blob literal: the bytes 01 AB become X'01ab'. Empty input gives X'', an empty blob and
// not NULL.
QString hex(const QByteArray& bytes) { return "X'" + QString::fromLatin1(bytes.toHex()) + "'"; }
// Quotes inside the text are doubled, so Lord's becomes 'Lord''s'. A null string would come out as
// '', so callers that need NULL test for it first.
QString quoted(const QString& text) {
    if (text.contains(QChar(0))) return "CAST(" + hex(text.toUtf8()) + " AS TEXT)";  // SQL text ends at a NUL
    return "'" + QString(text).replace("'", "''") + "'";
}

// Copies the values as they lie in memory, in the machine's own byte order; on a little-endian
// machine the 32-bit integer 1 becomes 01 00 00 00.
template <typename T>
QByteArray bytesOf(const QList<T>& values) {
    return QByteArray(reinterpret_cast<const char*>(values.constData()),
                      values.size() * qsizetype(sizeof(T)));
}

// The folder must exist already, as opening a file does not create it. A short write counts as a
// failure too.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

}  // namespace

QString dir() { return testsupport::fixturesDir() + "/semantic"; }

QByteArray read(const QString& relative) {
    QFile f(dir() + "/" + relative);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("missing fixture " + relative.toStdString());
    return f.readAll();
}

// Reads and parses the file anew on each call; text that is not a JSON object gives an empty
// object.
QJsonObject reference() { return QJsonDocument::fromJson(read("reference.json")).object(); }

QString vocabText() { return QString::fromUtf8(read("vocab.txt")); }

QString copyPackage(const QString& folder, bool halfWeights, const QString& configKey,
                    const QJsonValue& configValue) {
    // An empty key means no change. With a key, a null value is passed on and removes that key.
    return copyPackage(folder, halfWeights,
                       configKey.isEmpty() ? QJsonObject{} : QJsonObject{{configKey, configValue}});
}

QString copyPackage(const QString& folder, bool halfWeights, const QJsonObject& configChanges) {
    const QString package = folder + "/model.mlpackage";
    QDir().mkpath(package);
    QJsonObject config = QJsonDocument::fromJson(read("model.mlpackage/config.json")).object();
    // Changes apply to top-level keys and replace the whole value: a new "outputs" object is not
    // merged with the old one.
    for (auto it = configChanges.begin(); it != configChanges.end(); ++it) {
        if (it.value().isNull() || it.value().isUndefined())
            config.remove(it.key());
        else
            config.insert(it.key(), it.value());
    }
    writeFile(package + "/config.json", QJsonDocument(config).toJson());
    // Both weight types are stored under the same name, so the compiler finds the same layout
    // either way.
    writeFile(package + "/weights.safetensors",
              read(halfWeights ? "weights-f16.safetensors" : "model.mlpackage/weights.safetensors"));
    return package;
}

QString compiledModel(const QString& folder, bool halfWeights, const QString& configKey,
                      const QJsonValue& configValue) {
    const QString package = copyPackage(folder, halfWeights, configKey, configValue);
    // The package must be complete on disk before this call. A ModelError from the compiler passes
    // through to the test.
    semantic::ModelCompiler::compile(package, folder + "/compiled");
    return folder + "/compiled";
}

// The count comes from ids alone, and nothing checks the other lists against it. A consistent row
// of 2 ids with 16 dims has 8 bytes of ids, 8 of scales and 32 of data.
VectorRow vectorRow(const QString& corpus, const QList<std::int32_t>& ids, const QList<float>& scales,
                    const QList<std::int8_t>& data, std::int64_t dims) {
    return {corpus, ids.size(), dims, bytesOf(ids), bytesOf(scales), bytesOf(data)};
}

void writeIndex(const QString& path, const IndexParts& parts) {
    // Tables left from an earlier index would make the CREATE TABLE statements fail.
    QFile::remove(path);
    QString sql;
    if (parts.meta) {
        sql += "CREATE TABLE meta (key TEXT, value TEXT);\n";
        // A null key or value is stored as NULL, while an empty one is stored as empty text, so
        // tests can produce either.
        for (const auto& [key, value] : *parts.meta)
            sql += "INSERT INTO meta VALUES (" + (key.isNull() ? "NULL" : quoted(key)) + ", " +
                   (value.isNull() ? "NULL" : quoted(value)) + ");\n";
    }
    if (parts.vectors) {
        sql +=
            "CREATE TABLE vectors (corpus TEXT, count INTEGER, dims INTEGER, ids BLOB, scales BLOB, data "
            "BLOB);\n";
        // nullData stores NULL whatever data holds; without it, empty data is stored as an empty
        // blob.
        for (const VectorRow& r : *parts.vectors)
            sql += QString("INSERT INTO vectors VALUES (%1, %2, %3, %4, %5, %6);\n")
                       .arg(quoted(r.corpus))
                       .arg(r.count)
                       .arg(r.dims)
                       .arg(hex(r.ids), hex(r.scales), r.nullData ? "NULL" : hex(r.data));
    }
    if (parts.modelFiles) {
        sql += "CREATE TABLE model_files (path TEXT, data BLOB);\n";
        for (const auto& [file, data] : *parts.modelFiles)
            sql += "INSERT INTO model_files VALUES (" + (file.isNull() ? "NULL" : quoted(file)) + ", " +
                   hex(data) + ");\n";
    }
    if (parts.links) {
        sql +=
            "CREATE TABLE links (corpus TEXT, seeds INTEGER, strength REAL, offsets BLOB, targets BLOB, "
            "weights BLOB);\n";
        // 17 significant digits are enough to read the same double back: 0.1 is written as
        // 0.10000000000000001. The priors below do the same.
        for (const LinksRow& r : *parts.links)
            sql += QString("INSERT INTO links VALUES (%1, %2, %3, %4, %5, %6);\n")
                       .arg(quoted(r.corpus))
                       .arg(r.seeds)
                       .arg(r.strength, 0, 'g', 17)
                       .arg(hex(r.offsets), hex(r.targets), hex(r.weights));
    }
    if (parts.priors) {
        sql += "CREATE TABLE priors (corpus TEXT, pool INTEGER, strength REAL, measures BLOB);\n";
        for (const PriorsRow& r : *parts.priors)
            sql += QString("INSERT INTO priors VALUES (%1, %2, %3, %4);\n")
                       .arg(quoted(r.corpus))
                       .arg(r.pool)
                       .arg(r.strength, 0, 'g', 17)
                       .arg(hex(r.measures));
    }
    // With no parts given, this still makes a valid database, one that has none of the index
    // tables.
    if (sql.isEmpty()) sql = "CREATE TABLE unrelated (x);";
    testsupport::runSQL(path, sql);
}

LinksRow linksRow(const QString& corpus, std::int64_t seeds, double strength,
                  const QList<std::int32_t>& offsets, const QList<std::int32_t>& targets,
                  const QList<float>& weights) {
    return {corpus, seeds, strength, bytesOf(offsets), bytesOf(targets), bytesOf(weights)};
}

PriorsRow priorsRow(const QString& corpus, std::int64_t pool, double strength, const QList<float>& measures) {
    return {corpus, pool, strength, bytesOf(measures)};
}

// The names are relative to the package folder, and the weights are the F32 ones.
QList<std::pair<QString, QByteArray>> fixtureModelFiles() {
    return {{"config.json", read("model.mlpackage/config.json")},
            {"weights.safetensors", read("model.mlpackage/weights.safetensors")}};
}

void writeFixtureIndex(const QString& path, const QList<std::pair<std::int32_t, QString>>& verses,
                       const QString& queryPrefix) {
    // Holds the compiled model while the verses are embedded; it is deleted when the function
    // returns.
    QTemporaryDir scratch;
    const semantic::QueryEmbedder embedder(compiledModel(scratch.path()),
                                           semantic::WordPieceTokenizer(vocabText(), 512));
    QList<std::int32_t> ids;
    QList<float> scales;
    QList<std::int8_t> data;
    for (const auto& [id, text] : verses) {
        const QList<float> v = embedder.embed(text);
        float largest = 0;
        for (float x : v) largest = std::max(largest, std::fabs(x));
        // The largest magnitude maps to 127, so rounded values stay within -127 to 127 and fit a
        // signed byte. If it is 0.5, the scale is about 0.003937 and -0.1 becomes -25.4, stored as
        // -25; multiplying by the scale gives back about -0.098. A zero vector takes the scale 1
        // to avoid dividing by zero.
        const float scale = largest > 0 ? largest / 127 : 1;
        // The vectors follow one another in the order of ids, so the values of verse n start at n
        // × 16.
        for (float x : v) data.append(std::int8_t(std::lround(x / scale)));
        ids.append(id);
        scales.append(scale);
    }
    // The width 16 appears in the meta table and in the row, and both must match the fixture
    // model's hidden size. Links and priors are not given, so their tables are absent.
    writeIndex(path, {.meta = QList<std::pair<QString, QString>>{{"model", "fixture-encoder"},
                                                                 {"query_prefix", queryPrefix},
                                                                 {"dims", "16"},
                                                                 {"package_name", "model.mlpackage"},
                                                                 {"vocab", vocabText()}},
                      .vectors = QList<VectorRow>{vectorRow("verses", ids, scales, data, 16)},
                      .modelFiles = fixtureModelFiles()});
}

}  // namespace semanticfixture
