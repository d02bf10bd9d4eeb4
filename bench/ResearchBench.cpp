#include "BenchSupport.h"
#include "ResearchDesk.h"
#include "desk/ResearchRunner.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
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

// Answers `asked` every iteration; range(0) 1 asks with the semantic search ready on the research
// index of the data build (build/research), 0 without it.
void runResearch(benchmark::State& state, const QStringList& asked) {
    if (!QFileInfo::exists(ResearchDesk::resourceDir() + "/kjv_core.sqlite")) {
        state.SkipWithError("kjv_core.sqlite is not built: run scripts/build-data.sh");
        return;
    }
    const bool semantic = state.range(0) == 1;
    if (semantic && !QFileInfo::exists(ResearchDesk::evaluationIndex())) {
        state.SkipWithError("the research index is not built: run scripts/build-data.sh");
        return;
    }
    const ResearchDesk desk(semantic ? std::optional(ResearchDesk::evaluationIndex()) : std::nullopt);
    if (desk.failure) {
        state.SkipWithError(desk.failure->toStdString().c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto first = Clock::now();
    desk.research(asked.first());  // fills the topic list once
    state.counters["first_call_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - first).count();

    std::vector<double> samples;
    for (auto _ : state) {
        for (const QString& question : asked) {
            const auto start = Clock::now();
            benchmark::DoNotOptimize(desk.research(question));
            samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    state.counters["p50_ms"] = benchsupport::percentile(samples, 0.50);
    state.counters["p95_ms"] = benchsupport::percentile(samples, 0.95);
    state.counters["max_ms"] = *std::max_element(samples.begin(), samples.end());
}

void BM_FusedResearch(benchmark::State& state) { runResearch(state, questions); }
BENCHMARK(BM_FusedResearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_EvaluationQuestions(benchmark::State& state) {
    const QStringList asked = ResearchDesk::evaluationQuestions();
    if (asked.isEmpty()) {
        state.SkipWithError("data/research-eval/questions.json is missing");
        return;
    }
    runResearch(state, asked);
}
BENCHMARK(BM_EvaluationQuestions)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// What a search keystroke costs the window's thread: ResearchRunner::ask for each evaluation
// question (p50, p95, max of the call alone), then the wait for its answer (answer_p95_ms, the
// time until the answer is delivered on this thread), one question at a time.
void BM_KeystrokeAsk(benchmark::State& state) {
    if (!QFileInfo::exists(ResearchDesk::resourceDir() + "/kjv_core.sqlite")) {
        state.SkipWithError("kjv_core.sqlite is not built: run scripts/build-data.sh");
        return;
    }
    const QStringList asked = ResearchDesk::evaluationQuestions();
    const ResearchDesk desk;
    desk::ResearchRunner runner(*desk.registry, *desk.scripture);
    using Clock = std::chrono::steady_clock;
    const auto settle = [&] {
        while (runner.busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    };
    runner.ask(asked.value(0));  // opens the worker's connections
    settle();
    std::vector<double> calls, answers;
    for (auto _ : state) {
        for (const QString& question : asked) {
            const auto start = Clock::now();
            runner.ask(question);
            calls.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            settle();
            answers.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    state.counters["p50_ms"] = benchsupport::percentile(calls, 0.50);
    state.counters["p95_ms"] = benchsupport::percentile(calls, 0.95);
    state.counters["max_ms"] = *std::max_element(calls.begin(), calls.end());
    state.counters["answer_p95_ms"] = benchsupport::percentile(answers, 0.95);
}
BENCHMARK(BM_KeystrokeAsk)->Unit(benchmark::kMillisecond)->Iterations(3);

// One semantic search (embedding the question and scanning every verse) on the real index.
void BM_SemanticSearch(benchmark::State& state) {
    if (!QFileInfo::exists(ResearchDesk::evaluationIndex())) {
        state.SkipWithError("the research index is not built: run scripts/build-data.sh");
        return;
    }
    const ResearchDesk desk(ResearchDesk::evaluationIndex());
    if (desk.failure) {
        state.SkipWithError(desk.failure->toStdString().c_str());
        return;
    }
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            desk.registry->semantic()->search(questions[i++ % questions.size()], "verses", 30));
}
BENCHMARK(BM_SemanticSearch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // the runner's answers arrive through the event loop
    QStringList present;
    for (const char* name :
         {"kjv_core", "apparatus", "strongs", "commentary", "dictionaries", "library", "geo"})
        if (QFileInfo::exists(ResearchDesk::resourceDir() + "/" + name + ".sqlite")) present.append(name);
    benchmark::AddCustomContext("databases", present.join(' ').toStdString());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
