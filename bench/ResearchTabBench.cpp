// The research tab rebuilding its list for the full results of "shepherd" on the real databases,
// beyond the search itself: the sections' widgets built, the old ones deleted, the list laid out and
// its visible part painted. Run under a display (offscreen is enough): QT_QPA_PLATFORM=offscreen.
#include "BenchSupport.h"
#include "RealDesk.h"
#include "app/panes/StandardTabBodies.h"
#include "app/research/ResearchTabView.h"
#include "app/tabs/PaneEnvironment.h"
#include "layout_model/Layout.h"
#include "platform/Settings.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QFile>
#include <QLayout>
#include <QScrollArea>

namespace {

void flush(QWidget& view) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    view.repaint();
}

// range(0): the scope whose list is rebuilt (0 all, 1 scripture), coming from the other one.
void BM_ResearchListRebuild(benchmark::State& state) {
    const QString resources = TOVRAMERE_RESOURCE_DIR;
    if (!QFile::exists(resources + "/kjv_core.sqlite")) {
        state.SkipWithError("kjv_core.sqlite is not built: run scripts/build-data.sh");
        return;
    }
    benchsupport::RealDesk desk;
    platform::Settings& settings = platform::Settings::standard();
    const auto tab = layout_model::TabDescriptor::make(layout_model::TabKind::search, {}, {},
                                                       {{QStringLiteral("q"), QStringLiteral("shepherd")}});
    const layout_model::Pane pane(QUuid::createUuid(), {tab}, 0);
    app::PaneEnvironment env{desk.controller.get(), &settings, app::standardTabBodies(), {}};
    app::ResearchTabView view(env, pane, tab);
    view.resize(700, 900);
    view.show();
    view.debounceTimer().stop();
    view.submitQuery();
    while (view.searching()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    flush(view);
    using Scope = desk::ResearchScope;
    const Scope target = state.range(0) == 0 ? Scope::all : Scope::scripture;
    const Scope other = target == Scope::all ? Scope::scripture : Scope::all;
    for (auto _ : state) {
        state.PauseTiming();
        view.setScope(other);
        flush(view);
        state.ResumeTiming();
        view.setScope(target);
        flush(view);
    }
    state.counters["verses"] = double(view.results().verses.size());
    state.counters["sections"] = double(view.sections().size());
}
BENCHMARK(BM_ResearchListRebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runWidgetBenchmarks(argc, argv); }
