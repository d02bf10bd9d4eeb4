// Where the research search spends its time: each section of the search on its own, over the
// natural-length questions of the research evaluation set, on the real databases with the semantic
// search ready. The time of one iteration is the section's total over every question.
#include "ResearchDesk.h"
#include "corpus/ResearchLexicon.h"
#include "corpus/ResearchQuery.h"
#include "desk/ResearchSearch.h"

#include <benchmark/benchmark.h>
#include <QFileInfo>
#include <functional>
#include <memory>

namespace {

// Holds what the benchmarks share. When skip is set, desk or search may still be null, so skip has
// to be read before either is used. The search is built on the desk's registry, and since members
// are destroyed in reverse order, declaring desk first keeps that registry alive until the search
// is gone.
struct Sections {
    std::unique_ptr<ResearchDesk> desk;
    std::unique_ptr<desk::ResearchSearch> search;
    QStringList questions;
    std::optional<std::string> skip;

    Sections() {
        questions = ResearchDesk::evaluationQuestions();
        if (questions.isEmpty()) {
            skip = "data/research-eval/questions.json is missing";
            return;
        }
        if (!QFileInfo::exists(ResearchDesk::resourceDir() + "/kjv_core.sqlite") ||
            !QFileInfo::exists(ResearchDesk::evaluationIndex())) {
            skip = "the databases or the research index are not built: run scripts/build-data.sh";
            return;
        }
        desk = std::make_unique<ResearchDesk>(ResearchDesk::evaluationIndex());
        if (desk->failure) {
            skip = desk->failure->toStdString();
            return;
        }
        search = std::make_unique<desk::ResearchSearch>(*desk->registry);
        search->topics({QStringLiteral("warm")});  // the topic list, read once per process
    }
    // Built on the first call, which runSection makes before its loop, so opening the databases
    // stays out of the measured time. Later benchmarks in the same process get the same desk and
    // search, with whatever those have already loaded.
    static Sections& shared() {
        static Sections sections;
        return sections;
    }
};

void runSection(benchmark::State& state, const std::function<void(const QString&)>& section) {
    Sections& s = Sections::shared();
    if (s.skip) {
        state.SkipWithError(s.skip->c_str());
        return;
    }
    for (auto _ : state)
        for (const QString& question : s.questions) section(question);
    // Lets a reader turn the total into a time per question: 60 ms with a counter of 30 is 2 ms
    // each.
    state.counters["questions"] = double(s.questions.size());
}

// The body is a single macro argument. Commas inside parentheses are fine, but braces and angle
// brackets do not protect one, so a declaration such as a two-type template would split the
// argument. The final BENCHMARK has no semicolon because the line that uses SECTION supplies it.
#define SECTION(name, body)                                    \
    void BM_##name(benchmark::State& state) {                  \
        runSection(state, [&](const QString& question) {       \
            [[maybe_unused]] Sections& s = Sections::shared(); \
            body;                                              \
        });                                                    \
    }                                                          \
    BENCHMARK(BM_##name)->Unit(benchmark::kMillisecond)

SECTION(WordSearch, benchmark::DoNotOptimize(s.desk->scripture->search(question, 30)));
// A question that yields no clause costs only the matching, so the total mixes clause building for
// the whole set with database searches for the part that matched.
SECTION(LexiconSearch, {
    if (const auto clause = corpus::ResearchLexicon::ftsClause(question))
        benchmark::DoNotOptimize(s.desk->scripture->searchMatch(*clause, 30));
});
SECTION(SemanticSearch,
        benchmark::DoNotOptimize(s.desk->registry->semantic()->search(question, "verses", 30)));
SECTION(FusedScripture, benchmark::DoNotOptimize(s.search->scripture(question, *s.desk->scripture)));
SECTION(Commentary, {
    bool indexed = true;
    benchmark::DoNotOptimize(s.search->commentary(question, &indexed));
});
SECTION(Dictionaries, benchmark::DoNotOptimize(s.search->dictionary(question)));
SECTION(Strongs, benchmark::DoNotOptimize(s.search->lexicon(question)));
SECTION(Library, benchmark::DoNotOptimize(s.search->library(question)));
SECTION(PeopleAndPlaces, {
    QList<corpus::Person> people;
    QList<corpus::Place> places;
    s.search->peopleAndPlaces(corpus::ResearchQuery::keywords(question), people, places);
    benchmark::DoNotOptimize(people);
});
// The threads are looked up from the topics just found, so the two are timed as one chain, keyword
// extraction included.
SECTION(TopicsAndThreads, {
    const QStringList keywords = corpus::ResearchQuery::keywords(question);
    const auto candidates = s.search->topics(keywords);
    benchmark::DoNotOptimize(s.search->threads(candidates, keywords, {}, *s.desk->scripture));
});
SECTION(WholeSearch, benchmark::DoNotOptimize(s.search->run(question, *s.desk->scripture, {})));

}  // namespace

BENCHMARK_MAIN();
