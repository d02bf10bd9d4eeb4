// The commentary views on the real commentary database, through to the painted widgets. Run under a
// display (offscreen is enough): QT_QPA_PLATFORM=offscreen.
#include "BenchSupport.h"
#include "app/commentary/CommentaryTabView.h"
#include "app/commentary/CompareCommentaryView.h"
#include "app/panes/StandardTabBodies.h"
#include "app/popovers/CommentaryPopoverPresenter.h"
#include "app/tabs/PaneEnvironment.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "layout_model/Layout.h"
#include "platform/Popover.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <memory>

namespace {

using layout_model::TabDescriptor;
using layout_model::TabKind;

// The desk over the built databases with one pane holding `tab`.
struct Desk {
    // Members are destroyed in reverse order, so the controller goes before the stores and the
    // reader it was built on, and the temporary folder goes last. Keep this order when adding a
    // member.
    QTemporaryDir home;
    std::unique_ptr<desk::ReaderModel> reader;
    std::unique_ptr<desk::StoreRegistry> stores;
    std::unique_ptr<desk::LayoutController> controller;
    layout_model::Pane pane;
    app::PaneEnvironment env;

    // Builds the objects in the order they depend on one another. On false the benchmark is
    // already marked as skipped and the controller is still null, so the caller must return
    // without touching the desk.
    bool open(benchmark::State& state, const TabDescriptor& tab) {
        const QString resources = TOVRAMERE_RESOURCE_DIR;
        if (!QFile::exists(resources + "/commentary.sqlite")) {
            state.SkipWithError("commentary.sqlite not built");
            return false;
        }
        platform::Resources::setFolderOverride(resources);
        platform::Settings::resetStandard(home.path() + "/settings.json");
        platform::Settings& settings = platform::Settings::standard();
        reader = std::make_unique<desk::ReaderModel>(resources + "/kjv_core.sqlite", resources + "/Chapters",
                                                     settings, false);
        stores = std::make_unique<desk::StoreRegistry>(false);
        controller = std::make_unique<desk::LayoutController>(*reader, nullptr, *stores, false);
        // The same pane goes into the controller's layout and stays here, so a view built from
        // `pane` belongs to a pane the controller knows.
        pane = layout_model::Pane(QUuid::createUuid(), {tab}, 0);
        controller->replaceLayout(layout_model::Layout(layout_model::LayoutNode(pane)));
        env = app::PaneEnvironment{controller.get(), &settings, app::standardTabBodies(), {}};
        return true;
    }
    // The folder override is shared by the whole process, so it is cleared here, also when open()
    // gave up early.
    ~Desk() { platform::Resources::setFolderOverride({}); }
};

// The reader moving between two verses of one Matthew Henry note on John 3.
void BM_VisibleVerseInsideOneNote(benchmark::State& state) {
    Desk desk;
    // Verse ids are book × 1,000,000 + chapter × 1,000 + verse: 43003000 is John 3 with no verse,
    // 43003003 is John 3:3.
    const TabDescriptor tab = TabDescriptor::make(TabKind::commentary, {}, QStringLiteral("43003000"),
                                                  {{"follow", "1"}, {"source", "mhcc"}});
    if (!desk.open(state, tab)) return;
    app::CommentaryTabView view(desk.env, desk.pane, tab);
    view.resize(700, 800);
    view.show();
    // The first verse is set and the pending events are handled before the loop, which keeps the
    // first display out of the measured time.
    desk.controller->setVisibleVerseID(43003003);
    QApplication::processEvents();
    // Starts at 4 because verse 3 is already set; swapping 4 and 5 makes each iteration a change
    // of verse. Nothing is repainted and no events are handled in the loop, so only what the call
    // does before returning is timed.
    std::int64_t verse = 4;
    for (auto _ : state) {
        desk.controller->setVisibleVerseID(43003000 + verse);
        verse = verse == 4 ? 5 : 4;
    }
}
BENCHMARK(BM_VisibleVerseInsideOneNote)->Unit(benchmark::kMicrosecond);

// Following the reader from John 3 to John 4 and back, to the painted column.
void BM_ChapterChange(benchmark::State& state) {
    Desk desk;
    const TabDescriptor tab = TabDescriptor::make(TabKind::commentary, {}, QStringLiteral("43003000"),
                                                  {{"follow", "1"}, {"source", "mhcc"}});
    if (!desk.open(state, tab)) return;
    app::CommentaryTabView view(desk.env, desk.pane, tab);
    view.resize(700, 800);
    view.show();
    QApplication::processEvents();
    // The tab opens on John 3, so going to chapter 4 first makes the very first iteration a real
    // change.
    bool four = true;
    for (auto _ : state) {
        desk.controller->setVisibleVerseID(four ? 43004001 : 43003001);
        // repaint() paints before it returns, which puts the painting inside the iteration;
        // update() would only queue it.
        view.column()->viewport()->repaint();
        four = !four;
    }
}
BENCHMARK(BM_ChapterChange)->Unit(benchmark::kMillisecond);

// Psalm 119 of the Treasury of David, from a new tab to its first paint.
void BM_Psalm119FirstPaint(benchmark::State& state) {
    Desk desk;
    const TabDescriptor tab =
        TabDescriptor::make(TabKind::commentary, {}, QStringLiteral("19119000"), {{"source", "tdavid"}});
    if (!desk.open(state, tab)) return;
    for (auto _ : state) {
        // The view is new in each iteration while the desk stays the same, so opening the desk is
        // not part of the time.
        app::CommentaryTabView view(desk.env, desk.pane, tab);
        view.resize(700, 800);
        view.show();
        view.column()->viewport()->repaint();
        // Hiding comes after the first paint, so the clock is stopped around it.
        state.PauseTiming();
        view.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Psalm119FirstPaint)->Unit(benchmark::kMillisecond);

// A keystroke in the comparison's find box over four columns on John 3:16, to the painted columns.
void BM_CompareFindKeystroke(benchmark::State& state) {
    Desk desk;
    const TabDescriptor tab = TabDescriptor::make(
        TabKind::commentary, {}, QStringLiteral("43003016"),
        {{"compare", "1"}, {"compareVerse", "43003016"}, {"compareSources", "mhcc,scofield,tdavid"}});
    if (!desk.open(state, tab)) return;
    app::CommentaryTabView view(desk.env, desk.pane, tab);
    view.resize(1400, 800);
    view.show();
    QApplication::processEvents();
    // Fetched after the view is shown and the pending events are handled, then kept for the whole
    // loop.
    app::CompareCommentaryView* compare = view.comparison();
    // Neighbouring terms differ by one letter, also where the list wraps from "love" to "lov", so
    // each iteration changes the search as one typed or deleted letter would.
    const QStringList finds{"lov", "love", "loved", "love"};
    std::size_t i = 0;
    for (auto _ : state) {
        compare->setFind(finds.at(i++ % finds.size()));
        compare->repaint();
    }
    // Reported beside the time because the cost depends on the columns shown, and runs with
    // different counts do not compare.
    state.counters["columns"] = double(compare->shownColumns().size());
}
BENCHMARK(BM_CompareFindKeystroke)->Unit(benchmark::kMillisecond);

// A verse-number click on Romans 1:16 to the painted commentary peek.
void BM_VerseNumberToPeek(benchmark::State& state) {
    Desk desk;
    const TabDescriptor tab = TabDescriptor::make(TabKind::scripture, {}, QStringLiteral("45001016"), {});
    if (!desk.open(state, tab)) return;
    QWidget anchor;
    anchor.resize(400, 300);
    anchor.show();
    auto& presenter = app::CommentaryPopoverPresenter::shared();
    for (auto _ : state) {
        // Book 45, chapter 1, verse 16 is the tab's own 45001016. The popover is not closed
        // between iterations, so from the second one on, show() is called with the previous peek
        // not dismissed.
        presenter.show(45, 1, 16, *desk.controller, *desk.stores->commentary(),
                       app::CommentaryPopoverView::Mode::Kind::peek, &anchor, QRect(20, 20, 12, 12),
                       platform::Settings::standard());
        presenter.popover()->repaint();
    }
    // The presenter is shared and outlives this function, while the anchor and the desk are
    // locals, so the popover is closed before they are destroyed.
    presenter.popover()->close();
}
BENCHMARK(BM_VerseNumberToPeek)->Unit(benchmark::kMillisecond);

}  // namespace

// No set-up function is passed, because Desk::open sets the resource folder for each benchmark.
// Nor is a platform chosen here, so the environment or Qt's default decides it.
int main(int argc, char** argv) { return benchsupport::runWidgetBenchmarks(argc, argv); }
