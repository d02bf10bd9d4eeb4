// Indexing a generated vault of 10,000 notes: a cold pass into a new index, and the incremental
// pass after one note changed (goals: 2 s and 50 ms).
#include "VaultKit/VaultIndexer.h"
#include "platform/Resources.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr int noteCount = 10'000;

const QString& vault() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString root = dir.path() + "/vault";
        const char* books[] = {"Gen", "John", "Rom", "Ps", "1 Cor", "Isa", "Matt", "Heb"};
        for (int i = 0; i < noteCount; ++i) {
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
                    .arg((i * 7) % noteCount)
                    .arg(i % 40)
                    .arg(i > 0 ? i - 1 : 0);
            file.write(text.toUtf8());
        }
        return root;
    }();
    return path;
}

VaultKit::ReferenceParser parser() {
    platform::Resources::setFolderOverride(TOVRAMERE_RESOURCE_DIR);
    return VaultKit::ReferenceParser(VaultKit::BookTable::shared());
}

void BM_ColdIndex(benchmark::State& state) {
    const QString folder = vault();
    const auto grammar = parser();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir support;
        state.ResumeTiming();
        VaultKit::VaultIndex index(support.path() + "/vault-index.sqlite");
        VaultKit::VaultIndexer indexer(index, grammar);
        if (indexer.reindex(folder) != noteCount) state.SkipWithError("not every note was indexed");
    }
}
BENCHMARK(BM_ColdIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IncrementalAfterOneChange(benchmark::State& state) {
    const QString folder = vault();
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
}
BENCHMARK(BM_IncrementalAfterOneChange)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
