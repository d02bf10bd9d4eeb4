// Hostile notes from opening to export: a note of 100,000 "[[a]]" links (500 KB), one 5 MB line and
// 50 MB of text, each read from disk, judged and shown as the note tab shows it (the plain preview
// of a large note), then exported (refused at once). Beside them the slowest notes still styled or
// exported: a line of 256 KB of links opened in the editor, 5,000 links and 256 KB of prose exported.
#include "BenchSupport.h"
#include "VaultKit/LargeNote.h"
#include "VaultKit/NoteConflict.h"
#include "VaultKitEditor/MarkdownEditor.h"
#include "VaultKitEditor/MarkdownTextView.h"
#include "VaultKitEditor/NotePDF.h"

#include <benchmark/benchmark.h>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextDocument>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace VaultKit;

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString note(const QString& name, const QByteArray& bytes) {
    const QString path = folder().filePath(name);
    if (!QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) std::abort();
        file.write(bytes);
    }
    return path;
}

QByteArray links(qsizetype bytes) {
    QByteArray out = "# Links\n";
    while (out.size() < bytes) out += "[[a]]";
    return out;
}

QString hostile(int which) {
    switch (which) {
        case 0:
            return note("links.md", links(500'000));  // 100,000 links
        case 1:
            return note("line.md", QByteArray(5 << 20, 'w'));
        default: {
            QByteArray big = "# Big\n";
            while (big.size() < 50 << 20)
                big += "In the beginning God created the heaven and the earth. Gen 1:1\n";
            return note("big.md", big);
        }
    }
}

const char* names[] = {"100k links", "5 MB line", "50 MB"};

// Read, judged, shown: what opening the note in a tab costs.
void BM_OpenHostile(benchmark::State& state) {
    const QString path = hostile(int(state.range(0)));
    state.SetLabel(names[state.range(0)]);
    for (auto _ : state) {
        const NoteFileState loaded = NoteConflict::load(path);
        if (!LargeNote::isLarge(loaded.text)) std::abort();
        QPlainTextEdit view;
        view.resize(900, 700);
        view.setReadOnly(true);
        view.setPlainText(LargeNote::preview(loaded.text));
        view.show();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_OpenHostile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportHostile(benchmark::State& state) {
    const QString text = NoteConflict::load(hostile(int(state.range(0)))).text;
    state.SetLabel(names[state.range(0)]);
    for (auto _ : state) {
        try {
            NotePDF::exportPDF(text, "Hostile", folder().filePath("out.pdf"), std::nullopt, 12);
            std::abort();
        } catch (const NotePDF::Failure&) {
        }
    }
}
BENCHMARK(BM_ExportHostile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

const QString& largestStyled() {
    static const QString text = QString::fromUtf8(links(LargeNote::longestStyledLine));
    return text;
}

void BM_OpenLargestStyled(benchmark::State& state) {
    for (auto _ : state) {
        MarkdownEditor editor({largestStyled(), 14, std::nullopt, false, {}, std::nullopt, {}, {}});
        editor.resize(900, 700);
        benchmark::DoNotOptimize(editor.textView()->document()->documentLayout()->documentSize());
    }
}
BENCHMARK(BM_OpenLargestStyled)->Unit(benchmark::kMillisecond)->Iterations(3);

// The slowest exports still allowed: 5,000 links, and 256 KB of prose with a reference per line.
void BM_ExportMostLinks(benchmark::State& state) {
    const QString text = QStringLiteral("[[a]] ").repeated(LargeNote::mostExportedLinks);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            NotePDF::render(text, "Links", std::nullopt, 12, QPageSize(QPageSize::A4)).size());
}
BENCHMARK(BM_ExportMostLinks)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportLargestProse(benchmark::State& state) {
    QString text = "# Big\n";
    while (text.size() < LargeNote::largestExported - 80)
        text += "In the beginning God created the heaven and the earth. Gen 1:1\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(
            NotePDF::render(text, "Prose", std::nullopt, 12, QPageSize(QPageSize::A4)).size());
}
BENCHMARK(BM_ExportLargestProse)->Unit(benchmark::kMillisecond)->Iterations(1);

// How long an export takes to stop once asked (the quit waits for that): the note with 4,990 links
// and references, asked at several points of its render (styling, layout, drawing). Counters:
// max_ms over the points; the goal is a slice of the quit's 300 ms.
void BM_ExportStopsWhenAsked(benchmark::State& state) {
    const std::vector<int> after{5, 50, 150, 400, 800, 1500, 3000, 5000};
    double longest = 0;
    for (auto _ : state) {
        for (const int ms : after) {
            std::atomic<bool> stop = false;
            std::atomic<bool> ended = false;
            std::chrono::steady_clock::time_point endedAt;
            std::thread worker([&] {
                try {
                    NotePDF::render(benchsupport::linkedStudy(), "Links", std::nullopt, 12,
                                    QPageSize(QPageSize::A4), &stop);
                } catch (const NotePDF::Cancelled&) {
                }
                endedAt = std::chrono::steady_clock::now();
                ended = true;
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            const auto asked = std::chrono::steady_clock::now();
            stop = true;
            worker.join();
            if (endedAt < asked) continue;  // done before it was asked
            longest = std::max(longest, std::chrono::duration<double, std::milli>(endedAt - asked).count());
        }
        state.SetIterationTime(longest / 1000);
    }
    state.counters["max_ms"] = longest;
}
BENCHMARK(BM_ExportStopsWhenAsked)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
}
