/*
 * Exercises semantic search from two sides: with a stub engine passed in through a loader
 * function, and with a real index, model and tokenizer in a temporary folder. The stub tests
 * follow the state that load() leaves behind, which decides whether search() can answer and what
 * failureMessage() holds. The folder tests call prepareModel, which turns the model files stored
 * in the index into a compiled folder in the cache, beside a stamp that decides whether the next
 * call may reuse it. A failure surfaces as a SemanticError code when prepareModel is called
 * directly, and as a message once it has passed through load().
 */
#include "SemanticFixture.h"
#include "semantic/QueryEmbedder.h"
#include "semantic/SemanticSearch.h"
#include "semantic/VectorIndex.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <functional>

using semantic::SemanticEngine;
using semantic::SemanticHit;
using semantic::SemanticSearch;

namespace {
// An engine answering every question with the same hits; throws when asked to.
struct FixedEngine : SemanticEngine {
    QList<SemanticHit> hits;
    // Read on each call, so a test can switch it on after loading: the engine held by
    // SemanticSearch is the same shared object the test holds.
    bool fail = false;
    // The limit is ignored too, so a result of at most k hits proves that SemanticSearch makes the
    // cut itself.
    QList<SemanticHit> search(const QString&, const QString&, std::int64_t) const override {
        if (fail) throw std::runtime_error("embedding failed");
        return hits;
    }
};
}  // namespace

TEST(SemanticSearch, LoadsOnceThenAnswersAtMostK) {
    auto engine = std::make_shared<FixedEngine>();
    engine->hits = {{43003016, 0.9f}, {1001001, 0.5f}, {19023001, 0.1f}};
    std::atomic<int> loads = 0;
    QString seenIndex, seenCache;
    SemanticSearch search("/m/research.sqlite", "/m/research-model",
                          [&](const QString& index, const QString& cache) {
                              ++loads;
                              seenIndex = index;
                              seenCache = cache;
                              return engine;
                          });
    search.load();
    search.load();
    // Two load() calls reach the loader once: with an engine already held, load() does not ask for
    // another.
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(seenIndex, "/m/research.sqlite");
    EXPECT_EQ(seenCache, "/m/research-model");
    EXPECT_TRUE(search.isReady());
    EXPECT_EQ(search.search("love", "verses", 30), engine->hits);
    EXPECT_EQ(search.search("love", "verses", 2), engine->hits.mid(0, 2));
    EXPECT_TRUE(search.search("love", "verses", 0).isEmpty());
    // The engine now throws a plain std::runtime_error, not a SemanticError. It must end as an
    // empty list and not reach the caller of search().
    engine->fail = true;
    EXPECT_TRUE(search.search("love", "verses", 30).isEmpty());
}

TEST(SemanticSearch, AFailedLoadIsRecordedAndALaterLoadStartsAgain) {
    int attempt = 0;
    SemanticSearch search("i", "c",
                          [&](const QString& index, const QString&) -> std::shared_ptr<const SemanticEngine> {
                              // Only the first call throws. load() has to catch the error, keep
                              // its text for failureMessage() and stay willing to call the loader
                              // again.
                              if (++attempt == 1) throw semantic::SemanticError::cannotOpen(index);
                              return std::make_shared<FixedEngine>();
                          });
    search.load();
    EXPECT_FALSE(search.isReady());
    EXPECT_EQ(search.failureMessage(), "cannot open i");
    search.load();
    EXPECT_TRUE(search.isReady());
    // Success also clears the earlier message; otherwise a caller would read an old error beside a
    // ready engine.
    EXPECT_FALSE(search.failureMessage().has_value());
}

