// The reading view's popovers on the real databases: resolving every word of John 3:16 for the
// word study, and a request through to the painted cross-references of John 3:16 and interlinear
// view of Esther 8:9 (the longest verse). Run under a display (offscreen is enough):
// QT_QPA_PLATFORM=offscreen.
#include "BenchSupport.h"
#include "DodozadAre/RailTextView.h"
#include "app/popovers/CrossRefsPresenter.h"
#include "app/popovers/InterlinearPresenter.h"
#include "app/scripture/ScripturePopoverPresenter.h"
#include "corpus/StrongsStore.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "desk/WordStudyResolution.h"
#include "layout_model/Layout.h"
#include "platform/Popover.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QTemporaryDir>
#include <memory>

namespace {

const QString resources = TOVRAMERE_RESOURCE_DIR;

// Appends each name to the resource folder, hence the leading slashes. The first missing database
// marks the run as skipped with an error, and the false return lets the caller leave before it
// opens any store.
bool built(benchmark::State& state) {
    for (const char* name : {"/kjv_core.sqlite", "/strongs.sqlite", "/apparatus.sqlite"}) {
        if (QFile::exists(resources + name)) continue;
        state.SkipWithError("databases not built");
        return false;
    }
    return true;
}

void BM_WordStudyResolveJohn316(benchmark::State& state) {
    if (!built(state)) return;
    corpus::StrongsStore strongs(resources + "/strongs.sqlite");
    QStringList words;
    // The verse key packs book, chapter and verse in decimal: 43 * 1000000 + 3 * 1000 + 16 gives
    // 43003016.
    for (const corpus::TaggedWord& w : strongs.taggedWords(43003016)) words << w.word;
    // One iteration resolves one word and the index wraps round, so the reported time is an
    // average over the verse's words.
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            desk::WordStudyResolution::resolve(words.at(i++ % words.size()), 43003016, strongs));
    }
    state.counters["words"] = static_cast<double>(words.size());
}
BENCHMARK(BM_WordStudyResolveJohn316)->Unit(benchmark::kMillisecond);

// A desk over the real databases with a shown view to anchor the popovers in.
struct Desk {
    // Members are destroyed in reverse order: the view and the controller go before the stores and
    // the reader the controller was built on, and the temporary folder goes last.
    QTemporaryDir home;
    std::unique_ptr<desk::ReaderModel> reader;
    std::unique_ptr<desk::StoreRegistry> stores;
    std::unique_ptr<desk::LayoutController> controller;
    DodozadAre::RailTextView view;

    Desk() {
        // The resource folder and the standard settings are process-wide and must be set before
        // the models are built, since the reader is handed the standard settings on construction.
        platform::Resources::setFolderOverride(resources);
        platform::Settings::resetStandard(home.path() + "/settings.json");
        reader = std::make_unique<desk::ReaderModel>(resources + "/kjv_core.sqlite", resources + "/Chapters",
                                                     platform::Settings::standard(), false);
        stores = std::make_unique<desk::StoreRegistry>(false);
        controller = std::make_unique<desk::LayoutController>(*reader, nullptr, *stores, true);
        view.resize(800, 600);
        view.show();
        // Delivers the events of showing the view now, so that they do not fall into the first
        // timed iteration.
        QApplication::processEvents();
    }
    ~Desk() { platform::Resources::setFolderOverride({}); }
    // The popovers of the desk's scripture tab.
    app::ScripturePopoverPresenter popovers() {
        return app::ScripturePopoverPresenter(
            {*controller, controller->layout().panes().first().id, platform::Settings::standard()});
    }
};

void BM_CrossRefsJohn316ToPainted(benchmark::State& state) {
    if (!built(state)) return;
    Desk desk;
    auto& presenter = app::CrossRefsPresenter::shared();
    for (auto _ : state) {
        desk.popovers().showCrossReferences({43, 3, 16}, {QRectF(40, 40, 300, 20), &desk.view});
        // repaint() paints at once, where update() would only queue the paint and could leave it
        // outside the measured time.
        presenter.popover()->repaint();
        presenter.content()->repaint();
    }
    state.counters["chips"] = static_cast<double>(presenter.content()->chips().size());
    // The popover belongs to the shared presenter and not to this desk, so it is hidden while the
    // view it is anchored to still exists.
    presenter.popover()->hide();
}
BENCHMARK(BM_CrossRefsJohn316ToPainted)->Unit(benchmark::kMillisecond);

void BM_InterlinearEsther89ToPainted(benchmark::State& state) {
    if (!built(state)) return;
    Desk desk;
    auto& presenter = app::InterlinearPresenter::shared();
    for (auto _ : state) {
        desk.popovers().showInterlinear({17, 8, 9}, {QRectF(40, 40, 300, 20), &desk.view});
        presenter.popover()->repaint();
        presenter.content()->repaint();
    }
    // Read after the loop, so it counts the buttons of the last view shown; every iteration asks
    // for the same verse.
    state.counters["numbers"] = static_cast<double>(presenter.content()->numberButtons().size());
    presenter.popover()->hide();
}
BENCHMARK(BM_InterlinearEsther89ToPainted)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runWidgetBenchmarks(argc, argv); }
