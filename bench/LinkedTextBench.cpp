// Linked text of a long commentary note, with the autolinker's cache off so every run finds the
// references again (the goal: 1 ms or less for 7,500 characters).
#include "BenchSupport.h"
#include "VaultKit/InlineMarkdown.h"
#include "VaultKit/ScriptureAutolink.h"

#include <benchmark/benchmark.h>

namespace {

QString longNote() {
    const QString paragraph = QStringLiteral(
        "**Verse 16.** God so loved the world (see Rom 5:8, 8:32; 1 John 4:9-10) that he gave his *only* "
        "begotten Son. Compare Gen 22:2 and Heb 11:17, where the offering of Isaac is a figure.\n\n");
    QString note;
    while (note.size() < 7500) note += paragraph;
    return note.left(7500);
}

void BM_LinkedTextUncached(benchmark::State& state) {
    benchsupport::installCanon();
    const VaultKit::ScriptureAutolink autolink(VaultKit::BookTable::shared(), 0);
    const QString note = longNote();
    for (auto _ : state) {
        auto runs = VaultKit::InlineMarkdown::parse(autolink.linkText(note));
        benchmark::DoNotOptimize(runs);
    }
}
BENCHMARK(BM_LinkedTextUncached)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
