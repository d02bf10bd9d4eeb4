// How long the window's thread stays away from its event loop while the vault works: the real
// application and window in a temporary home (offscreen, or under Xvfb with DISPLAY set), a
// StallWatch ticking every millisecond through each scenario. Counters: longest_ms (the longest
// gap between two ticks) and p99_ms; goals: no gap over 50 ms, p99 at most 16 ms. longest_cpu_ms:
// the most processor time the window's thread used within one gap (on a loaded machine a gap can be
// long while the thread waited for a core).
//
// Scenarios: a vault's first pass and its pass at the next launch (10,000 and 100,000 notes, the
// notes browser on Recent and the chapter notes panel shown); a 20 MB note beside 10,000 notes;
// one line appended to a note by another program while the browser shows Recent; the chapter notes
// panel over chapters that 2,000 notes cite; a note renamed that 500 notes link to; a PDF export of
// a long note full of links; and Ctrl+Q, whose figure is the time from the key to the end.
#include "StallWatch.h"

#include "BenchSupport.h"
#include "VaultKit/LargeNote.h"
#include "VaultKit/VaultBookmark.h"
#include "VaultKit/VaultModel.h"
#include "app/notes/NoteTabView.h"
#include "app/panes/LayoutTreeView.h"
#include "app/panes/PaneView.h"
#include "app/shell/ContentView.h"
#include "app/shell/TovramereStudyApp.h"
#include "desk/DeskNavigator.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/TabOpener.h"
#include "platform/AppPaths.h"
#include "platform/LaunchFlags.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <benchmark/benchmark.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

QString resourceDir() { return qEnvironmentVariable("TOVRAMERE_RESOURCES", TOVRAMERE_RESOURCE_DIR); }

// Runs the event loop until the predicate holds or `limitMs` pass; whether it holds.
bool spinUntil(const std::function<bool()>& done, int limitMs = 600'000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

void spinFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    spinUntil([&] { return clock.elapsed() >= ms; }, ms + 1000);
}

// A vault of generated notes kept for the whole run (writing 100,000 files takes a while), with
// its index in a support folder of its own, so that a second home finds it built.
struct SharedVault {
    QTemporaryDir dir;
    QString root() const { return dir.path() + "/vault"; }
    QString support() const { return dir.path() + "/support"; }
};

// benchsupport::writeStudyVault's notes, written once per size.
SharedVault& generatedVault(int count, bool bigNote = false) {
    static std::map<std::pair<int, bool>, std::unique_ptr<SharedVault>> vaults;
    auto& slot = vaults[{count, bigNote}];
    if (slot) return *slot;
    slot = std::make_unique<SharedVault>();
    benchsupport::writeStudyVault(slot->root(), count, bigNote);
    return *slot;
}

// A home for one application: settings, and the support folder (the vault index) of `support`.
struct Home {
    QTemporaryDir dir;
    explicit Home(const QString& support = {}) {
        platform::AppPaths::setApplicationSupportOverride(support.isEmpty() ? dir.path() + "/support"
                                                                            : support);
        platform::AppPaths::setSettingsFileOverride(dir.path() + "/settings.json");
        platform::Settings::resetStandard(dir.path() + "/settings.json");
        platform::Resources::setFolderOverride(resourceDir());
    }
};

// The application with its window, the notes panel shown and a notes browser tab (Recent) beside
// the scripture tab; painted once before the scenario starts.
struct Study {
    std::unique_ptr<app::TovramereStudyApp> app;
    app::ContentView* window = nullptr;
    explicit Study(bool browser = true, bool paint = true) {
        platform::Settings::standard().setValue("showNotes", true);
        app = std::make_unique<app::TovramereStudyApp>(platform::LaunchFlags({"tovramere-study", "-uitest"}));
        window = app->openWindow();
        if (browser) app->controller()->addTab(layout_model::TabKind::notes);
        if (paint) spinFor(300);
    }
    VaultKit::VaultModel& vault() { return *app->vault(); }
    // Waits until a pass that started ended and its answers reached the views.
    bool settle(std::int64_t revisionBefore) {
        const bool ended =
            spinUntil([&] { return !vault().isScanning() && vault().revision() > revisionBefore; });
        spinFor(500);
        return ended;
    }
};

void report(benchmark::State& state, const benchsupport::StallWatch& watch, Clock::time_point start) {
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    state.counters["longest_ms"] = watch.longestMs();
    state.counters["p99_ms"] = watch.p99Ms();
    state.counters["longest_cpu_ms"] = watch.longestBusyMs();
}

// The reader chooses the vault with the window up, in a home of its own (every note is new); the
// pass runs to its end and the views take its answers.
void measureFirstPass(benchmark::State& state, SharedVault& vault) {
    for (auto _ : state) {
        Home home;
        Study study;
        benchsupport::StallWatch watch;
        const auto start = Clock::now();
        watch.start();
        const auto before = study.vault().revision();
        study.vault().openVault(vault.root());
        if (!study.settle(before)) state.SkipWithError("the pass did not end");
        watch.stop();
        report(state, watch, start);
    }
}

