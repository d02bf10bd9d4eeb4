// A move of the reader to another chapter until the map tab has repainted on its new focus, over the
// real databases at 1440 × 900. The counters give the median and the 95th percentile in milliseconds.
#include "BenchSupport.h"
#include "DodozadAre/AtlasMapView.h"
#include "DodozadAre/Fonts.h"
#include "app/atlas/MapTabView.h"
#include "app/panes/StandardTabBodies.h"
#include "app/tabs/PaneEnvironment.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "layout_model/Layout.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>

namespace {

QString resourceDir() { return qEnvironmentVariable("TOVRAMERE_RESOURCES", TOVRAMERE_RESOURCE_DIR); }

void BM_FollowReaderToNextChapter(benchmark::State& state) {
    const QString kjv = resourceDir() + "/kjv_core.sqlite";
    if (!QFileInfo::exists(kjv) || !QFileInfo::exists(resourceDir() + "/geo.sqlite")) {
        state.SkipWithError("databases not built: run scripts/build-data.sh");
        return;
    }
    QTemporaryDir home;
    platform::Resources::setFolderOverride(resourceDir());
    platform::Settings::resetStandard(home.filePath("settings.json"));
    platform::Settings& settings = platform::Settings::standard();
    desk::ReaderModel reader(kjv, resourceDir() + "/Chapters", settings, false);
    desk::StoreRegistry stores(false);
    desk::LayoutController controller(reader, nullptr, stores, false);
    const layout_model::Pane pane(
        QUuid::createUuid(), {layout_model::TabDescriptor::make(layout_model::TabKind::map, {}, {}, {})}, 0);
    controller.replaceLayout(layout_model::Layout(layout_model::LayoutNode(pane)));
    controller.navigate(44, 13, 1, false);
    app::PaneEnvironment env{&controller, &settings, app::standardTabBodies(), {}};
    app::MapTabView map(env, pane, pane.tabs.first());
    map.resize(1440, 900);
    map.show();
    QCoreApplication::processEvents();
    DodozadAre::AtlasMapView* view = map.atlas()->view();
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        view->drawMap(painter);
    }
    std::vector<double> ms;
    std::int64_t chapter = 13;
    for (auto _ : state) {
        chapter = chapter == 28 ? 1 : chapter + 1;  // through Acts
        QElapsedTimer clock;
        clock.start();
        controller.navigate(44, chapter, 1, false);
        QPainter painter(&image);
        view->drawMap(painter);
        painter.end();
        ms.push_back(clock.nsecsElapsed() / 1e6);
        benchmark::DoNotOptimize(image.constBits());
    }
    benchsupport::reportMillis(state, ms);
    platform::Resources::setFolderOverride({});
}
BENCHMARK(BM_FollowReaderToNextChapter)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return benchsupport::runWidgetBenchmarks(argc, argv,
                                             [] { DodozadAre::Fonts::registerBundledFonts(resourceDir()); });
}
