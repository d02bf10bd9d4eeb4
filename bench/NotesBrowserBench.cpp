// The notes browser over a vault of 10,000 notes: its first open in Recent mode (the tab built and
// shown, the recency list with it) and the Recent list taken again after a note changed on disk
// (goal: 100 ms each).
#include "BenchSupport.h"
#include "BenchVault.h"
#include "VaultKit/VaultModel.h"
#include "app/notes/NoteListView.h"
#include "app/notes/NotesBrowserTabView.h"
#include "layout_model/TabDescriptor.h"
#include "platform/Settings.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>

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

int shownRows(const app::NotesBrowserTabView& browser) { return browser.noteList()->model()->rowCount(); }

void BM_FirstBrowserOpen(benchmark::State& state) {
    VaultKit::VaultModel* model = vault().model.get();
    for (auto _ : state) {
        app::NotesBrowserTabView browser(nullptr, model, QUuid::createUuid(), notesTab());
        browser.resize(1000, 800);
        browser.show();
        QCoreApplication::processEvents();
        if (shownRows(browser) != noteCount) state.SkipWithError("not every note listed");
    }
}
BENCHMARK(BM_FirstBrowserOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

// A note appended to on disk: the pass that follows ends with the browser taking the new Recent
// list. Timed from the end of the pass to the list drawn again, not the pass itself.
void BM_RecentAfterAChange(benchmark::State& state) {
    VaultKit::VaultModel* model = vault().model.get();
    QElapsedTimer clock;
    QObject first;  // connected before the browser is: runs first when the pass ends
    QObject::connect(model, &VaultKit::VaultModel::revisionChanged, &first, [&clock] { clock.start(); });
    app::NotesBrowserTabView browser(nullptr, model, QUuid::createUuid(), notesTab());
    browser.resize(1000, 800);
    browser.show();
    QCoreApplication::processEvents();
    double seconds = -1;
    QObject last;
    QObject::connect(model, &VaultKit::VaultModel::revisionChanged, &last, [&] {
        browser.noteList()->viewport()->repaint();
        seconds = double(clock.nsecsElapsed()) / 1e9;
    });
    int round = 0;
    for (auto _ : state) {
        const int i = (++round * 7919) % noteCount;
        const QString relPath = QString("topic-%1/Note %2.md").arg(i % 40).arg(i);
        seconds = -1;
        model->appendToNote(relPath, "\nAnd more.\n");
        QElapsedTimer wait;
        wait.start();
        while (seconds < 0 && wait.elapsed() < 120'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (seconds < 0) {
            state.SkipWithError("no pass");
            break;
        }
        state.SetIterationTime(seconds);
        const auto rows = browser.rows();
        if (rows.isEmpty() || rows.first().note.relPath != relPath)
            state.SkipWithError("the note did not move up");
    }
}
BENCHMARK(BM_RecentAfterAChange)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runVaultWidgetBenchmarks(argc, argv); }
