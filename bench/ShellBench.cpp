// The two waits a reader notices in the window, on the real databases in a temporary home: a chapter
// step (the toolbar's "Next Chapter" until the new chapter is painted) and quitting (the window
// closed until the application object is gone and the thread pool has nothing left to wait for).
// Run under Xvfb or with QT_QPA_PLATFORM=offscreen.
#include "BenchSupport.h"
#include "VaultKit/VaultBookmark.h"
#include "app/panes/LayoutTreeView.h"
#include "app/panes/PaneView.h"
#include "app/scripture/ScriptureTabView.h"
#include "app/shell/ContentView.h"
#include "app/shell/TovramereStudyApp.h"
#include "desk/LayoutController.h"
#include "platform/AppPaths.h"
#include "platform/LaunchFlags.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <chrono>
#include <memory>

namespace {

QString resourceDir() { return qEnvironmentVariable("TOVRAMERE_RESOURCES", TOVRAMERE_RESOURCE_DIR); }

// A fresh home for each application, as a first launch has.
struct Home {
    QTemporaryDir dir;
    Home() {
        platform::AppPaths::setApplicationSupportOverride(dir.path() + "/support");
        platform::AppPaths::setSettingsFileOverride(dir.path() + "/settings.json");
        platform::Settings::resetStandard(dir.path() + "/settings.json");
        platform::Resources::setFolderOverride(resourceDir());
    }
};

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

app::ScriptureTabView* scriptureTab(app::ContentView* window) {
    auto* tree = qobject_cast<app::LayoutTreeView*>(window->paneTreeView());
    const QList<app::PaneView*> panes = tree ? tree->paneViews() : QList<app::PaneView*>{};
    return panes.isEmpty() ? nullptr : qobject_cast<app::ScriptureTabView*>(panes.first()->body());
}

// Runs the event loop until the predicate holds (or ten seconds pass).
bool spinUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

void BM_ChapterStep(benchmark::State& state) {
    Home home;
    app::TovramereStudyApp study(platform::LaunchFlags({"tovramere-study"}));
    app::ContentView* window = study.openWindow();
    app::ScriptureTabView* tab = scriptureTab(window);
    if (!tab) {
        state.SkipWithError("no scripture tab in the window");
        return;
    }
    QWidget* viewport = tab->chapterView()->textView()->viewport();
    PaintCounter counter;
    viewport->installEventFilter(&counter);
    spinUntil([&] { return counter.paints > 0; });
    desk::LayoutController& controller = *study.controller();
    std::int64_t step = 0;
    for (auto _ : state) {
        // Genesis through Exodus and back, so every step is a real chapter change.
        const int before = counter.paints;
        const auto start = std::chrono::steady_clock::now();
        if ((step++ / 40) % 2 == 0)
            controller.navigator().nextChapter();
        else
            controller.navigator().previousChapter();
        spinUntil([&] { return counter.paints > before; });
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_ChapterStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

// The vault the reader keeps notes in: `notes` notes citing scripture, in a folder of the home.
void makeVault(const QString& folder, int notes) {
    QDir().mkpath(folder);
    for (int i = 0; i < notes; ++i) {
        QFile file(folder + QString("/Note %1.md").arg(i));
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(QString("# Note %1\n\nOn Romans 1:%2 and John 3:16, see [[Note %3]]. #study\n")
                       .arg(i)
                       .arg(i % 30 + 1)
                       .arg((i + 1) % notes)
                       .toUtf8());
    }
}

// Argument 0: no vault; otherwise a vault of that many notes, whose launch pass is still running
// when the reader quits.
void BM_Quit(benchmark::State& state) {
    for (auto _ : state) {
        Home home;
        if (state.range(0) > 0) {
            makeVault(home.dir.path() + "/vault", int(state.range(0)));
            VaultKit::VaultBookmark::save(home.dir.path() + "/vault", platform::Settings::standard());
        }
        auto study = std::make_unique<app::TovramereStudyApp>(platform::LaunchFlags({"tovramere-study"}));
        app::ContentView* window = study->openWindow();
        app::ScriptureTabView* tab = scriptureTab(window);
        PaintCounter counter;
        if (tab) tab->chapterView()->textView()->viewport()->installEventFilter(&counter);
        spinUntil([&] { return counter.paints > 0; });
        // A reader steps a chapter and quits straight away: whatever that started is pending.
        study->controller()->navigator().nextChapter();
        QCoreApplication::processEvents();

        const auto start = std::chrono::steady_clock::now();
        window->close();
        QCoreApplication::processEvents();
        study.reset();
        QThreadPool::globalInstance()->waitForDone();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_Quit)->Arg(0)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runWindowBenchmarks(argc, argv); }
