#include "corpus/ResearchLexicon.h"
#include "corpus/ResearchQuery.h"
#include "corpus/ResearchQueryRanking.h"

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

// A 100 KB string mixing prefix stars, quotes, NEAR( and carets, the shape that once grew with the
// square of its length: building every piece of a research query from it.
static QString hostileQuestion() {
    const QString piece =
        QStringLiteral("love* \"faith hope ^charity\" NEAR(grace mercy, 3) \"peace\" ^shepherd* ");
    QString out;
    int n = 0;
    while (out.size() < 100 * 1024) out += piece + QString::number(n++) + u' ';
    return out.left(100 * 1024);
}

static void BM_HostileQuery100KB(benchmark::State& state) {
    corpus::ResearchLexicon::entries();
    const QString question = hostileQuestion();
    for (auto _ : state) {
        benchmark::DoNotOptimize(corpus::ResearchQuery::ftsMatch(question));
        benchmark::DoNotOptimize(corpus::ResearchLexicon::ftsClause(question));
        benchmark::DoNotOptimize(corpus::ResearchLexicon::highlightTerms(question));
        const corpus::ResearchQueryRanking ranking(question);
        benchmark::DoNotOptimize(ranking.phrases());
        benchmark::DoNotOptimize(
            ranking.runBonus(QStringLiteral("The LORD is my shepherd; I shall not want.")));
    }
}
BENCHMARK(BM_HostileQuery100KB)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
