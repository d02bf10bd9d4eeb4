/*
 * Loads a semantic search engine for one index file and answers queries and priors through it.
 * Loading runs without the mutex, then stores either the engine or a failure text under it;
 * searches copy the shared engine pointer under the same mutex and fall back to neutral results
 * when there is none. The default loader opens the vector index, has its model compiled into the
 * cache folder, and joins both with a tokenizer. A stamp written as the last step of that build
 * lets later calls reuse the compiled folder.
 */
#include "semantic/SemanticSearch.h"

#include "corpus/SQLiteDB.h"
#include "platform/SaveFile.h"
#include "semantic/Logging.h"
#include "semantic/ModelCompiler.h"
#include "semantic/ResearchEngine.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <charconv>

namespace semantic {
namespace {

constexpr const char* stampFileName = "built-from.txt";
constexpr qsizetype tokenizerMaxLength = 512;

// The package name comes from a downloaded file and names folders that are written and removed:
// only one plain path component is accepted.
bool isPlainName(const QString& name) {
    // An empty name or "." would make the package folder the cache folder itself, and ".." its
    // parent, which the later recursive removal would then delete.
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains(QChar(0));
}

// Swaps the last extension: "m.mlpackage" gives "m.mlmodelc", "a.b.c" gives "a.b.mlmodelc". A dot
// at position 0 is no extension, so ".m" gives ".m.mlmodelc" rather than a bare suffix.
QString compiledName(const QString& packageName) {
    const qsizetype dot = packageName.lastIndexOf('.');
    return (dot > 0 ? packageName.left(dot) : packageName) + ".mlmodelc";
}

// A model file's path must stay inside the package folder.
bool isSafeModelPath(const QString& path) {
    // The test for ".." is on the whole text, so a name such as "a..b" is refused too.
    return !path.isEmpty() && !path.contains("..") && !path.startsWith('/') && !path.contains(QChar(0));
}

}  // namespace

SemanticSearch::SemanticSearch(QString indexPath, QString cacheDirectory, Loader loader)
    : indexPath_(std::move(indexPath)),
      cacheDirectory_(std::move(cacheDirectory)),
      loader_(loader ? std::move(loader) : Loader(&SemanticSearch::loadEngine)) {}

// Exceptions from the loader end here as failure text; callers learn the outcome from isReady and
// failureMessage.
void SemanticSearch::load() {
    {
        std::lock_guard guard(lock_);
        if (engine_) return;
    }
    std::shared_ptr<const SemanticEngine> engine;
    std::optional<QString> failure;
    try {
        engine = loader_(indexPath_, cacheDirectory_);
        // A loader may return null without throwing; that counts as a failure, so the caller still
        // gets a message.
        if (!engine) failure = QStringLiteral("the research index gave no engine");
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error while loading the research index");
    }
    std::lock_guard guard(lock_);
    if (engine) {
        engine_ = std::move(engine);
        // A retry can succeed after an earlier failure, whose text must not outlive it.
        failure_.reset();
    } else {
        failure_ = std::move(failure);
    }
}

bool SemanticSearch::isReady() const {
    std::lock_guard guard(lock_);
    return engine_ != nullptr;
}

std::optional<QString> SemanticSearch::failureMessage() const {
    std::lock_guard guard(lock_);
    return failure_;
}

QList<SemanticHit> SemanticSearch::search(const QString& query, const QString& corpus, std::int64_t k) const {
    if (k < 1) return {};
    std::shared_ptr<const SemanticEngine> engine;
    {
        std::lock_guard guard(lock_);
        // The copy shares ownership, so the engine stays alive for the whole search after the lock
        // is released.
        engine = engine_;
    }
    if (!engine) return {};
    try {
        QList<SemanticHit> hits = engine->search(query, corpus, k);
        // The loader can supply any engine, so the limit of k is enforced here as well.
        if (hits.size() > k) hits.resize(k);
        return hits;
    } catch (const std::exception& e) {
        qCWarning(semanticLog) << "semantic search failed:" << e.what();
        return {};  // a failed embedding gives no hits; the other research sections are unaffected
    }
}

QList<float> SemanticSearch::priors(const QList<std::int64_t>& ids, const QString& corpus) const {
    std::shared_ptr<const SemanticEngine> engine;
    {
        std::lock_guard guard(lock_);
        engine = engine_;
    }
    // One zero per id, so the result can be read in parallel with `ids` even without an engine.
    if (!engine) return QList<float>(ids.size(), 0.0f);
    return engine->priors(ids, corpus);
}

std::shared_ptr<const SemanticEngine> SemanticSearch::loadEngine(const QString& indexPath,
                                                                 const QString& cacheDirectory) {
    // The index comes first because it supplies both the package name and the vocabulary needed
    // below.
    auto index = std::make_shared<const VectorIndex>(indexPath);
    const QString compiled = prepareModel(indexPath, index->packageName(), cacheDirectory);
    auto embedder = std::make_shared<const QueryEmbedder>(
        compiled, WordPieceTokenizer(index->vocabText(), tokenizerMaxLength));
    return std::make_shared<const ResearchEngine>(std::move(index), std::move(embedder));
}

QString SemanticSearch::stamp(const QString& indexPath) {
    double seconds = 0;
    struct stat info;
    if (::stat(QFile::encodeName(indexPath).constData(), &info) == 0)
        seconds = double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9;
    char text[64];
    // Without a precision, to_chars gives the shortest digits that read back as the same double,
    // whatever the locale. 1700000000.25 stays as it is; a whole 1700000000 has no point and gets
    // ".0" below.
    const auto result = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed);
    QString time = QString::fromLatin1(text, result.ptr - text);
    if (!time.contains('.')) time += ".0";
    return indexPath + "|" + time;
}

