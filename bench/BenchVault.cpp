/*
 * Makes a temporary vault of generated notes and opens it in a real vault model, so that
 * benchmarks start from a finished scan. The files are written first, then the support folder and
 * settings are redirected, and only then is the model made on those settings. The widget entry
 * point fixes the offscreen platform before Qt starts.
 */
#include "BenchVault.h"

#include "BenchSupport.h"
#include "VaultKit/BookTable.h"
#include "platform/AppPaths.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdlib>

namespace benchsupport {

GeneratedVault::GeneratedVault(int count, const std::function<QString(int)>& text,
                               const std::function<void(const QString& root)>& extra) {
    const QString root = dir.path() + "/vault";
    for (int i = 0; i < count; ++i) {
        const QString folder = root + QString("/topic-%1").arg(i % 40);
        QDir().mkpath(folder);
        QFile file(folder + QString("/Note %1.md").arg(i));
        if (!file.open(QIODevice::WriteOnly)) std::abort();
        file.write(text(i).toUtf8());
    }
    if (extra) extra(root);
    platform::AppPaths::setApplicationSupportOverride(dir.path() + "/support");
    platform::Settings::resetStandard(dir.path() + "/settings.json");
    model = std::make_unique<VaultKit::VaultModel>(platform::Settings::standard());
    model->openVault(root);
    QElapsedTimer timer;
    timer.start();
    // Events are handled while waiting, so work the scan posts to this thread can run. After two
    // minutes the wait ends even if the scan has not.
    while (model->isScanning() && timer.elapsed() < 120'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

int runVaultWidgetBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return runWidgetBenchmarks(argc, argv, [] {
        platform::Resources::setFolderOverride(TOVRAMERE_RESOURCE_DIR);
        VaultKit::BookTable::shared();
    });
}

}  // namespace benchsupport
