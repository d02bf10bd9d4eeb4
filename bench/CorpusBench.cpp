/*
 * Times a phrase search and a fetch of eight verses by ID, both through one shared store.
 */
#include "BenchSupport.h"
#include "corpus/KJVStore.h"

#include <benchmark/benchmark.h>
#include <QFileInfo>

// On the real kjv_core.sqlite when it has been built, else on the small fixture.
static const corpus::KJVStore& store() {
    // Opened by the first call, which falls inside a timed loop; later calls reuse it.
    static const corpus::KJVStore instance = [] {
        const QString real = QString(TOVRAMERE_RESOURCE_DIR) + "/kjv_core.sqlite";
        return corpus::KJVStore(QFileInfo::exists(real) ? real
                                                        : benchsupport::fixtureDatabase("kjv_core.sql"));
    }();
    return instance;
}

static void BM_KJVSearch(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(store().search("God so loved the world", 30));
}
BENCHMARK(BM_KJVSearch);

static void BM_VersesByID(benchmark::State& state) {
    // Each ID is book, three chapter digits, three verse digits: 43003016 is book 43, chapter 3,
    // verse 16.
    const QList<std::int64_t> ids = {43003016, 1001001,  19023001, 45001017,
                                     66022021, 43003017, 1001003,  19023003};
    for (auto _ : state) benchmark::DoNotOptimize(store().versesByID(ids));
}
BENCHMARK(BM_VersesByID);

BENCHMARK_MAIN();
