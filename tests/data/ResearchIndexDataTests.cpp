// The research index the data build makes (build/research/research.sqlite, also among the resources
// when the evaluation lets it into the fused search): its verses, its vectors and the model it
// carries, embedded again by the application's own encoder.
#include "corpus/KJVStore.h"
#include "corpus/SQLiteDB.h"
#include "semantic/ModelCompiler.h"
#include "semantic/QueryEmbedder.h"
#include "semantic/SemanticSearch.h"
#include "semantic/VectorIndex.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

namespace {

// The index is built beside the resources folder, not in it, so the path climbs one level from
// resourcesDir().
QString indexPath() { return testsupport::resourcesDir() + "/../research/research.sqlite"; }

// The model package the index carries, written to `folder`.
void extractPackage(const QString& index, const QString& folder) {
    const corpus::SQLiteDB db(index, corpus::SQLiteDB::OpenReadOnly);
    const auto files = db.query<std::pair<QString, QByteArray>>("SELECT path, data FROM model_files", {},
                                                                [](const corpus::SQLiteDB::Statement& s) {
                                                                    return std::pair{s.text(0), s.blob(1)};
                                                                });
    for (const auto& [path, data] : files) {
        // The stored path is appended to `folder` as it is, and QFile creates no missing folders.
        // A failed open ends only this helper, since ASSERT_TRUE returns from the function it
        // stands in; the calling test runs on.
        QFile file(folder + "/" + path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is flushed and closed when `file` goes out of scope at the end of the pass.
        file.write(data);
    }
}

TEST(ResearchIndexData, EveryVerseHasAFiniteVectorOfTheModelsWidth) {
    TOVRAMERE_REQUIRE_RESOURCE(indexPath());
    const semantic::VectorIndex index(indexPath());
    EXPECT_EQ(index.dims(), 192);
    EXPECT_EQ(index.queryPrefix(), "");
    EXPECT_EQ(index.packageName(), "model.mlpackage");
    EXPECT_TRUE(index.vocabText().startsWith("[PAD]\n"));
    const auto verses = index.corpusNamed("verses");
    ASSERT_TRUE(verses);
    EXPECT_EQ(index.corpusNames(), QStringList{"verses"});
    EXPECT_EQ(verses->count, 31102);
    EXPECT_EQ(verses->dims, 192);
    // The scale multiplies the stored components of its row, so a negative one would turn the
    // vector round and a NaN or infinity would spoil every score of that verse. Zero is let
    // through.
    for (float scale : verses->scales) ASSERT_TRUE(std::isfinite(scale) && scale >= 0);
    const corpus::KJVStore kjv(testsupport::resourcesDir() + "/kjv_core.sqlite");
    // The index keeps 32-bit ids and the store is asked with 64-bit ones, so the list is widened.
    // An id the scripture store doesn't know would leave the result short of 31102.
    QList<std::int64_t> ids(verses->ids.begin(), verses->ids.end());
    EXPECT_EQ(kjv.versesByID(ids).size(), 31102);
}

TEST(ResearchIndexData, TheEncoderGivesTheStoredVectorsAgainAndFindsJohn316ByItsModernWording) {
    TOVRAMERE_REQUIRE_RESOURCE(indexPath());
    QFile sampleFile(QFileInfo(indexPath()).path() + "/sample-inputs.json");
    ASSERT_TRUE(sampleFile.open(QIODevice::ReadOnly));
    const QJsonArray sample = QJsonDocument::fromJson(sampleFile.readAll()).array();
    // Unreadable JSON gives an empty array, which stops here, before first() is called on it
    // below.
    ASSERT_GE(sample.size(), 30);

    QTemporaryDir work;
    const QString package = work.path() + "/package", compiled = work.path() + "/compiled";
    // The folder has to exist before extractPackage opens files in it.
    QDir().mkpath(package);
    extractPackage(indexPath(), package);
    semantic::ModelCompiler::compile(package, compiled);
    const semantic::VectorIndex index(indexPath());
    // The vocabulary comes out of the index too, so text is split into the tokens the carried
    // model was packed with.
    QFile vocab(work.path() + "/vocab.txt");
    ASSERT_TRUE(vocab.open(QIODevice::WriteOnly));
    vocab.write(index.vocabText().toUtf8());
    // Closed before the embedder opens the file by name; until then the last bytes may still be in
    // the buffer.
    vocab.close();
    const auto embedder = semantic::QueryEmbedder::initFromFiles(compiled, vocab.fileName());
    const auto verses = *index.corpusNamed("verses");

    for (const QJsonValue& value : sample) {
        const QJsonObject entry = value.toObject();
        const auto id = std::int32_t(entry.value("id").toInteger());
        QList<float> expected = embedder->embed(entry.value("kjv").toString());
        // The stored vector of a verse with a modern wording is matched by the mean of both
        // embeddings: components 0.2 and 0.4 give 0.3. A verse without one is compared with its
        // KJV embedding alone.
        if (entry.value("web").isString()) {
            const QList<float> web = embedder->embed(entry.value("web").toString());
            for (qsizetype i = 0; i < expected.size(); ++i) expected[i] = (expected[i] + web[i]) / 2;
        }
        // The position of the id is also the row number in `scales` and `data`; indexOf gives -1
        // for an id that is missing.
        const qsizetype row = verses.ids.indexOf(id);
        ASSERT_GE(row, 0) << id;
        double dot = 0, a = 0, b = 0;
        for (qsizetype i = 0; i < verses.dims; ++i) {
            // Rows lie end to end, so with 192 dimensions component 5 of row 2 is at 2 * 192 + 5 =
            // 389.
            const double stored = verses.data[row * verses.dims + i] * double(verses.scales[row]);
            dot += stored * expected[i];
            a += stored * stored;
            b += double(expected[i]) * expected[i];
        }
        // The cosine, dot over the product of the two lengths, ignores how long either vector is.
        // A zero vector gives 0 / 0, a NaN, which fails the comparison as well.
        EXPECT_GE(dot / std::sqrt(a * b), 0.995) << id;
    }

    const QJsonObject john = sample.first().toObject();
    // An id packs book, chapter and verse as book * 1000000 + chapter * 1000 + verse, so 43003016
    // is John 3:16. The sample has to begin with it.
    ASSERT_EQ(john.value("id").toInteger(), 43003016);
    const auto hits = index.search(embedder->embed(john.value("web").toString()), "verses", 3);
    QList<std::int32_t> top;
    for (const auto& hit : hits) top.append(hit.id);
    EXPECT_TRUE(top.contains(43003016)) << john.value("web").toString().toStdString();
}

// Every verse's links are the cross-references it meets most: Psalm 23:1 leads to the good shepherd of
// John 10, and "Jesus wept" to Jesus weeping over the city and to the tears of the same chapter.
TEST(ResearchIndexData, VersesLinkToThePassagesTheyAreReadBeside) {
    TOVRAMERE_REQUIRE_RESOURCE(indexPath());
    const semantic::VectorIndex index(indexPath());
    const auto verses = *index.corpusNamed("verses");
    ASSERT_GE(verses.seeds, 1);
    EXPECT_GT(verses.strength, 0);
    EXPECT_GT(verses.targets.size(), 10 * verses.count);  // most verses have cross-references
    struct Case {
        std::int64_t from;
        // All of these must be among the first ten links; their order is not checked.
        QList<std::int32_t> within10;
    };
    // Psalm 23:1 is paired with John 10:11 and 10:14, John 11:35 with Luke 19:41 and John 11:33.
    for (const Case& c : {Case{19023001, {43010011, 43010014}}, Case{43011035, {42019041, 43011033}}}) {
        QList<std::int32_t> linked;
        for (const auto& hit : index.linked({c.from}, "verses", 10)) linked.append(hit.id);
        for (std::int32_t id : c.within10) EXPECT_TRUE(linked.contains(id)) << c.from << " " << id;
    }
}

TEST(ResearchIndexData, TheVerseSpaceIsNotCollapsedAndQuestionsFindTheirVerses) {
    TOVRAMERE_REQUIRE_RESOURCE(indexPath());
    QTemporaryDir cache;
    // The model folder lies in a fresh temporary directory, so nothing left by an earlier run can
    // stand in for the model.
    semantic::SemanticSearch search(indexPath(), cache.path() + "/model");
    search.load();
    ASSERT_TRUE(search.isReady()) << search.failureMessage().value_or("").toStdString();

    // The mean cosine between stored verse vectors, over every 97th verse: a collapsed space (every
    // question finding the same verses) measured 0.48.
    const semantic::VectorIndex index(indexPath());
    const auto verses = *index.corpusNamed("verses");
    QList<QList<double>> sample;
    // 31102 verses at a step of 97 give 321 rows, the last being row 31040, and so 51360 pairs.
    for (qsizetype row = 0; row < verses.count; row += 97) {
        QList<double> v;
        double norm = 0;
        for (qsizetype i = 0; i < verses.dims; ++i) {
            // The scale of the row is left out: it is one factor for the whole vector and cancels
            // when the length is divided out below.
            v.append(verses.data[row * verses.dims + i]);
            norm += v.last() * v.last();
        }
        // With unit length the plain dot product of two vectors is their cosine.
        for (double& x : v) x /= std::sqrt(norm);
        sample.append(v);
    }
    double total = 0;
    qsizetype pairs = 0;
    // `b` starts after `a`, so a pair is counted once and no verse is paired with itself, which
    // would add a cosine of 1 and raise the mean.
    for (qsizetype a = 0; a < sample.size(); ++a)
        for (qsizetype b = a + 1; b < sample.size(); ++b, ++pairs)
            for (qsizetype i = 0; i < verses.dims; ++i) total += sample[a][i] * sample[b][i];
    EXPECT_LT(total / double(pairs), 0.3);

    struct Case {
        const char* question;
        // One of these among the first ten results is enough.
        QList<std::int32_t> anyOf;
    };
    const Case cases[] = {
        {"love your enemies", {40005044, 42006027, 42006035}},
        {"The Lord is my shepherd", {19023001}},
        {"Should I forgive someone who keeps hurting me?",
         {40006012, 40006014, 40018021, 40018022, 41011025}},
        // Gal 5:22 only comes near the top once the much-referenced verses weigh more (42nd without).
        {"What is the fruit of the Spirit?", {48005022, 48005023}},
    };
    for (const Case& c : cases) {
        QList<std::int32_t> top;
        for (const auto& hit : search.search(c.question, "verses", 10)) top.append(hit.id);
        EXPECT_TRUE(std::any_of(c.anyOf.begin(), c.anyOf.end(), [&](std::int32_t id) {
            return top.contains(id);
        })) << c.question;
    }
}

}  // namespace
