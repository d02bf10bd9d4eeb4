// A pass over a hostile vault: 5,000 notes beside a 20 MB note, a 5 MB single-line note, 3.4 MB of
// "[[a]]" links, a 1 MB binary file named .md, a FIFO, a socket, link loops and an unreadable
// folder. Figures: the whole cold pass, its peak resident memory (VmHWM after resetting it), and
// how long a pass takes to stop once asked (the quit path; goal ≤ 300 ms).
#include "VaultKit/VaultIndexer.h"
#include "platform/Resources.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

const QString& hostileVault() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString root = dir.path() + "/vault";
        benchsupport::writeLinkedVault(root, 5000, 50);
        benchsupport::writeBenchFile(root + "/line.md", QByteArray(5 << 20, 'w'));
        QByteArray bomb = "# Bomb\n";
        while (bomb.size() < 3400 * 1024) bomb += "[[a]]";
        benchsupport::writeBenchFile(root + "/bomb.md", bomb);
        QByteArray binary(1 << 20, '\0');
        for (qsizetype i = 0; i < binary.size(); ++i) binary[i] = char((i * 131) % 256);
        benchsupport::writeBenchFile(root + "/binary.md", binary);
        ::mkfifo(QFile::encodeName(root + "/pipe.md").constData(), 0600);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = QFile::encodeName(root + "/socket.md");
        std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::close(fd);
        ::symlink("loop-b.md", QFile::encodeName(root + "/loop-a.md").constData());
        ::symlink("loop-a.md", QFile::encodeName(root + "/loop-b.md").constData());
        benchsupport::writeBenchFile(root + "/closed/x.md", "# Closed");
        ::chmod(QFile::encodeName(root + "/closed").constData(), 0);
        return root;
    }();
    return path;
}

VaultKit::ReferenceParser parser() {
    platform::Resources::setFolderOverride(TOVRAMERE_RESOURCE_DIR);
    return VaultKit::ReferenceParser(VaultKit::BookTable::shared());
}

// Peak resident memory since the last reset, in MB.
double peakResidentMB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_HostileVaultPass(benchmark::State& state) {
    const QString folder = hostileVault();
    const auto grammar = parser();
    double before = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir support;
        resetPeak();
        before = peakResidentMB();
        state.ResumeTiming();
        VaultKit::VaultIndex index(support.path() + "/vault-index.sqlite");
        VaultKit::VaultIndexer indexer(index, grammar);
        indexer.reindex(folder);
        state.PauseTiming();
        peak = std::max(peak, peakResidentMB() - before);
        state.ResumeTiming();
    }
    state.counters["peakMB"] = peak;
}
BENCHMARK(BM_HostileVaultPass)->Unit(benchmark::kMillisecond)->Iterations(2);

// From the moment a quit asks a running pass to stop to the moment the pass has returned.
void BM_StopARunningPass(benchmark::State& state) {
    const QString folder = hostileVault();
    const auto grammar = parser();
    for (auto _ : state) {
        QTemporaryDir support;
        std::atomic<bool> stop = false;
        std::atomic<bool> ended = false;
        std::thread pass([&] {
            VaultKit::VaultIndex index(support.path() + "/vault-index.sqlite");
            VaultKit::VaultIndexer indexer(index, grammar);
            indexer.setCancelFlag(&stop);
            indexer.reindex(folder);
            ended = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
        QElapsedTimer clock;
        clock.start();
        stop = true;
        pass.join();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!ended) state.SkipWithError("the pass did not end");
    }
}
BENCHMARK(BM_StopARunningPass)
    ->Arg(100)
    ->Arg(400)
    ->Arg(1500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
