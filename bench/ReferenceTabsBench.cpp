// The reference tabs on the real databases, each step through to the painted view. Run under a
// display (offscreen is enough): QT_QPA_PLATFORM=offscreen.
#include "BenchSupport.h"
#include "app/panes/StandardTabBodies.h"
#include "app/reference/DictionaryTabView.h"
#include "app/reference/LibraryTabView.h"
#include "app/reference/ProseView.h"
#include "app/reference/WorkbenchTabView.h"
#include "app/tabs/PaneEnvironment.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "layout_model/Layout.h"
#include "platform/AppPaths.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <memory>

namespace {

// The real desk models over the built resources, and one tab of a kind shown at a desk size.
struct RealDesk {
    // Destruction runs from the last member to the first, so env and the controller go before the
    // stores and the reader the controller was built on, and the temporary home goes last.
    QTemporaryDir home;
    std::unique_ptr<desk::ReaderModel> reader;
    std::unique_ptr<desk::StoreRegistry> stores;
    std::unique_ptr<desk::LayoutController> controller;
    layout_model::Pane pane;
    app::PaneEnvironment env;

    // Takes the one tab to show. The benchmark then builds the view itself from env, pane and the
    // pane's first tab, so no pane tree is made.
    explicit RealDesk(layout_model::TabDescriptor tab) {
        const QString resources = TOVRAMERE_RESOURCE_DIR;
        // These three process-wide settings come before any model is built, so that the models
        // start on the built databases and the temporary home.
        platform::Resources::setFolderOverride(resources);
        platform::AppPaths::setApplicationSupportOverride(home.path() + "/support");
        platform::Settings::resetStandard(home.path() + "/settings.json");
        reader = std::make_unique<desk::ReaderModel>(resources + "/kjv_core.sqlite", resources + "/Chapters",
                                                     platform::Settings::standard(), false);
        stores = std::make_unique<desk::StoreRegistry>(false);
        controller = std::make_unique<desk::LayoutController>(*reader, nullptr, *stores, false);
        // Kept as a member because the layout given to the controller and the view under test must
        // name the same pane and tab; the pane's id is random for each desk.
        pane = layout_model::Pane(QUuid::createUuid(), {std::move(tab)}, 0);
        controller->replaceLayout(layout_model::Layout(layout_model::LayoutNode(pane)));
        // Carries a raw pointer to the controller, so a view made from env must be destroyed
        // before this object. Declaring the view after the desk, as the benchmarks do, gives that
        // order.
        env = app::PaneEnvironment{
            controller.get(), &platform::Settings::standard(), app::standardTabBodies(), {}};
    }
    ~RealDesk() { platform::Resources::setFolderOverride({}); }
    // Static, so that a benchmark can check its database before it pays for a desk. The name comes
    // without a slash, and after a false return the run is already marked as skipped.
    static bool built(benchmark::State& state, const char* file) {
        if (QFile::exists(QStringLiteral(TOVRAMERE_RESOURCE_DIR) + "/" + file)) return true;
        state.SkipWithError("database not built");
        return false;
    }
};

void BM_DictionaryKeystroke(benchmark::State& state) {
    if (!RealDesk::built(state, "dictionaries.sqlite")) return;
    RealDesk desk(layout_model::TabDescriptor::make(layout_model::TabKind::dictionary, {}));
    app::DictionaryTabView view(desk.env, desk.pane, desk.pane.tabs.first());
    view.resize(1100, 700);
    view.show();
    QApplication::processEvents();
    // Two letters typed after the first, then one deleted; the wrap from ab back to a deletes
    // another. Each step differs from the one before, which matters because setting a line edit to
    // the text it already holds signals no change.
    const QStringList queries{"a", "ab", "abr", "ab"};
    std::size_t i = 0;
    for (auto _ : state) {
        view.field()->setText(queries.at(i++ % queries.size()));
        // A list view draws its rows in its viewport, so that is the widget to repaint; the paint
        // happens inside the call and is part of the measured time.
        view.list()->viewport()->repaint();
    }
}
BENCHMARK(BM_DictionaryKeystroke)->Unit(benchmark::kMillisecond);

void BM_LibraryOpenSection(benchmark::State& state) {
    if (!RealDesk::built(state, "library.sqlite")) return;
    RealDesk desk(layout_model::TabDescriptor::make(layout_model::TabKind::library, {}, std::nullopt,
                                                    {{"work", "treasury-of-david"}}));
    app::LibraryTabView view(desk.env, desk.pane, desk.pane.tabs.first());
    view.resize(1100, 700);
    view.show();
    QApplication::processEvents();
    // Psalm 23 and its neighbours, alternately.
    std::int64_t ord = 100;
    for (auto _ : state) {
        view.openSection(ord);
        // Goes 100, 104, 100 and so on, so that no iteration asks for the section that is already
        // open.
        ord = ord == 100 ? 104 : 100;
        // The layout the section asks for, the deferred activation of the pane and the paint of
        // what changed, as the event loop would run them next.
        QApplication::sendPostedEvents();
    }
}
BENCHMARK(BM_LibraryOpenSection)->Unit(benchmark::kMillisecond);

void BM_LibrarySearch(benchmark::State& state) {
    if (!RealDesk::built(state, "library.sqlite")) return;
    RealDesk desk(layout_model::TabDescriptor::make(layout_model::TabKind::library, {}, std::nullopt,
                                                    {{"work", "treasury-of-david"}}));
    app::LibraryTabView view(desk.env, desk.pane, desk.pane.tabs.first());
    view.resize(1100, 700);
    view.show();
    QApplication::processEvents();
    const QStringList queries{"shepherd", "still waters", "valley of the shadow"};
    std::size_t i = 0;
    for (auto _ : state) {
        view.setQuery(queries.at(i++ % queries.size()));
        // The search is started by its own call here, while the workbench benchmark goes straight
        // from setQuery to the paint.
        view.search();
        view.contentsList()->viewport()->repaint();
    }
    // Counts the hits of the last query run, which depends on the number of iterations: after 7 of
    // them it is shepherd, as 6 % 3 is 0.
    state.counters["hits"] = static_cast<double>(view.hits().size());
}
BENCHMARK(BM_LibrarySearch)->Unit(benchmark::kMillisecond);

void BM_WorkbenchKeystroke(benchmark::State& state) {
    if (!RealDesk::built(state, "strongs.sqlite")) return;
    RealDesk desk(layout_model::TabDescriptor::make(layout_model::TabKind::workbench, {}));
    app::WorkbenchTabView view(desk.env, desk.pane, desk.pane.tabs.first());
    view.resize(1100, 700);
    view.show();
    QApplication::processEvents();
    // Three English words and one Strong's number, so the average covers both ways of looking up
    // an entry.
    const QStringList queries{"love", "faith", "grace", "G25"};
    std::size_t i = 0;
    for (auto _ : state) {
        view.setQuery(queries.at(i++ % queries.size()));
        view.resultList()->viewport()->repaint();
    }
    state.counters["results"] = static_cast<double>(view.results().size());
}
BENCHMARK(BM_WorkbenchKeystroke)->Unit(benchmark::kMillisecond);

void BM_WorkbenchOpenManyOccurrences(benchmark::State& state) {
    if (!RealDesk::built(state, "strongs.sqlite")) return;
    RealDesk desk(layout_model::TabDescriptor::make(layout_model::TabKind::workbench, {}));
    app::WorkbenchTabView view(desk.env, desk.pane, desk.pane.tabs.first());
    view.resize(1100, 700);
    view.show();
    QApplication::processEvents();
    // G2316 (theos) and H430 (elohim) both occur well over a thousand times.
    const QStringList numbers{"G2316", "H430"};
    std::size_t i = 0;
    for (auto _ : state) {
        // The two numbers alternate, so each iteration replaces the entry shown instead of
        // selecting it again.
        view.select(numbers.at(i++ % numbers.size()));
        view.repaint();
    }
    // The total belongs to the last number selected: G2316 after an odd number of iterations, H430
    // after an even one.
    state.counters["occurrences"] = static_cast<double>(view.occurrenceTotal());
}
BENCHMARK(BM_WorkbenchOpenManyOccurrences)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runWidgetBenchmarks(argc, argv); }
