// The quick-open rows for one query over an index of 10,000 notes and the real strongs.sqlite
// (goal: 16 ms; the palette recomputes them on every keystroke, on the main thread).
#include "VaultKit/ReferenceParser.h"
#include "VaultKit/VaultIndexer.h"
#include "corpus/StrongsStore.h"
#include "desk/QuickOpenResult.h"
#include "platform/Resources.h"

#include <benchmark/benchmark.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int noteCount = 10'000;

struct Sources {
    QTemporaryDir dir;
    std::unique_ptr<VaultKit::VaultIndex> index;
    std::unique_ptr<corpus::StrongsStore> strongs;
    // Holds plain pointers to the index and the Strong's store above, so it is valid only as long
    // as this object lives.
    desk::QuickOpenSources sources;

    Sources() {
        platform::Resources::setFolderOverride(TOVRAMERE_RESOURCE_DIR);
        index = std::make_unique<VaultKit::VaultIndex>(dir.path() + "/index.sqlite");
        VaultKit::VaultIndexer indexer(*index, VaultKit::ReferenceParser());
        const char* words[] = {"grace", "faith", "hope", "love", "covenant", "mercy", "light", "word"};
        index->beginBatch();
        // For i = 3 this indexes topic-3/Study 3.md with the words love and light and a link to
        // Study 21. As 7 and 10,000 share no factor, each note is linked from exactly one note.
        for (int i = 0; i < noteCount; ++i)
            indexer.indexNote(QString("topic-%1/Study %2.md").arg(i % 40).arg(i),
                              QString("# Study of %1 %2\n\nReading John 3:16 beside Rom 8:28 on %1 and %3; "
                                      "[[Study %4]] #study\n")
                                  .arg(words[i % 8])
                                  .arg(i)
                                  .arg(words[(i + 3) % 8])
                                  .arg((i * 7) % noteCount),
                              std::nullopt, i);
        index->commitBatch();
        const QString strongsPath = QString(TOVRAMERE_RESOURCE_DIR) + "/strongs.sqlite";
        // Without the database the pointer stays null, which the benchmark checks before its loop.
        if (QFile::exists(strongsPath)) strongs = std::make_unique<corpus::StrongsStore>(strongsPath);
        sources.index = index.get();
        sources.strongs = strongs.get();
        // Just the two books that the note text and the reference query name, with their chapter
        // counts.
        sources.canon =
            corpus::Canon(QList<corpus::Book>{{43, "John", "john", 21}, {45, "Romans", "romans", 16}});
    }
};

Sources& shared() {
    // Built on the first call and kept until the process ends, so the three benchmarks share one
    // index and the notes are not written inside a timed loop.
    static Sources sources;
    return sources;
}

void BM_QuickOpenResults(benchmark::State& state, const char* query) {
    Sources& s = shared();
    // After SkipWithError the library does not enter the loop below, so no query runs without the
    // store.
    if (!s.strongs) state.SkipWithError("strongs.sqlite not built");
    for (auto _ : state)
        benchmark::DoNotOptimize(desk::QuickOpen::results(QString::fromUtf8(query), s.sources));
}

BENCHMARK_CAPTURE(BM_QuickOpenResults, word, "faith")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuickOpenResults, reference, "Rom 1:17")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuickOpenResults, question, "what is grace")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
