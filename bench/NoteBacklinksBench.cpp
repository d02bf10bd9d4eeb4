// The backlinks and mentions section of a note tab over a vault of 10,000 notes: the three index
// queries (the note's row, its linking notes, the mention search) and the widgets built from them,
// as every evaluation of the tab runs them (goal: 10 ms).
#include "BenchSupport.h"
#include "VaultKit/BookTable.h"
#include "VaultKit/VaultModel.h"
#include "app/tabs/NoteBacklinks.h"
#include "platform/AppPaths.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int noteCount = 10'000;

struct Vault {
    QTemporaryDir dir;
    std::unique_ptr<VaultKit::VaultModel> model;
    Vault() {
        const QString root = dir.path() + "/vault";
        for (int i = 0; i < noteCount; ++i) {
            const QString folder = root + QString("/topic-%1").arg(i % 40);
            QDir().mkpath(folder);
            QFile file(folder + QString("/Note %1.md").arg(i));
            if (!file.open(QIODevice::WriteOnly)) std::abort();
            // Every 500th note links to "Grace Abounding"; every 700th mentions it without a link.
            QString text = QString(
                               "# Note %1\n\nReading Rom 8:28 beside [[Note %2]]. #study\n\n"
                               "The grace of God that bringeth salvation hath appeared to all men.\n")
                               .arg(i)
                               .arg((i * 7) % noteCount);
            if (i % 500 == 0) text += "See [[Grace Abounding]].\n";
            if (i % 700 == 3) text += "On grace abounding to the chief of sinners.\n";
            file.write(text.toUtf8());
        }
        QFile grace(root + "/Grace Abounding.md");
        if (!grace.open(QIODevice::WriteOnly)) std::abort();
        grace.write("# Grace Abounding\n");
        grace.close();
        platform::AppPaths::setApplicationSupportOverride(dir.path() + "/support");
        platform::Settings::resetStandard(dir.path() + "/settings.json");
        model = std::make_unique<VaultKit::VaultModel>(platform::Settings::standard());
        model->openVault(root);
        QElapsedTimer timer;
        timer.start();
        while (model->isScanning() && timer.elapsed() < 120'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
};

void BM_BacklinksSection(benchmark::State& state) {
    static Vault vault;
    app::NoteBacklinks section(nullptr, vault.model.get());
    for (auto _ : state) {
        section.setNotePath("Grace Abounding.md");
        const QStringList texts = section.shownTexts();
        if (texts.isEmpty()) state.SkipWithError("no backlinks found");
        benchmark::DoNotOptimize(texts);
    }
}
BENCHMARK(BM_BacklinksSection)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return benchsupport::runWidgetBenchmarks(argc, argv, [] {
        platform::Resources::setFolderOverride(TOVRAMERE_RESOURCE_DIR);
        VaultKit::BookTable::shared();
    });
}
