#include "corpus/KJVStore.h"
#include "desk/StoreRegistry.h"
#include "platform/AppPaths.h"
#include "platform/Resources.h"

#include <benchmark/benchmark.h>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <memory>

// The fused research search on the real databases of build/resources: every call of one iteration
// answers the same 20 questions; the per-question times give p50 and p95 in milliseconds.
namespace {

const QStringList questions = {
    "Why am I so anxious and worried?",
    "shepherd",
    "God so loved the world",
    "faith",
    "forgiveness of sins",
    "What does the Bible say about money?",
    "love your enemies",
    "Elijah on Mount Carmel",
    "the prodigal son",
    "How should I pray?",
    "resurrection of the dead",
    "grace",
    "Moses and the burning bush",
    "fear not",
    "David and Goliath",
    "kingdom of heaven",
    "I feel so lonely",
    "wisdom",
    "the Lord's supper",
    "Jerusalem",
};

struct Desk {
    QTemporaryDir home;
    std::unique_ptr<corpus::KJVStore> scripture;
    std::unique_ptr<desk::StoreRegistry> registry;
    Desk() {
        // Nothing from the user's own folders: no installed modules, no user databases.
        platform::AppPaths::setApplicationSupportOverride(home.path());
        platform::Resources::setFolderOverride(TOVRAMERE_RESOURCE_DIR);
        scripture = std::make_unique<corpus::KJVStore>(QString(TOVRAMERE_RESOURCE_DIR) + "/kjv_core.sqlite");
        registry = std::make_unique<desk::StoreRegistry>(true);
    }
};

double percentile(std::vector<double> samples, double p) {
    std::sort(samples.begin(), samples.end());
    const auto index = static_cast<size_t>(p * double(samples.size() - 1) + 0.5);
    return samples[std::min(index, samples.size() - 1)];
}

void BM_FusedResearch(benchmark::State& state) {
    if (!QFileInfo::exists(QString(TOVRAMERE_RESOURCE_DIR) + "/kjv_core.sqlite")) {
        state.SkipWithError("kjv_core.sqlite is not built: run scripts/build-data.sh");
        return;
    }
    Desk desk;
    const auto notes = [](const QString&) { return QList<desk::StoreRegistry::NoteHitLite>{}; };
    using Clock = std::chrono::steady_clock;
    const auto first = Clock::now();
    desk.registry->research(questions.first(), *desk.scripture, notes);  // fills the topic list once
    state.counters["first_call_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - first).count();

    std::vector<double> samples;
    for (auto _ : state) {
        for (const QString& question : questions) {
            const auto start = Clock::now();
            benchmark::DoNotOptimize(desk.registry->research(question, *desk.scripture, notes));
            samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    state.counters["p50_ms"] = percentile(samples, 0.50);
    state.counters["p95_ms"] = percentile(samples, 0.95);
    state.counters["max_ms"] = *std::max_element(samples.begin(), samples.end());
}
BENCHMARK(BM_FusedResearch)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    QStringList present;
    for (const char* name :
         {"kjv_core", "apparatus", "strongs", "commentary", "dictionaries", "library", "geo"})
        if (QFileInfo::exists(QString(TOVRAMERE_RESOURCE_DIR) + "/" + name + ".sqlite")) present.append(name);
    benchmark::AddCustomContext("databases", present.join(' ').toStdString());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
