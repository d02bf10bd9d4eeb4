// A move of the reader to another chapter until the map tab has repainted on its new focus, over the
// real databases at 1440 × 900. Between moves the reader reads: the event loop runs until the map has
// come to rest and has done what it does while idle (MAP_TAB_BENCH_BACK_TO_BACK=1 moves again at
// once, with no event handled in between, as no reader can). The counters give the median and the
// 95th percentile in milliseconds, and the CPU time a move takes. MAP_TAB_BENCH_TRACE=1 prints each
// move.
#include "BenchSupport.h"
#include "DodozadAre/AtlasMapView.h"
#include "DodozadAre/Fonts.h"
#include "app/atlas/MapTabView.h"
#include "app/panes/StandardTabBodies.h"
#include "app/tabs/PaneEnvironment.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "layout_model/Layout.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

double cpuMillis(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// One move: the reader goes to the chapter and the map repaints. Its own function, so that an
// instruction counter can be told to count it alone.
[[gnu::noinline]] void followTo(desk::LayoutController& controller, DodozadAre::AtlasMapView& view,
                                QImage& image, std::int64_t chapter) {
    controller.navigator().navigate(44, chapter, 1, false);
    QPainter painter(&image);
    view.drawMap(painter);
}

// Runs the event loop until the map has come to rest and finished its idle work (at most 10 s).
void rest(DodozadAre::AtlasMapView& view) {
    QElapsedTimer waited;
    waited.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    } while ((view.isSettling() || view.isPreparing()) && waited.elapsed() < 10000);
}

// Saves the move's picture, lets the map come to rest, and saves its resting picture as well.
void dumpMove(DodozadAre::AtlasMapView& view, QImage& image, const QString& stem) {
    image.save(stem + QStringLiteral("-move.png"));
    rest(view);
    for (int pass = 0; pass < 2; ++pass) {  // the first repaint at rest, then the one from its cache
        QPainter painter(&image);
        view.drawMap(painter);
        painter.end();
        image.save(stem + QStringLiteral("-rest%1.png").arg(pass));
    }
}

QString resourceDir() { return qEnvironmentVariable("TOVRAMERE_RESOURCES", TOVRAMERE_RESOURCE_DIR); }

void BM_FollowReaderToNextChapter(benchmark::State& state) {
    const QString kjv = resourceDir() + "/kjv_core.sqlite";
    if (!QFileInfo::exists(kjv) || !QFileInfo::exists(resourceDir() + "/geo.sqlite")) {
        state.SkipWithError("databases not built: run scripts/build-data.sh");
        return;
    }
    QTemporaryDir home;
    platform::Resources::setFolderOverride(resourceDir());
    platform::Settings::resetStandard(home.filePath("settings.json"));
    platform::Settings& settings = platform::Settings::standard();
    desk::ReaderModel reader(kjv, resourceDir() + "/Chapters", settings, false);
    desk::StoreRegistry stores(false);
    desk::LayoutController controller(reader, nullptr, stores, false);
    const layout_model::Pane pane(
        QUuid::createUuid(), {layout_model::TabDescriptor::make(layout_model::TabKind::map, {}, {}, {})}, 0);
    controller.replaceLayout(layout_model::Layout(layout_model::LayoutNode(pane)));
    controller.navigator().navigate(44, 13, 1, false);
    app::PaneEnvironment env{&controller, &settings, app::standardTabBodies(), {}};
    app::MapTabView map(env, pane, pane.tabs.first());
    map.resize(1440, 900);
    map.show();
    QCoreApplication::processEvents();
    DodozadAre::AtlasMapView* view = map.atlas()->view();
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        view->drawMap(painter);
    }
    std::vector<double> ms;
    std::vector<double> mainCpu;
    std::vector<double> restMs;
    // MAP_TAB_BENCH_DUMP=folder keeps each move's picture, and the picture once the map has come to
    // rest, for comparing the drawing of two builds (it slows the moves: not for timing).
    const QString dump = qEnvironmentVariable("MAP_TAB_BENCH_DUMP");
    const bool backToBack = qEnvironmentVariableIsSet("MAP_TAB_BENCH_BACK_TO_BACK");
    if (!backToBack) rest(*view);
    std::int64_t chapter = 13;
    double processCpu = 0;
    for (auto _ : state) {
        chapter = chapter == 28 ? 1 : chapter + 1;  // through Acts
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = cpuMillis(CLOCK_THREAD_CPUTIME_ID);
        const double processBefore = cpuMillis(CLOCK_PROCESS_CPUTIME_ID);
        followTo(controller, *view, image, chapter);
        ms.push_back(clock.nsecsElapsed() / 1e6);
        mainCpu.push_back(cpuMillis(CLOCK_THREAD_CPUTIME_ID) - cpuBefore);
        processCpu += cpuMillis(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
        if (qEnvironmentVariableIsSet("MAP_TAB_BENCH_TRACE"))
            std::fprintf(stderr, "Acts %d (zoom %.1f): %.2f ms, %.2f ms CPU\n", int(chapter), view->zoom(),
                         ms.back(), mainCpu.back());
        benchmark::DoNotOptimize(image.constBits());
        if (!dump.isEmpty())
            dumpMove(*view, image, dump + QStringLiteral("/acts-%1").arg(chapter, 2, 10, QChar('0')));
        else if (!backToBack) {
            rest(*view);
            // The repaint once the map rests, as the window's next paint would draw it.
            QElapsedTimer resting;
            resting.start();
            QPainter painter(&image);
            view->drawMap(painter);
            restMs.push_back(resting.nsecsElapsed() / 1e6);
        }
    }
    benchsupport::reportMillis(state, ms);
    // CPU time holds still on a loaded machine where the wall clock does not: the main thread's per
    // move, and the whole process's during the move (the helpers that draw off the main thread
    // included; not what they do while the reader reads).
    state.counters["main_cpu_median_ms"] = benchsupport::percentile(mainCpu, 0.50);
    state.counters["main_cpu_p95_ms"] = benchsupport::percentile(mainCpu, 0.95);
    state.counters["process_cpu_ms"] = processCpu / double(std::max<size_t>(ms.size(), 1));
    if (!restMs.empty()) state.counters["rest_repaint_p95_ms"] = benchsupport::percentile(restMs, 0.95);
    platform::Resources::setFolderOverride({});
}
BENCHMARK(BM_FollowReaderToNextChapter)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return benchsupport::runWidgetBenchmarks(argc, argv,
                                             [] { DodozadAre::Fonts::registerBundledFonts(resourceDir()); });
}
