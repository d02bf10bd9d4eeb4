#include "corpus/ResearchLexicon.h"

#include <benchmark/benchmark.h>

// Matching runs uncached on every research search: all rules against the question's words.
static void BM_LexiconClause(benchmark::State& state) {
    corpus::ResearchLexicon::entries();  // parse outside the timed loop
    const QString question = "Why am I so anxious and worried about my family and my job?";
    for (auto _ : state) benchmark::DoNotOptimize(corpus::ResearchLexicon::ftsClause(question));
}
BENCHMARK(BM_LexiconClause);

static void BM_LexiconNoMatch(benchmark::State& state) {
    corpus::ResearchLexicon::entries();
    const QString question = "Melchizedek king of Salem priest of the most high God";
    for (auto _ : state) benchmark::DoNotOptimize(corpus::ResearchLexicon::ftsClause(question));
}
BENCHMARK(BM_LexiconNoMatch);

static void BM_LexiconParse(benchmark::State& state) {
    const QString text = corpus::ResearchLexicon::ruleText();
    for (auto _ : state) benchmark::DoNotOptimize(corpus::ResearchLexicon::parse(text));
}
BENCHMARK(BM_LexiconParse);

BENCHMARK_MAIN();