// range(0): notes in the vault.
void BM_FirstPass(benchmark::State& state) { measureFirstPass(state, generatedVault(int(state.range(0)))); }
BENCHMARK(BM_FirstPass)
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// range(0): notes. The index is built by a first run; the next launch opens the remembered vault.
// The figures run from the window's first frame to the pass's end (the views took its answers):
// opening_ms is the launch before it (the application made, the window built and first painted),
// which the start-up benchmarks measure.
void BM_RelaunchPass(benchmark::State& state) {
    SharedVault& vault = generatedVault(int(state.range(0)));
    {
        Home first(vault.support());
        Study study(false);
        const auto before = study.vault().revision();
        study.vault().openVault(vault.root());
        study.settle(before);
    }
    for (auto _ : state) {
        Home home(vault.support());
        VaultKit::VaultBookmark::save(vault.root(), platform::Settings::standard());
        benchsupport::StallWatch watch;
        const auto start = Clock::now();
        Study study(true, false);
        QCoreApplication::processEvents();  // the window's first layout and frame
        state.counters["opening_ms"] =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        watch.start();
        if (!study.settle(0)) state.SkipWithError("the pass did not end");
        watch.stop();
        report(state, watch, start);
    }
}
BENCHMARK(BM_RelaunchPass)
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A 20 MB note beside 10,000 notes: the first pass.
void BM_FirstPassWithBigNote(benchmark::State& state) {
    measureFirstPass(state, generatedVault(10'000, true));
}
BENCHMARK(BM_FirstPassWithBigNote)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The browser shows Recent over 10,000 notes; another program appends a line to one of them.
void BM_OutsideChange(benchmark::State& state) {
    SharedVault& vault = generatedVault(10'000);
    Home home;
    Study study;
    auto before = study.vault().revision();
    study.vault().openVault(vault.root());
    study.settle(before);
    int round = 0;
    for (auto _ : state) {
        benchsupport::StallWatch watch;
        const auto start = Clock::now();
        watch.start();
        before = study.vault().revision();
        QFile note(vault.root() + QString("/topic-%1/Note %1.md").arg(round % 200));
        if (!note.open(QIODevice::Append)) state.SkipWithError("cannot append");
        note.write(QString("\nOne more line, %1.\n").arg(round++).toUtf8());
        note.close();
        if (!study.settle(before)) state.SkipWithError("the change was not indexed");
        watch.stop();
        report(state, watch, start);
    }
}
BENCHMARK(BM_OutsideChange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The chapter notes panel shown; 2,000 notes cite John 3:16 and Romans 8. The reader goes to
// Romans 8, then to John 3.
void BM_BusyChapters(benchmark::State& state) {
    static QTemporaryDir dir;
    const QString root = dir.path() + "/busy";
    if (!QFileInfo::exists(root))
        for (int i = 0; i < 2000; ++i)
            benchsupport::writeBenchFile(root + QString("/n%1/Note %2.md").arg(i % 20).arg(i),
                                         QString("# Note %1\n\nOn John 3:16 and Romans 8:%2, see Rom 8.\n")
                                             .arg(i)
                                             .arg(i % 39 + 1)
                                             .toUtf8());
    Home home;
    Study study(false);
    const auto before = study.vault().revision();
    study.vault().openVault(root);
    study.settle(before);
    desk::DeskNavigator& navigator = study.app->controller()->navigator();
    for (auto _ : state) {
        benchsupport::StallWatch watch;
        const auto start = Clock::now();
        watch.start();
        navigator.navigateToVerseID(45'008'001);
        spinFor(1500);
        navigator.navigateToVerseID(43'003'001);
        spinFor(1500);
        watch.stop();
        report(state, watch, start);
    }
}
BENCHMARK(BM_BusyChapters)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A long note dense with links, open in a note tab, exported to PDF.
void BM_ExportPDF(benchmark::State& state) {
    static QTemporaryDir dir;
    const QString root = dir.path() + "/export";
    if (!QFileInfo::exists(root)) {
        benchsupport::writeBenchFile(root + "/Long.md", benchsupport::linkedStudy().toUtf8());
    }
    Home home;
    Study study(false);
    auto before = study.vault().revision();
    study.vault().openVault(root);
    study.settle(before);
    study.app->controller()->opener().openNote("Long.md");
    spinFor(1000);
    app::NoteTabView* tab = study.window->findChild<app::NoteTabView*>();
    if (!tab) {
        state.SkipWithError("no note tab");
        return;
    }
    if (VaultKit::LargeNote::isTooLargeToExport(tab->text())) {
        state.SkipWithError("the note is refused by the export: nothing would be written");
        return;
    }
    const QString pdf = home.dir.path() + "/Long.pdf";
    app::NoteTabView::savePathProvider() = [pdf](QWidget*, const QString&,
                                                 std::function<void(const QString&)> done) { done(pdf); };
    for (auto _ : state) {
        QFile::remove(pdf);
        benchsupport::StallWatch watch;
        const auto start = Clock::now();
        watch.start();
        tab->exportPDF();
        if (!spinUntil([&] { return QFileInfo(pdf).size() > 0; })) state.SkipWithError("no PDF written");
        spinFor(200);
        watch.stop();
        report(state, watch, start);
    }
}
BENCHMARK(BM_ExportPDF)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// Ctrl+Q with nothing to do: from the command until the application is gone. Argument 1: during a
// first pass over 10,000 notes and a 20 MB note.
void BM_Quit(benchmark::State& state) {
    for (auto _ : state) {
        Home home;
        auto study = std::make_unique<Study>(false);
        if (state.range(0) == 1) {
            study->vault().openVault(generatedVault(10'000, true).root());
            spinFor(700);
        }
        QAction* quit = study->window->findChild<QAction*>("quitAction");
        if (!quit) {
            state.SkipWithError("no Quit command");
            return;
        }
        benchsupport::StallWatch watch;
        auto start = Clock::now();
        // The application's own quit: the command closes the windows, the last one closed ends the
        // event loop (aboutToQuit), then main's end lets the application go.
        QTimer::singleShot(0, quit, [&] {
            start = Clock::now();
            watch.start();
            quit->trigger();
        });
        QApplication::exec();
        study.reset();
        QThreadPool::globalInstance()->waitForDone();
        watch.stop();
        report(state, watch, start);
    }
}
BENCHMARK(BM_Quit)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runWindowBenchmarks(argc, argv); }
