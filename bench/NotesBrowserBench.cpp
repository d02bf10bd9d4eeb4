// The notes browser over a vault of 10,000 notes: its first open in Recent mode (the tab built and
// shown, the recency list with it) and the Recent list rebuilt as after an outside change or an
// autosave (goal: 100 ms each).
#include "BenchSupport.h"
#include "BenchVault.h"
#include "VaultKit/BookTable.h"
#include "VaultKit/VaultModel.h"
#include "app/vault/NotesBrowserTabView.h"
#include "layout_model/TabDescriptor.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <benchmark/benchmark.h>
#include <QApplication>

namespace {

constexpr int noteCount = 10'000;

benchsupport::GeneratedVault& vault() {
    static benchsupport::GeneratedVault instance(noteCount, [](int i) {
        return QString("# Note %1\n\nReading Rom 8:28 beside [[Note %2]]. #study\n")
            .arg(i)
            .arg((i * 7) % noteCount);
    });
    return instance;
}

const layout_model::TabDescriptor& notesTab() {
    static const auto tab = layout_model::TabDescriptor::make(layout_model::TabKind::notes, {});
    return tab;
}

void BM_FirstBrowserOpen(benchmark::State& state) {
    VaultKit::VaultModel* model = vault().model.get();
    for (auto _ : state) {
        app::NotesBrowserTabView browser(nullptr, model, QUuid::createUuid(), notesTab());
        browser.resize(1000, 800);
        browser.show();
        QCoreApplication::processEvents();
        if (browser.rows().isEmpty()) state.SkipWithError("no rows");
        benchmark::DoNotOptimize(browser.rows().size());
    }
}
BENCHMARK(BM_FirstBrowserOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RecentAfterAChange(benchmark::State& state) {
    VaultKit::VaultModel* model = vault().model.get();
    app::NotesBrowserTabView browser(nullptr, model, QUuid::createUuid(), notesTab());
    browser.resize(1000, 800);
    browser.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        // What a pass's end makes the browser do: the Recent list built again.
        browser.setMode(app::NotesBrowserTabView::Mode::folders);
        browser.setMode(app::NotesBrowserTabView::Mode::recent);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(browser.rows().size());
    }
}
BENCHMARK(BM_RecentAfterAChange)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return benchsupport::runWidgetBenchmarks(argc, argv, [] {
        platform::Resources::setFolderOverride(TOVRAMERE_RESOURCE_DIR);
        VaultKit::BookTable::shared();
    });
}
