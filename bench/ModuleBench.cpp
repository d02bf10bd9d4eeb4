/*
 * Times two jobs on files in temporary folders: the digest of a generated 64 MiB file, and the
 * merge of one commentary item from a pack into a writable copy of the module. The merge points
 * the process-wide support and resource folders at its own choices first, since the module paths
 * are looked up through them, and resets both at the end.
 */
#include "desk/ModuleManager.h"
#include "modules/ModuleCatalog.h"
#include "platform/AppPaths.h"
#include "platform/Resources.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// The work a download does after its body has arrived: hashing in 4 MiB reads, and merging one item
// pack into the real commentary module (rows copied inside SQLite, the full-text index rebuilt).
namespace {

void BM_FileDigest(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("body.sqlite");
    {
        // The inner scope closes the file before the timing starts, so buffered bytes are on disk
        // when the digest opens the path.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        const QByteArray block(1 << 20, 'q');
        for (int i = 0; i < 64; ++i) file.write(block);
    }
    for (auto _ : state) benchmark::DoNotOptimize(modules::ModuleCatalog::fileDigest(path));
    state.SetBytesProcessed(state.iterations() * 64LL * (1 << 20));
}
BENCHMARK(BM_FileDigest)->Unit(benchmark::kMillisecond);

void BM_MergeCommentaryItem(benchmark::State& state) {
    const QString builtIn = QString(TOVRAMERE_RESOURCE_DIR) + "/commentary.sqlite";
    if (!QFileInfo::exists(builtIn)) {
        state.SkipWithError("commentary.sqlite is not built");
        return;
    }
    QTemporaryDir home;
    platform::AppPaths::setApplicationSupportOverride(home.path());
    platform::Resources::setFolderOverride(TOVRAMERE_RESOURCE_DIR);
    QDir().mkpath(platform::AppPaths::modulesFolder());
    const QString target = platform::AppPaths::modulesFolder() + "/commentary.sqlite";
    QFile::copy(builtIn, target);
    // QFile::copy carries the source's permissions over, so a read-only resource would give a
    // module that SQLite cannot write to.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    const auto module = *desk::ModuleManager::module("commentary");
    const QString pack = home.filePath("pack.sqlite");
    for (auto _ : state) {
        state.PauseTiming();
        // QFile::copy does not overwrite, so the old pack has to go first. The target is not
        // renewed: later rounds merge into the module the earlier ones left.
        QFile::remove(pack);
        QFile::copy(builtIn, pack);
        state.ResumeTiming();
        desk::ModuleManager::mergeItemPackFile(pack, module, "tdavid");
    }
    platform::AppPaths::setApplicationSupportOverride({});
    platform::Resources::setFolderOverride({});
}
BENCHMARK(BM_MergeCommentaryItem)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
