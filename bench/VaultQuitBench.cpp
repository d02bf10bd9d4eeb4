// Quitting while the vault model runs a pass over 3,000 notes and a 20 MB note, with the reader's
// last words typed 0.3 s before: the quit path (stop the pass, write the open note, let the model
// go, wait for the writer) from start to end. Goal ≤ 300 ms; the typed text must be on disk.
#include "VaultKit/VaultModel.h"
#include "platform/AppPaths.h"
#include "platform/FileWriteQueue.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString& largeVault() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString root = dir.path() + "/vault";
        benchsupport::writeLinkedVault(root, 3000, 30);
        return root;
    }();
    return path;
}

void runEvents(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// range(0): how long the pass has run when the reader types; the quit comes 300 ms later.
void BM_QuitDuringAPass(benchmark::State& state) {
    const QString folder = largeVault();
    platform::Resources::setFolderOverride(TOVRAMERE_RESOURCE_DIR);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir home;
        platform::AppPaths::setApplicationSupportOverride(home.path() + "/support");
        platform::AppPaths::setSettingsFileOverride(home.path() + "/settings.json");
        platform::Settings::resetStandard(home.path() + "/settings.json");
        auto vault = std::make_unique<VaultKit::VaultModel>(platform::Settings::standard());
        vault->setUITest(true);
        vault->openVault(folder);
        vault->createPassageNote("Ruth", 1);
        if (!vault->openNote()) std::abort();
        const QString path = vault->openNote()->url;
        runEvents(int(state.range(0)));
        const QString typed = vault->openNote()->text + "the last words before the quit\n";
        vault->editOpenNote(typed);
        runEvents(300);
        const bool scanning = vault->isScanning();
        state.ResumeTiming();

        // The application's aboutToQuit, then the end of main.
        vault->stopBackgroundWork();
        vault->saveBeforeQuit();
        vault.reset();
        platform::FileWriteQueue::shared().waitForAll();

        state.PauseTiming();
        QFile file(path);
        const bool saved = file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()) == typed;
        QDir(folder + "/Tovramere Study").removeRecursively();
        // Timing stays paused after an error: the run ends here.
        if (!saved) return state.SkipWithError("the typed text is not on disk");
        if (!scanning) return state.SkipWithError("the pass had ended before the quit");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QuitDuringAPass)->Arg(100)->Arg(700)->Arg(1500)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runCoreBenchmarks(argc, argv); }
