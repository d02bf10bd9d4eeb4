// The backlinks and mentions section of a note tab over a vault of 10,000 notes: the three index
// queries (the note's row, its linking notes, the mention search) and the widgets built from them,
// as every evaluation of the tab runs them (goal: 10 ms).
#include "BenchSupport.h"
#include "BenchVault.h"
#include "VaultKit/VaultModel.h"
#include "app/notes/NoteBacklinks.h"
#include "platform/Settings.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QFile>

namespace {

constexpr int noteCount = 10'000;

// Every 500th note links to "Grace Abounding"; every 700th mentions it without a link.
QString noteText(int i) {
    QString text = QString(
                       "# Note %1\n\nReading Rom 8:28 beside [[Note %2]]. #study\n\n"
                       "The grace of God that bringeth salvation hath appeared to all men.\n")
                       .arg(i)
                       .arg((i * 7) % noteCount);
    if (i % 500 == 0) text += "See [[Grace Abounding]].\n";
    if (i % 700 == 3) text += "On grace abounding to the chief of sinners.\n";
    return text;
}

void writeGraceAbounding(const QString& root) {
    QFile grace(root + "/Grace Abounding.md");
    if (!grace.open(QIODevice::WriteOnly)) std::abort();
    grace.write("# Grace Abounding\n");
}

void BM_BacklinksSection(benchmark::State& state) {
    static benchsupport::GeneratedVault vault(noteCount, noteText, writeGraceAbounding);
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

int main(int argc, char** argv) { return benchsupport::runVaultWidgetBenchmarks(argc, argv); }
