// One keystroke in the Topics tab's filter over every topic of the real apparatus database, through
// to the painted list. Run under a display (offscreen is enough): QT_QPA_PLATFORM=offscreen.
#include "BenchSupport.h"
#include "app/panes/StandardTabBodies.h"
#include "app/tabs/PaneEnvironment.h"
#include "app/topics/TopicsTabView.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "layout_model/Layout.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>

namespace {

// Setup, the first show and the topic count stay outside the timed loop, so an iteration holds
// just one text change and one repaint.
void BM_TopicsFilterKeystroke(benchmark::State& state) {
    const QString resources = TOVRAMERE_RESOURCE_DIR;
    // Checked before the folder override is set, so this early return has nothing to undo.
    if (!QFile::exists(resources + "/apparatus.sqlite")) {
        state.SkipWithError("apparatus.sqlite not built");
        return;
    }
    // Locals are destroyed in reverse order: the view goes before the env and controller it was
    // given, and this folder goes last.
    QTemporaryDir home;
    platform::Resources::setFolderOverride(resources);
    platform::Settings::resetStandard(home.path() + "/settings.json");
    platform::Settings& settings = platform::Settings::standard();
    desk::ReaderModel reader(resources + "/kjv_core.sqlite", resources + "/Chapters", settings, false);
    desk::StoreRegistry stores(false);
    desk::LayoutController controller(reader, nullptr, stores, false);
    const layout_model::Pane pane(
        QUuid::createUuid(), {layout_model::TabDescriptor::make(layout_model::TabKind::topics, {}, {}, {})},
        0);
    app::PaneEnvironment env{&controller, &settings, app::standardTabBodies(), {}};
    app::TopicsTabView view(env, pane, pane.tabs.first());
    view.resize(1000, 700);
    view.show();
    // Handles the events that showing the window queued, so the first iteration does not pay for
    // them.
    QApplication::processEvents();
    // Typing "gra", then taking the last letter back, alternately.
    const QStringList queries{"g", "gr", "gra", "gr"};
    // Runs on across iterations: i = 3 gives "gr", i = 4 wraps to "g", so each setText differs
    // from the text before it and counts as a change.
    std::size_t i = 0;
    for (auto _ : state) {
        view.filterField()->setText(queries.at(i++ % queries.size()));
        // repaint() paints before it returns; update() would only queue the paint, outside the
        // measured time.
        view.list()->viewport()->repaint();
    }
    state.counters["topics"] = static_cast<double>(app::TopicsTabView::allTopics(controller).size());
    platform::Resources::setFolderOverride({});
}
BENCHMARK(BM_TopicsFilterKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

// Widgets need a QApplication first, which BENCHMARK_MAIN would not create.
int main(int argc, char** argv) { return benchsupport::runWidgetBenchmarks(argc, argv); }
