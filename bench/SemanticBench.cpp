/*
 * Times three parts of semantic search on synthetic data: embedding a question with a small
 * encoder, embedding it with a static table, and scanning an index of quantized vectors. Each
 * benchmark builds its model or index before the timed loop, so only the embed or search call is
 * measured. Both embedders share one question and one generated vocabulary, which the static
 * benchmark extends to its larger table. Random numbers come from fixed seeds, so runs work on the
 * same values; the results carry no meaning, only the sizes matter.
 */
#include "semantic/EncoderModel.h"
#include "semantic/QueryEmbedder.h"
#include "semantic/StaticEmbeddingModel.h"
#include "semantic/VectorIndex.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

// The semantic engine at the size of the research models and index: the static model the index
// carries (a 42,000-token table of width 192 with weighted mean pooling), the earlier 2-layer encoder
// with hidden size 128 over a 30,522-token vocabulary, and one vector per verse of the KJV.
namespace {

constexpr int vocabularySize = 30522;

const QString question =
    "What does the Lord say about faith and hope when the heart is weary and afraid tonight again";

// A vocabulary of the trained size whose first words are those of the question.
QString vocabulary() {
    // In a WordPiece vocabulary the line position is the token's id, so these five take 0 to 4 and
    // the question's 18 words take 5 to 22. The first filler is therefore w23 and the last w30521.
    // Repeated words such as "the" keep both their lines.
    QStringList lines{"[PAD]", "[UNK]", "[CLS]", "[SEP]", "[MASK]"};
    for (const QString& word : question.toLower().split(' ')) lines.append(word);
    while (lines.size() < vocabularySize) lines.append(QString("w%1").arg(lines.size()));
    // The closing newline matters to BM_EmbedQuestionStatic, which appends further lines directly:
    // without it the last filler and x30522 would merge into one word.
    return lines.join('\n') + '\n';
}

std::shared_ptr<const semantic::EncoderModel> randomModel() {
    semantic::EncoderConfig c;
    c.inputs.insert("input_ids", {1, 128});
    c.outputs.insert("embedding", {1, 128});
    c.vocabSize = vocabularySize;
    c.hiddenSize = 128;
    c.layers = 2;
    c.heads = 2;
    c.intermediateSize = 512;
    c.maxPositions = 512;
    c.typeVocabSize = 2;
    // The count is derived from the configuration, so the size fields must be set before this
    // line.
    std::vector<float> weights(size_t(c.parameterCount()));
    QRandomGenerator random(51);
    // generateDouble gives 0 up to but not including 1, so the weights fall between -0.1 and 0.1.
    for (float& w : weights) w = float(random.generateDouble() - 0.5) * 0.2f;
    return std::make_shared<const semantic::EncoderModel>(c, std::move(weights));
}

void BM_EmbedQuestion(benchmark::State& state) {
    const semantic::QueryEmbedder embedder(randomModel(), semantic::WordPieceTokenizer(vocabulary(), 512));
    // The 18 words, each in the vocabulary as one piece, plus [CLS] and [SEP] make 20. A word
    // missing from the vocabulary would change the work being timed, so the benchmark stops
    // instead.
    if (embedder.tokenizer().encode(question).size() != 20)
        throw std::logic_error("the question must hold 20 tokens");
    for (auto _ : state) benchmark::DoNotOptimize(embedder.embed(question));
}
BENCHMARK(BM_EmbedQuestion)->Unit(benchmark::kMillisecond);

std::shared_ptr<const semantic::StaticEmbeddingModel> randomStaticModel() {
    semantic::StaticModelConfig c;
    c.inputs.insert("input_ids", {1, 64});
    c.outputs.insert("embedding", {1, 192});
    c.vocabSize = 42000;
    c.hiddenSize = 192;
    c.removedComponents = 1;
    std::vector<float> weights(size_t(c.parameterCount()));
    QRandomGenerator random(52);
    for (float& w : weights) w = float(random.generateDouble() - 0.5) * 0.2f;
    return std::make_shared<const semantic::StaticEmbeddingModel>(c, std::move(weights));
}

void BM_EmbedQuestionStatic(benchmark::State& state) {
    QString words = vocabulary();
    // Adds 11,478 lines, x30522 to x41999, so that the vocabulary has as many entries as the
    // static model's vocabSize.
    for (int i = vocabularySize; i < 42000; ++i) words += QString("x%1\n").arg(i);
    const semantic::QueryEmbedder embedder(randomStaticModel(), semantic::WordPieceTokenizer(words, 512));
    for (auto _ : state) benchmark::DoNotOptimize(embedder.embed(question));
}
BENCHMARK(BM_EmbedQuestionStatic)->Unit(benchmark::kMicrosecond);

void BM_VectorSearch(benchmark::State& state) {
    constexpr int count = 31102, dims = 192;
    QRandomGenerator random(50);
    std::vector<std::int32_t> ids(count);
    std::vector<float> scales(count);
    std::vector<std::int8_t> data(size_t(count) * dims);
    for (int i = 0; i < count; ++i) {
        ids[size_t(i)] = 1001001 + i;
        scales[size_t(i)] = float(random.generateDouble()) / 127;
    }
    // The upper bound is excluded, so the values run from -127 to 127. With a scale below 1/127, a
    // component multiplied by its scale stays between -1 and 1.
    for (std::int8_t& b : data) b = std::int8_t(random.bounded(-127, 128));
    QTemporaryDir dir;
    const QString path = dir.path() + "/research.sqlite";
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(
        db,
        "CREATE TABLE vectors (corpus TEXT, count INTEGER, dims INTEGER, ids BLOB, scales BLOB, data BLOB)",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO vectors VALUES ('verses', ?1, ?2, ?3, ?4, ?5)", -1, &insert, nullptr);
    sqlite3_bind_int64(insert, 1, count);
    sqlite3_bind_int64(insert, 2, dims);
    // SQLITE_STATIC makes SQLite read the vectors' own memory without copying it, so ids, scales
    // and data must stay unchanged until the statement has run. Ids and scales take 4 bytes an
    // entry, the data one byte a component: 31102 × 192 = 5,971,584 bytes.
    sqlite3_bind_blob(insert, 3, ids.data(), int(ids.size() * 4), SQLITE_STATIC);
    sqlite3_bind_blob(insert, 4, scales.data(), int(scales.size() * 4), SQLITE_STATIC);
    sqlite3_bind_blob(insert, 5, data.data(), int(data.size()), SQLITE_STATIC);
    sqlite3_step(insert);
    // The statement must be finalized first, since sqlite3_close refuses to close a connection
    // that still has one open.
    sqlite3_finalize(insert);
    sqlite3_close(db);

    const semantic::VectorIndex index(path);
    QList<float> query;
    for (int i = 0; i < dims; ++i) query.append(float(random.generateDouble() - 0.5));
    // Asking for 30 of 31,102 vectors must give 30 hits; any other number shows that writing or
    // loading the table failed, before a meaningless time is reported.
    if (index.search(query, "verses", 30).size() != 30) throw std::logic_error("the index did not load");
    for (auto _ : state) benchmark::DoNotOptimize(index.search(query, "verses", 30));
}
BENCHMARK(BM_VectorSearch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