namespace {

using semanticfixture::IndexParts;
using Files = QList<std::pair<QString, QByteArray>>;

// A research index in a temporary modules folder, and its cache folder beside it.
struct PrepareModelTest : ::testing::Test {
    // gtest builds a new fixture object for each test, so each starts with an empty folder, which
    // is deleted with its contents when the fixture goes.
    QTemporaryDir dir;
    QString modules() const { return dir.path() + "/Modules"; }
    QString index() const { return modules() + "/research.sqlite"; }
    QString cache() const { return modules() + "/research-model"; }
    // The folder name is the package name with its ending changed, so this path fits only the
    // default argument of prepare().
    QString compiled() const { return cache() + "/model.mlmodelc"; }
    // Holds the text of SemanticSearch::stamp() for the index the compiled model came from. A
    // difference from the current stamp forces a rebuild.
    QString stampFile() const { return cache() + "/built-from.txt"; }
    void SetUp() override {
        QDir().mkpath(modules());
        semanticfixture::writeFixtureIndex(index(), {{43003016, "God so loved the world"}});
    }
    QString prepare(const QString& package = "model.mlpackage") const {
        return SemanticSearch::prepareModel(index(), package, cache());
    }
    // A file that cannot be opened reads as a null string, which Qt compares equal to an empty
    // one, so it fails against any stamp text.
    static QString readAll(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static void setModified(const QString& path, const QDateTime& when) {
        QFile f(path);
        // Setting the time needs an open file. ReadWrite keeps the content, where WriteOnly alone
        // would truncate the index.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    // A marker inside the compiled folder shows whether it was rebuilt.
    void mark() const {
        QFile marker(compiled() + "/marker");
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }
    bool marked() const { return QFile::exists(compiled() + "/marker"); }
    // Gives 0 when nothing was thrown. Exceptions of other types pass through and fail the test in
    // gtest.
    static int errorCode(const std::function<void()>& f) {
        try {
            f();
        } catch (const semantic::SemanticError& e) {
            return e.code();
        }
        return 0;
    }
};

}  // namespace

TEST_F(PrepareModelTest, TheFirstLoadExtractsCompilesAndStampsTheSecondReuses) {
    EXPECT_EQ(prepare(), compiled());
    EXPECT_TRUE(QFile::exists(compiled() + "/weights.bin"));
    EXPECT_TRUE(QFile::exists(compiled() + "/config.json"));
    EXPECT_FALSE(QFile::exists(cache() + "/model.mlpackage"));
    // The exact list shows that neither the extracted package nor any other visible entry stays in
    // the cache. QDir sorts by name unless told otherwise, so the order is fixed.
    EXPECT_EQ(QDir(cache()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              (QStringList{"built-from.txt", "model.mlmodelc"}));
    EXPECT_EQ(readAll(stampFile()), SemanticSearch::stamp(index()));

    mark();
    // Setting the stamp's time far back makes a rewrite visible: had the second prepare() written
    // the file again, its time would have jumped to the present.
    setModified(stampFile(), QDateTime::fromSecsSinceEpoch(1'000'000'000));
    EXPECT_EQ(prepare(), compiled());
    EXPECT_TRUE(marked());
    EXPECT_EQ(QFileInfo(stampFile()).lastModified(), QDateTime::fromSecsSinceEpoch(1'000'000'000));

    // A newer index rebuilds.
    setModified(index(), QDateTime::currentDateTime().addSecs(60));
    // Moving the index a minute ahead gives it a stamp that differs from the recorded one, even if
    // the whole test runs within one clock tick. The rebuild replaces the folder, and the marker
    // goes with it.
    EXPECT_EQ(prepare(), compiled());
    EXPECT_FALSE(marked());
    EXPECT_EQ(readAll(stampFile()), SemanticSearch::stamp(index()));

    // A matching stamp without the compiled folder rebuilds.
    QDir(compiled()).removeRecursively();
    EXPECT_EQ(prepare(), compiled());
    EXPECT_TRUE(QFile::exists(compiled() + "/weights.bin"));
}

TEST_F(PrepareModelTest, TheStampNamesThePathAndTheExactModificationTime) {
    // The stamp is the path, a bar and the seconds as a decimal number. Whole seconds keep one
    // zero after the point, and 250 milliseconds become .25 without trailing zeros.
    setModified(index(), QDateTime::fromSecsSinceEpoch(1'700'000'000));
    EXPECT_EQ(SemanticSearch::stamp(index()), index() + "|1700000000.0");
    setModified(index(), QDateTime::fromMSecsSinceEpoch(1'700'000'000'250));
    EXPECT_EQ(SemanticSearch::stamp(index()), index() + "|1700000000.25");
    // A missing file gets time 0.0, so asking for its stamp is not an error.
    EXPECT_EQ(SemanticSearch::stamp(dir.path() + "/none"), dir.path() + "/none|0.0");
}

TEST_F(PrepareModelTest, AnIndexWithoutAUsableModelFailsWithCode4Or5) {
    // Four kinds of path that must not be written: a step to the parent, an absolute path, a name
    // with a NUL inside, and a climb hidden behind a folder, since a/../../b ends one level above
    // its start. The NUL case passes its length, because a plain C string would end at "a".
    const Files escaping{{"../weights.safetensors", "x"},
                         {"/tmp/model", "y"},
                         {QString::fromUtf8("a\0b", 3), "z"},
                         {"a/../../b", "w"}};
    struct Case {
        const char* what;
        IndexParts parts;
    };
    // A member left out of IndexParts leaves the table out, while an empty list writes a table
    // without rows. Both must end in the same code as rows that are all unusable.
    const Case cases[] = {
        {"no model_files table", {}},
        {"only escaping paths", {.modelFiles = escaping}},
        {"no rows", {.modelFiles = Files{}}},
        {"NULL path", {.modelFiles = Files{{QString(), "x"}}}},
    };
    for (const Case& c : cases) {
        semanticfixture::writeIndex(index(), c.parts);
        EXPECT_EQ(errorCode([&] { prepare(); }), 5) << c.what;
        EXPECT_FALSE(QFile::exists(dir.path() + "/weights.safetensors")) << c.what;
        EXPECT_FALSE(QFile::exists("/tmp/model/" + QFileInfo(dir.path()).fileName())) << c.what;
        EXPECT_FALSE(QFile::exists(modules() + "/b")) << c.what;
    }
    // The index on disk is still the one from the last case. Through load() the error no longer
    // throws but becomes the failure message.
    SemanticSearch search(index(), cache());
    search.load();
    EXPECT_EQ(search.failureMessage(), "index carries no model");

    // The parent folder is missing as well, so SQLite can neither open nor create the file. That
    // is code 4, apart from code 5 for an index that opens but holds no usable model.
    const QString missing = dir.path() + "/nowhere/research.sqlite";
    EXPECT_EQ(errorCode([&] { SemanticSearch::prepareModel(missing, "model.mlpackage", cache()); }), 4);
    SemanticSearch unopenable(missing, cache());
    unopenable.load();
    EXPECT_EQ(unopenable.failureMessage(), "cannot open " + missing);
    EXPECT_TRUE(unopenable.search("faith", "verses", 30).isEmpty());
}

TEST_F(PrepareModelTest, APackageNameThatIsNotOnePlainNameTouchesNothing) {
    // Seen from the cache folder, "../x" is this very file, so cleaning up or writing under that
    // name before checking it would change the content.
    QFile outside(modules() + "/x");
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("keep");
    outside.close();
    // A good build comes first so that there is something to lose: "" and "." resolve to the cache
    // folder itself and ".." to its parent, and clearing any of them would delete the compiled
    // model.
    EXPECT_EQ(prepare(), compiled());
    for (const QString& name : {QString("../x"), QString("a/b"), QString(""), QString("."), QString(".."),
                                QString("/tmp/x"), QString::fromUtf8("a\0b", 3)}) {
        EXPECT_EQ(errorCode([&] { prepare(name); }), 5) << name.toStdString();
        EXPECT_EQ(readAll(modules() + "/x"), "keep");
        EXPECT_TRUE(QFile::exists(compiled() + "/weights.bin"));  // the cache itself is left as it was
    }
    // The .mlpackage ending is optional; a bare name simply gains the compiled ending.
    EXPECT_EQ(prepare("encoder"), cache() + "/encoder.mlmodelc");
}

TEST_F(PrepareModelTest, TheRealEngineEmbedsThePrefixAndTheQuestion) {
    // One row holds the question with its prefix and another the bare word. Were the prefix
    // dropped, id 1 would match exactly and take first place from 43003016.
    semanticfixture::writeFixtureIndex(index(),
                                       {{1001001, "In the beginning God created the heaven and the earth."},
                                        {43003016, "query: faith"},
                                        {19023001, "The Lord is my shepherd"},
                                        {1, "faith"}});
    // With no loader argument the built-in one runs, so load() here extracts, compiles and opens
    // the real model.
    SemanticSearch search(index(), cache());
    EXPECT_TRUE(search.search("faith", "verses", 30).isEmpty());  // not loaded yet
    search.load();
    ASSERT_TRUE(search.isReady()) << search.failureMessage().value_or("").toStdString();
    const QList<SemanticHit> hits = search.search("faith", "verses", 30);
    ASSERT_EQ(hits.size(), 4);
    EXPECT_EQ(hits.first().id, 43003016);
    // Stored vectors are small integers with a float scale, so a text compared with itself comes
    // close to 1 but not exactly to it.
    EXPECT_NEAR(hits.first().score, 1.0f, 0.02f);
    EXPECT_EQ(search.search("faith", "verses", 2), hits.mid(0, 2));
    EXPECT_TRUE(search.search("faith", "commentary", 30).isEmpty());

    // The hits are exactly the index's scan of the embedded "query: faith".
    QTemporaryDir scratch;
    const semantic::QueryEmbedder embedder(semanticfixture::compiledModel(scratch.path()),
                                           semantic::WordPieceTokenizer(semanticfixture::vocabText(), 512));
    const semantic::VectorIndex vectors(index());
    EXPECT_EQ(hits, vectors.search(embedder.embed("query: faith"), "verses", 30));
    // The counter-check: if the bare word gave the same hits, the equality above would say nothing
    // about the prefix.
    EXPECT_NE(hits, vectors.search(embedder.embed("faith"), "verses", 30));
}
