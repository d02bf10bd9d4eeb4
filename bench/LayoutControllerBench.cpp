#include "BenchSupport.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "layout_model/Layout.h"
#include "platform/AppPaths.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <memory>

// navigate() on the built scripture and Strong's databases, in a temporary home with its own
// vocab.sqlite, so the figure includes re-pointing tabs, persisting the position and counting every
// lemma of the chapter into the vocabulary store.
namespace {

struct Desk {
    QTemporaryDir home;
    std::unique_ptr<platform::Settings> settings;
    std::unique_ptr<desk::ReaderModel> reader;
    std::unique_ptr<desk::StoreRegistry> stores;
    std::unique_ptr<desk::LayoutController> controller;

    // uiTest: no vocabulary store and no saved position, to separate the cost of the writes.
    explicit Desk(bool uiTest) {
        platform::AppPaths::setApplicationSupportOverride(home.path() + "/support");
        platform::Resources::setFolderOverride(TOVRAMERE_RESOURCE_DIR);
        settings = std::make_unique<platform::Settings>(home.path() + "/settings.json");
        reader = std::make_unique<desk::ReaderModel>(QString(TOVRAMERE_RESOURCE_DIR) + "/kjv_core.sqlite",
                                                     QString(TOVRAMERE_RESOURCE_DIR) + "/Chapters", *settings,
                                                     uiTest);
        stores = std::make_unique<desk::StoreRegistry>(uiTest);
        controller = std::make_unique<desk::LayoutController>(*reader, nullptr, *stores, uiTest);
        controller->applyDesk(5);  // the workspace: scripture and commentary panes follow the reader
    }
    ~Desk() { platform::AppPaths::setApplicationSupportOverride({}); }
};

bool haveData(benchmark::State& state) {
    for (const char* name : {"kjv_core.sqlite", "strongs.sqlite"}) {
        if (!QFileInfo::exists(QString(TOVRAMERE_RESOURCE_DIR) + "/" + name)) {
            state.SkipWithError("build the corpus first: bash scripts/build-data.sh");
            return false;
        }
    }
    return true;
}

// Alternates Genesis 1 (about 90 distinct lemmas) and John 3 (about 150).
void navigateLoop(benchmark::State& state, bool uiTest) {
    if (!haveData(state)) return;
    Desk desk(uiTest);
    bool genesis = false;
    for (auto _ : state) {
        genesis = !genesis;
        if (genesis)
            desk.controller->navigator().navigate(1, 1, 1, true);
        else
            desk.controller->navigator().navigate(43, 3, 16, true);
    }
    // How many tabs follow the reader, as a check that the moves really re-point them.
    int following = 0;
    for (const auto& pane : desk.controller->layout().panes())
        for (const auto& tab : pane.tabs)
            following += tab.position == desk.controller->layout().panes().first().tabs.first().position;
    state.counters["following tabs"] = following;
}

void BM_NavigateWithVocabulary(benchmark::State& state) { navigateLoop(state, false); }
BENCHMARK(BM_NavigateWithVocabulary)->Unit(benchmark::kMillisecond);

void BM_NavigateWithoutWrites(benchmark::State& state) { navigateLoop(state, true); }
BENCHMARK(BM_NavigateWithoutWrites)->Unit(benchmark::kMicrosecond);

// A layout.json of 16,384 panes (no desk a reader makes): construction refuses it as damaged and
// starts on the seed desk. Goal: well under a second.
layout_model::LayoutNode manyPanes(int count) {
    if (count <= 1)
        return layout_model::Pane(
            QUuid::createUuid(),
            {layout_model::TabDescriptor::make(layout_model::TabKind::scripture, "kjv", "1001001")});
    return layout_model::LayoutNode(layout_model::Split{layout_model::Axis::horizontal, 0.5,
                                                        manyPanes(count / 2), manyPanes(count - count / 2)});
}

void BM_RefuseHugeLaunchLayout(benchmark::State& state) {
    Desk desk(true);
    const QString path = desk.home.path() + "/support/layout.json";
    QDir().mkpath(desk.home.path() + "/support");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return state.SkipWithError("cannot write layout.json");
    file.write(layout_model::Layout(1, manyPanes(16384)).encoded());
    file.close();
    state.counters["fileMB"] = double(QFileInfo(path).size()) / 1e6;
    for (auto _ : state) {
        desk::LayoutController controller(*desk.reader, nullptr, *desk.stores, false);
        if (controller.layout().panes().size() != 1) state.SkipWithError("the huge desk was not refused");
    }
}
BENCHMARK(BM_RefuseHugeLaunchLayout)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// The controller's save timer needs an event loop thread.
int main(int argc, char** argv) { return benchsupport::runCoreBenchmarks(argc, argv); }