QString SemanticSearch::prepareModel(const QString& indexPath, const QString& packageName,
                                     const QString& cacheDirectory) {
    if (!isPlainName(packageName)) throw SemanticError::noModel();
    // Taken before the model files are read: if the index changes during the build, the stored
    // stamp keeps the older time and the next call rebuilds.
    const QString stampText = stamp(indexPath);
    const QString stampFile = cacheDirectory + "/" + stampFileName;
    const QString packageFolder = cacheDirectory + "/" + packageName;
    const QString compiledFolder = cacheDirectory + "/" + compiledName(packageName);

    if (QFileInfo::exists(compiledFolder)) {
        QFile file(stampFile);
        if (file.open(QIODevice::ReadOnly) && file.size() < 64 * 1024) {
            QStringDecoder utf8(QStringDecoder::Utf8);
            const QString written = utf8.decode(file.readAll());
            // Decoding happens on the assignment to QString, so hasError has a meaning only after
            // it. An unreadable, oversized or differing stamp falls through to a rebuild.
            if (!utf8.hasError() && written == stampText) return compiledFolder;
        }
    }

    // The old stamp goes with the rest, so a build that stops halfway cannot be taken for a
    // finished one.
    QDir(cacheDirectory).removeRecursively();
    if (!QDir().mkpath(cacheDirectory)) throw ModelError("cannot create the folder " + cacheDirectory);

    {
        std::shared_ptr<corpus::SQLiteDB> db;
        try {
            db = corpus::SQLiteDB::open(indexPath, corpus::SQLiteDB::OpenReadOnly);
        } catch (const corpus::SQLiteError&) {
            throw SemanticError::cannotOpenIndex();
        }
        int written = 0;
        // A failing query, for instance when the table is absent, means the index has no model
        // (code 5), unlike a failure to open it (code 4). A ModelError from the callback is not
        // caught here.
        try {
            db->query<int>("SELECT path, data FROM model_files", {},
                           [&](const corpus::SQLiteDB::Statement& s) {
                               if (s.isNull(0) || s.isNull(1)) return 0;
                               // The whole text, not the C string up to a NUL: a path holding one is skipped.
                               const QString path = s.wholeText(0);
                               if (!isSafeModelPath(path)) return 0;
                               const QString target = packageFolder + "/" + path;
                               // Paths may have subfolders: "Data/w.bin" in package "m.mlpackage"
                               // needs "m.mlpackage/Data" below the cache folder first.
                               if (!QDir().mkpath(QFileInfo(target).path()))
                                   throw ModelError("cannot create the folder for " + path);
                               const QByteArray data = s.blob(1);
                               QFile file(target);
                               if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                                   file.write(data) != data.size())
                                   throw ModelError("cannot write the model file " + path);
                               ++written;
                               return 0;
                           });
        } catch (const corpus::SQLiteError&) {
            throw SemanticError::noModel();
        }
        // Reached with 0 when the table is empty or every row was skipped for a null or a refused
        // path.
        if (written == 0) throw SemanticError::noModel();
    }

    // Built inside the cache folder so that the final rename need not cross file systems. If
    // compiling throws, the destructor deletes the partial result.
    QTemporaryDir building(cacheDirectory + "/compiling-XXXXXX");
    if (!building.isValid()) throw ModelError("cannot create a folder in " + cacheDirectory);
    ModelCompiler::compile(packageFolder, building.path());
    QDir(compiledFolder).removeRecursively();
    QFile::remove(compiledFolder);
    if (!QDir().rename(building.path(), compiledFolder))
        throw ModelError("cannot move the compiled model into " + cacheDirectory);
    // Only after the rename has succeeded; the compiled folder now belongs to the cache, not to
    // this object.
    building.setAutoRemove(false);
    QDir(packageFolder).removeRecursively();
    // Must stay last: a stamp next to an incomplete folder would make the next call accept it.
    platform::SaveFile::write(stampFile, stampText.toUtf8());
    return compiledFolder;
}

}  // namespace semantic
