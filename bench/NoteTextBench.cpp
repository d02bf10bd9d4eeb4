// The auto-linker runs on every redraw of a commentary pane: a cold pass over a long entry, the
// cached answer for a text seen before, and a text without citations.
#include "BenchSupport.h"
#include "VaultKit/BookTable.h"
#include "VaultKit/NoteRenamer.h"
#include "VaultKit/ScriptureAutolink.h"

#include <benchmark/benchmark.h>

namespace {

// The canon is installed before the static is first initialised, so it is in place when the book
// table loads. The file is read once, and later calls return the same table.
const VaultKit::BookTable& table() {
    benchsupport::installCanon();
    static const VaultKit::BookTable books =
        VaultKit::BookTable::loadFile(QStringLiteral(TOVRAMERE_RESOURCE_DIR "/books.json"));
    return books;
}

// About 12 KB of commentary prose with a citation every other sentence.
QString commentaryEntry() {
    QString text;
    // The verse numbers cycle with i: 1 gives "Rom 8:2, 3", 38 gives "Rom 8:39, 40", 39 starts
    // again at "Rom 8:1, 2". Sentences therefore repeat after 39, within one entry.
    for (int i = 1; i <= 60; ++i)
        text += QStringLiteral(
                    "The apostle returns to the thought (see Rom 8:%1, %2, 9:1; cf. 1 Cor 2:9) and "
                    "presses it home, as the prophet had done before him. ")
                    .arg(i % 39 + 1)
                    .arg(i % 39 + 2);
    return text;
}

void BM_AutolinkCold(benchmark::State& state) {
    const QString text = commentaryEntry();
    for (auto _ : state) {
        const VaultKit::ScriptureAutolink linker(table());  // empty cache every round
        benchmark::DoNotOptimize(linker.linkText(text));
    }
    // size() counts UTF-16 units of two bytes each, hence the factor.
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_AutolinkCold);

void BM_AutolinkCached(benchmark::State& state) {
    const QString text = commentaryEntry();
    const VaultKit::ScriptureAutolink linker(table());
    // This untimed call fills the linker's cache, so the loop measures only repeat answers. It has
    // to be the same linker and the same text.
    linker.linkText(text);
    for (auto _ : state) benchmark::DoNotOptimize(linker.linkText(text));
}
BENCHMARK(BM_AutolinkCached);

void BM_AutolinkNoCitations(benchmark::State& state) {
    QString text;
    for (int i = 0; i < 100; ++i) text += QStringLiteral("Plain prose without any citation in it at all. ");
    for (auto _ : state) {
        // A new linker each round, as in the cold case; a kept one could answer from its cache
        // without searching the text.
        const VaultKit::ScriptureAutolink linker(table());
        benchmark::DoNotOptimize(linker.linkText(text));
    }
}
BENCHMARK(BM_AutolinkNoCitations);

void BM_RenamerRewrite(benchmark::State& state) {
    QString note;
    for (int i = 0; i < 200; ++i)
        note += QStringLiteral("Line %1 with [[Romans 8 Study|a link]] and [[Other note]] in it.\n").arg(i);
    // The names come from the old path and title, once and outside the timing. Each of the 200
    // lines holds a labelled link to the old file name and a link to another note, so the rewrite
    // has to tell them apart 200 times.
    const auto names = VaultKit::NoteRenamer::aliases(QStringLiteral("Studies/Romans 8 Study.md"),
                                                      QStringLiteral("Life in the Spirit"));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            VaultKit::NoteRenamer::rewrite(note, names, QStringLiteral("Romans 8 Notes")));
}
BENCHMARK(BM_RenamerRewrite);

}  // namespace

BENCHMARK_MAIN();
