// Indexing a generated vault of 10,000 and of 100,000 notes, to show that a pass costs the same
// per note at either size: a first pass into a new index (goal at 10,000: 2 s), the pass at the
// next launch when nothing changed (a new connection reading the index it finds), and the pass
// after one note changed (goal at 10,000: 50 ms). Counter us_per_note: the time over the notes.
#include "VaultKit/VaultIndexer.h"
#include "platform/Resources.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

namespace {

// The generated vault of `count` notes, written once per size for the whole run; with `bigNote`, a
// 20 MB note "big.md" and a small one "small.md" beside the notes' folders.
const QString& vault(int count, bool bigNote = false) {
    static std::map<std::pair<int, bool>, std::pair<std::unique_ptr<QTemporaryDir>, QString>> vaults;
    auto& slot = vaults[{count, bigNote}];
    if (slot.first) return slot.second;
    slot.first = std::make_unique<QTemporaryDir>();
    const QString root = slot.first->path() + "/vault";
    const char* books[] = {"Gen", "John", "Rom", "Ps", "1 Cor", "Isa", "Matt", "Heb"};
    for (int i = 0; i < count; ++i) {
        const QString folder = root + QString("/topic-%1/sub-%2").arg(i % 40).arg(i % 7);
        QDir().mkpath(folder);
        QFile file(folder + QString("/Note %1.md").arg(i));
        if (!file.open(QIODevice::WriteOnly)) std::abort();
        const QString text =
            QString(
                "---\ntitle: Study %1\nrefs: [%2 %3:%4, \"John 3:16\"]\n---\n# Study %1\n\n"
                "Reading %2 %3:%4-%5 beside Rom 8:28 and [[Note %6]] and [[%2 %3]]. #study #topic%7\n\n"
                "The grace of God that bringeth salvation hath appeared to all men, teaching us that, "
                "denying ungodliness and worldly lusts, we should live soberly, righteously, and godly, "
                "in this present world; looking for that blessed hope. See also [[Note %8|earlier]].\n")
                .arg(i)
                .arg(books[i % 8])
                .arg(i % 50 + 1)
                .arg(i % 30 + 1)
                .arg(i % 30 + 4)
                .arg((i * 7) % count)
                .arg(i % 40)
                .arg(i > 0 ? i - 1 : 0);
        file.write(text.toUtf8());
    }
    if (bigNote) {
        QDir().mkpath(root);
        QFile big(root + "/big.md"), small(root + "/small.md");
        if (!big.open(QIODevice::WriteOnly) || !small.open(QIODevice::WriteOnly)) std::abort();
        QByteArray text = "# Big\n";
        while (text.size() < 20 << 20)
            text += "In the beginning God created the heaven and the earth. Gen 1:1\n";
        big.write(text);
        small.write("# Small\n\nOn Romans 8:28.\n");
    }
    slot.second = root;
    return slot.second;
}

VaultKit::ReferenceParser parser() {
    platform::Resources::setFolderOverride(TOVRAMERE_RESOURCE_DIR);
    return VaultKit::ReferenceParser(VaultKit::BookTable::shared());
}

void perNote(benchmark::State& state, int notes) {
    state.counters["us_per_note"] = benchmark::Counter(
        double(notes) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// range(0): notes.
void BM_ColdIndex(benchmark::State& state) {
    const int count = int(state.range(0));
    const QString folder = vault(count);
    const auto grammar = parser();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir support;
        state.ResumeTiming();
        VaultKit::VaultIndex index(support.path() + "/vault-index.sqlite");
        VaultKit::VaultIndexer indexer(index, grammar);
        if (indexer.reindex(folder) != count) state.SkipWithError("not every note was indexed");
    }
    perNote(state, count);
}
BENCHMARK(BM_ColdIndex)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The next launch: the index is there and every note as it was; a new connection opens it.
void BM_RelaunchPass(benchmark::State& state) {
    const int count = int(state.range(0));
    const QString folder = vault(count);
    const auto grammar = parser();
    QTemporaryDir support;
    const QString path = support.path() + "/vault-index.sqlite";
    {
        VaultKit::VaultIndex index(path);
        VaultKit::VaultIndexer(index, grammar).reindex(folder);
    }
    for (auto _ : state) {
        VaultKit::VaultIndex index(path);
        VaultKit::VaultIndexer indexer(index, grammar);
        if (indexer.reindex(folder) != 0) state.SkipWithError("a note unchanged was indexed again");
    }
    perNote(state, count);
}
BENCHMARK(BM_RelaunchPass)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IncrementalAfterOneChange(benchmark::State& state) {
    const int count = int(state.range(0));
    const QString folder = vault(count);
    const auto grammar = parser();
    QTemporaryDir support;
    VaultKit::VaultIndex index(support.path() + "/vault-index.sqlite");
    VaultKit::VaultIndexer(index, grammar).reindex(folder);
    const QByteArray changed = QFile::encodeName(folder + "/topic-3/sub-3/Note 3.md");
    std::int64_t second = 1'700'000'000;
    for (auto _ : state) {
        state.PauseTiming();
        const timespec times[2] = {{time_t(++second), 0}, {time_t(second), 0}};
        ::utimensat(AT_FDCWD, changed.constData(), times, 0);
        state.ResumeTiming();
        VaultKit::VaultIndexer indexer(index, grammar);
        if (indexer.reindex(folder) != 1) state.SkipWithError("the changed note was not re-indexed");
    }
    perNote(state, count);
}
BENCHMARK(BM_IncrementalAfterOneChange)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// range(0): notes beside the big and the small note. The pass runs on a thread of its own, as the
// application's does; a reading connection asks for the small note every 5 ms meanwhile.
void BM_SmallNoteBesideBigNote(benchmark::State& state) {
    const QString folder = vault(int(state.range(0)), true);
    const auto grammar = parser();
    for (auto _ : state) {
        QTemporaryDir support;
        const QString path = support.path() + "/vault-index.sqlite";
        { VaultKit::VaultIndex made(path); }  // the tables, for the reader to open
        const auto start = std::chrono::steady_clock::now();
        std::atomic<bool> ended = false;
        std::thread pass([&] {
            VaultKit::VaultIndex index(path);
            VaultKit::VaultIndexer(index, grammar).reindex(folder);
            ended = true;
        });
        const auto reader = VaultKit::VaultIndex::openForReading(path);
        bool found = false;
        while (!found && !ended) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            found = reader->note("small.md").has_value();
        }
        found = found || reader->note("small.md").has_value();
        const auto seen = std::chrono::steady_clock::now();
        pass.join();
        const auto passEnd = std::chrono::steady_clock::now();
        if (!found) state.SkipWithError("the small note was never indexed");
        state.SetIterationTime(std::chrono::duration<double>(seen - start).count());
        state.counters["pass_ms"] = std::chrono::duration<double, std::milli>(passEnd - start).count();
    }
}
BENCHMARK(BM_SmallNoteBesideBigNote)
    ->Arg(0)
    ->Arg(10'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
