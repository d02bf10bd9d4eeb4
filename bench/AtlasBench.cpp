// Repaints of the atlas map at 1440 × 900 over the real geography database, drawn into an image
// as the window system would get them. Each benchmark paints once to warm the caches, then times
// every repaint; the counters give the median and the 95th percentile in milliseconds.
#include "BenchSupport.h"
#include "DodozadAre/AtlasConversion.h"
#include "DodozadAre/AtlasMapView.h"
#include "DodozadAre/Fonts.h"
#include "corpus/GeoStore.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <ctime>
#include <memory>

using namespace DodozadAre;

namespace {

QString resourceDir() { return qEnvironmentVariable("TOVRAMERE_RESOURCES", TOVRAMERE_RESOURCE_DIR); }

struct RealAtlas {
    std::unique_ptr<corpus::GeoStore> store;
    AtlasData data;
    QList<corpus::GeoJourney> journeys;
    QList<corpus::GeoEra> eras;
};

const RealAtlas* realAtlas() {
    static const std::unique_ptr<RealAtlas> atlas = []() -> std::unique_ptr<RealAtlas> {
        const QString path = resourceDir() + "/geo.sqlite";
        if (!QFileInfo::exists(path)) return nullptr;
        auto a = std::make_unique<RealAtlas>();
        a->store = std::make_unique<corpus::GeoStore>(path);
        a->data = atlasData(*a->store);
        a->journeys = a->store->journeys();
        a->eras = a->store->eras();
        return a;
    }();
    return atlas.get();
}

// The main thread's processor time: on a loaded machine the wall clock also counts the waits for
// a core, so both are reported.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void reportFrames(benchmark::State& state, const std::vector<double>& ms, const std::vector<double>& cpu) {
    if (ms.empty()) return;
    benchsupport::reportMillis(state, ms);
    state.counters["cpu_median_ms"] = benchsupport::percentile(cpu, 0.5);
    state.counters["cpu_p95_ms"] = benchsupport::percentile(cpu, 0.95);
}

// A view of the real data at 1440 × 900, or none (the benchmark is skipped) without the database.
std::unique_ptr<AtlasMapView> makeView(benchmark::State& state) {
    const RealAtlas* atlas = realAtlas();
    if (!atlas) {
        state.SkipWithError("geo.sqlite not built: run scripts/build-data.sh");
        return nullptr;
    }
    auto view = std::make_unique<AtlasMapView>();
    view->resize(1440, 900);
    view->setData(atlas->data);
    return view;
}

// Times `frames` repaints after one untimed warm-up paint, calling `step` before each one.
template <typename Step>
void timeRepaints(benchmark::State& state, AtlasMapView& view, Step step) {
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        view.drawMap(painter);
    }
    std::vector<double> ms, cpu;
    int frame = 0;
    for (auto _ : state) {
        step(frame++);
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = threadCpuMs();
        QPainter painter(&image);
        view.drawMap(painter);
        painter.end();
        ms.push_back(clock.nsecsElapsed() / 1e6);
        cpu.push_back(threadCpuMs() - cpuStart);
        benchmark::DoNotOptimize(image.constBits());
    }
    reportFrames(state, ms, cpu);
}

void BM_WholeExtentAtMinimumZoom(benchmark::State& state) {
    auto view = makeView(state);
    if (!view) return;
    view->setViewport(28, 33.5, 1);
    timeRepaints(state, *view, [](int) {});
}
BENCHMARK(BM_WholeExtentAtMinimumZoom)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_DefaultViewWithTerrainEraAndPlaces(benchmark::State& state) {
    auto view = makeView(state);
    if (!view) return;
    for (const corpus::GeoEra& era : realAtlas()->eras)
        if (era.id == "united-kingdom") view->setEra(atlasEra(era));
    timeRepaints(state, *view, [](int) {});
}
BENCHMARK(BM_DefaultViewWithTerrainEraAndPlaces)->Unit(benchmark::kMillisecond)->Iterations(30);

// The reader picks another era at rest: the first repaint after each choice.
void BM_EraChosenAtRest(benchmark::State& state) {
    auto view = makeView(state);
    if (!view) return;
    QList<AtlasEra> eras;
    for (const corpus::GeoEra& era : realAtlas()->eras)
        if (era.id == "united-kingdom" || era.id == "roman") eras.append(atlasEra(era));
    if (eras.size() < 2)
        for (const corpus::GeoEra& era : realAtlas()->eras.mid(0, 2)) eras.append(atlasEra(era));
    if (eras.size() < 2) {
        state.SkipWithError("fewer than two eras in geo.sqlite");
        return;
    }
    timeRepaints(state, *view, [&](int frame) { view->setEra(eras[frame % 2]); });
}
BENCHMARK(BM_EraChosenAtRest)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PaulsJourneyToRomeAtZoom38(benchmark::State& state) {
    auto view = makeView(state);
    if (!view) return;
    for (const corpus::GeoJourney& journey : realAtlas()->journeys) {
        if (journey.id != "rome") continue;
        view->setJourney(atlasJourney(journey.name, journey.points));
        view->setActiveWaypointOrd(journey.points.at(journey.points.size() / 2).ord);
        QList<AtlasPlace> stops;
        for (const auto& p : journey.points) stops.append({0, p.name, p.lat, p.lon, "", 0});
        view->fit(stops);
        view->setViewport(view->centerLon(), view->centerLat(), 38);
    }
    timeRepaints(state, *view, [](int) {});
}
BENCHMARK(BM_PaulsJourneyToRomeAtZoom38)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_JerusalemAtZoom220(benchmark::State& state) {
    auto view = makeView(state);
    if (!view) return;
    view->setViewport(35.235, 31.778, 220);
    timeRepaints(state, *view, [](int) {});
}
BENCHMARK(BM_JerusalemAtZoom220)->Unit(benchmark::kMillisecond)->Iterations(30);

// A drag of 60 steps of (12, 5) points across the default view and back, one repaint per step.
void BM_Drag60Steps(benchmark::State& state) {
    auto view = makeView(state);
    if (!view) return;
    AtlasMapView* v = view.get();
    timeRepaints(state, *view, [v](int frame) {
        const double direction = (frame / 60) % 2 == 0 ? 1 : -1;
        v->setViewport(v->centerLon() - direction * 12 / v->zoom(),
                       v->centerLat() + direction * 5 / (v->zoom() * AtlasMapView::latScale()), v->zoom());
    });
}
BENCHMARK(BM_Drag60Steps)->Unit(benchmark::kMillisecond)->Iterations(60);

// A wheel zoom, 8 notches in (four times the scale) and 8 out, five times: every repaint at a new
// zoom, so the base map is drawn each time over the underlay stretched or taken from the worker.
void BM_WheelZoom8Notches(benchmark::State& state) {
    auto view = makeView(state);
    if (!view) return;
    AtlasMapView* v = view.get();
    v->setViewport(35.2, 32, 60);
    timeRepaints(state, *view, [v](int frame) {
        const double notch = AtlasMapView::wheelNotchFactor;
        v->zoomAt(frame % 16 < 8 ? notch : 1 / notch, QPointF(720, 450));
    });
}
BENCHMARK(BM_WheelZoom8Notches)->Unit(benchmark::kMillisecond)->Iterations(80);

}  // namespace

// The view is a widget: a QApplication on the offscreen platform, with the bundled fonts.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return benchsupport::runWidgetBenchmarks(argc, argv, [] { Fonts::registerBundledFonts(resourceDir()); });
}
