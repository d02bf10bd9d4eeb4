// The scripture tab's continuous column on the real databases: appending one chapter row (its
// fields built as the tab builds them, typeset and measured at 900 px) and the apparatus drawer's
// five queries for one chapter. Run under a display (offscreen is enough): QT_QPA_PLATFORM=offscreen.
#include "BenchSupport.h"
#include "RealDesk.h"
#include "app/panes/StandardTabBodies.h"
#include "app/scripture/ContinuousReadingView.h"
#include "app/scripture/ScriptureTabView.h"
#include "app/tabs/PaneEnvironment.h"
#include "corpus/VerseID.h"
#include "desk/DrawerContent.h"
#include "layout_model/Layout.h"
#include "platform/Settings.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QFile>

namespace {

bool databasesBuilt(benchmark::State& state) {
    const QString resources = TOVRAMERE_RESOURCE_DIR;
    if (QFile::exists(resources + "/kjv_core.sqlite") && QFile::exists(resources + "/apparatus.sqlite"))
        return true;
    state.SkipWithError("the databases are not built: run scripts/build-data.sh");
    return false;
}

// Appends the chapter after (book, range(1) - 1) to a column holding only that chapter: the row's
// fields (text, apparatus, callbacks), the row widget and its layout at the column's width, ready to
// be painted. The row lands below the screen, so its margin column is built when a scroll brings it
// in, not here.
void BM_AppendRow(benchmark::State& state) {
    if (!databasesBuilt(state)) return;
    benchsupport::RealDesk desk;
    platform::Settings& settings = platform::Settings::standard();
    settings.setValue(QStringLiteral("readingFlow"), QStringLiteral("continuous"));
    const corpus::ChapterRef start{state.range(0), state.range(1) - 1};
    const corpus::ChapterRef appended{state.range(0), state.range(1)};
    const corpus::ChapterRef elsewhere{1, 1};
    const auto tab = layout_model::TabDescriptor::make(
        layout_model::TabKind::scripture, QStringLiteral("kjv"),
        QString::number(corpus::VerseID::make(start.book, start.chapter, 1)));
    const layout_model::Pane pane(QUuid::createUuid(), {tab}, 0);
    app::PaneEnvironment env{desk.controller.get(), &settings, app::standardTabBodies(), {}};
    app::ScriptureTabView view(env, pane, tab);
    view.resize(900, 700);
    view.show();
    QApplication::processEvents();
    app::ContinuousReadingView* column = view.continuousView();
    if (!column) {
        state.SkipWithError("the scripture tab shows no continuous column");
        return;
    }
    double rowHeight = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Back to a column of the start chapter alone, laid out. No event is processed from here on,
        // so the column's own appearance check does not append behind the benchmark's back.
        column->resetToStart(elsewhere, false);
        column->resetToStart(start, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The start chapter's margin column and paint come before the clock runs, as they come
        // turns before the append in the reader's column: they are not the append's.
        // Its paint is whole only with the repaints its widgets post as they are shown.
        for (DodozadAre::FixedChapterView* row : column->rows()) row->textView()->buildMarginColumn();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        state.ResumeTiming();

        column->appendNextChapter();
        // What the event loop runs next, in its order: the row's showing, the layout passes (the
        // stack's, then the column's) in which the row is typeset at the column's width and the
        // column takes its height, the row's margin column and the appearance check.
        for (int pass = 0; pass < 3; ++pass) QCoreApplication::sendPostedEvents();
        DodozadAre::FixedChapterView* row = column->row(appended);
        benchmark::DoNotOptimize(rowHeight = row ? row->height() : 0);
        state.PauseTiming();
        // The row must have been shown at the column's width and at the height its text takes
        // there: a figure for anything less would not be the append's.
        const int width = column->viewport()->width();
        if (column->chapters().size() != 2 || !row || !row->isVisible() || row->width() != width ||
            row->height() != row->heightForWidth(width)) {
            state.SkipWithError("the appended row was not laid out at the column's width");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["row_px"] = rowHeight;
    state.counters["width_px"] = column->viewport()->width();
}
// John 4 after John 3; Psalm 119 after Psalm 118.
BENCHMARK(BM_AppendRow)->Args({43, 4})->Args({19, 119})->Unit(benchmark::kMillisecond);

// The drawer's five apparatus queries for one chapter (John 3; Genesis 10, the table of nations).
void BM_DrawerQueries(benchmark::State& state) {
    if (!databasesBuilt(state)) return;
    benchsupport::RealDesk desk;
    const corpus::ApparatusStore* store = desk.stores->apparatus();
    if (!store) {
        state.SkipWithError("no apparatus store");
        return;
    }
    desk::DrawerContent content;
    for (auto _ : state) {
        content = desk::DrawerContent::load(store, state.range(0), state.range(1));
        benchmark::DoNotOptimize(content);
    }
    state.counters["rows"] = double(content.profiles.size() + content.topics.size() + content.glosses.size() +
                                    content.people.size() + content.places.size());
}
BENCHMARK(BM_DrawerQueries)->Args({43, 3})->Args({1, 10})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runWidgetBenchmarks(argc, argv); }
