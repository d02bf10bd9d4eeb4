// The note actions of John 3 (its note dots, each verse's notes, the capture and append entries)
// over a vault index of 10,000 notes: the scripture tab builds them at every drawing. Goal: 2 ms.
#include "BenchSupport.h"
#include "VaultKit/VaultIndex.h"
#include "VaultKit/VaultModel.h"
#include "app/scripture/ScriptureNoteActions.h"
#include "corpus/Canon.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "platform/AppPaths.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <memory>
#include <random>

namespace {

// A study vault grown large: 10,000 notes of one to three references each, spread over the whole
// canon by the chapters' share of it (short ranges, a few whole chapters), 60 of them on John 3.
struct Vault {
    // Members are destroyed in reverse order, so both folders outlive everything that works in
    // them, and the controller goes before the reader, vault and stores it was built on.
    QTemporaryDir home;
    QTemporaryDir folder;
    std::unique_ptr<platform::Settings> settings;
    std::unique_ptr<desk::ReaderModel> reader;
    std::unique_ptr<desk::StoreRegistry> stores;
    std::unique_ptr<VaultKit::VaultModel> vault;
    std::unique_ptr<desk::LayoutController> controller;
    qsizetype refs = 0;

    Vault() {
        // The overrides and the canon come before the models, so that whatever these look up while
        // being built finds the temporary support folder and the bench resources.
        platform::AppPaths::setApplicationSupportOverride(home.path() + "/support");
        platform::Resources::setFolderOverride(TOVRAMERE_RESOURCE_DIR);
        benchsupport::installCanon();
        settings = std::make_unique<platform::Settings>(home.path() + "/settings.json");
        reader = std::make_unique<desk::ReaderModel>(benchsupport::fixtureDatabase("kjv_core.sql"),
                                                     home.path() + "/no-chapters", *settings, true);
        stores = std::make_unique<desk::StoreRegistry>(true);
        vault = std::make_unique<VaultKit::VaultModel>(*settings);
        controller = std::make_unique<desk::LayoutController>(*reader, vault.get(), *stores, true);
        vault->openVault(folder.path());
        while (vault->isScanning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The opened folder is empty, so the scan adds no notes of its own. The rows go in only
        // once it has ended, which keeps the two from working on the index at the same time.
        fill(*vault->index());
        controller->opener().openNote(QStringLiteral("Studies/Romans 1.md"));  // an append target
    }
    ~Vault() { platform::AppPaths::setApplicationSupportOverride({}); }

    void fill(VaultKit::VaultIndex& index) {
        const corpus::Canon& canon = corpus::Canon::shared();
        // One entry for each chapter, so an even draw favours long books: one of 50 chapters comes
        // up fifty times as often as one of a single chapter.
        QList<std::pair<std::int64_t, std::int64_t>> chapters;  // (book, chapter)
        for (const corpus::Book& book : canon.books())
            for (std::int64_t c = 1; c <= book.chapterCount; ++c) chapters.append({book.num, c});
        // The fixed seed gives each Vault the same references, so both benchmarks query the same
        // data and runs can be compared.
        std::mt19937 random(1611);
        std::uniform_int_distribution<qsizetype> anyChapter(0, chapters.size() - 1);
        // Both bounds are inclusive: a note gets 1 to 3 references, about 20,000 in all.
        std::uniform_int_distribution<int> verse(1, 30), span(0, 4), count(1, 3), one(0, 49);
        index.beginBatch();
        for (int n = 0; n < 10'000; ++n) {
            const QString title = QStringLiteral("Note %1").arg(n);
            // Rows go straight into the index, with no note files behind them. The returned row id
            // ties the references below to their note.
            const std::int64_t id =
                index.run(QStringLiteral("INSERT INTO notes(rel_path, title, mtime, hash) VALUES (?,?,?,?)"),
                          {QStringLiteral("Studies/") + title + QStringLiteral(".md"), title, 0.0,
                           QStringLiteral("x")});
            const int k = count(random);
            for (int r = 0; r < k; ++r) {
                // Every reference of the first 60 notes lands on John 3. The later notes draw from
                // the whole canon and may land there too.
                auto [book, chapter] =
                    n < 60 ? std::pair<std::int64_t, std::int64_t>{43, 3} : chapters.at(anyChapter(random));
                // A verse key packs book, chapter and verse into one number: John 3:16 is 43 *
                // 1,000,000 + 3 * 1,000 + 16 = 43003016.
                const std::int64_t start = book * 1'000'000 + chapter * 1'000 + verse(random);
                // One reference in fifty runs on to the end of its chapter's block: 43003016 - 16
                // + 999 = 43003999. The others end 0 to 4 verses after their start, at verse 34 at
                // most, so no range spills into the next chapter.
                const std::int64_t end = one(random) == 0 ? start - start % 1000 + 999 : start + span(random);
                index.run(QStringLiteral("INSERT INTO note_refs(note_id, verse_start, verse_end, kind) "
                                         "VALUES (?,?,?,?)"),
                          {id, start, end, QStringLiteral("frontmatter")});
                ++refs;
            }
        }
        index.commitBatch();
    }
};

void BM_NoteActionsJohn3(benchmark::State& state) {
    Vault v;
    std::size_t dots = 0;
    for (auto _ : state) {
        const auto actions = app::ScriptureNoteActions::make(*v.controller, 43, 3);
        // Kept from the last round for the counter, which shows that the timed work found
        // something; an empty result counts as 0.
        dots = actions ? std::size_t(actions->dotVerses.size()) : 0;
        benchmark::DoNotOptimize(actions);
    }
    state.counters["dots"] = double(dots);
    state.counters["refs"] = double(v.refs);
}
BENCHMARK(BM_NoteActionsJohn3)->Unit(benchmark::kMillisecond);

// The index query alone, to tell its share from the building of the map.
void BM_NotesInRangeJohn3(benchmark::State& state) {
    // The bounds take in every key with book 43 and chapter 3, from verse 0 to 999, in the
    // encoding that fill() writes.
    Vault v;
    for (auto _ : state) benchmark::DoNotOptimize(v.vault->index()->notesInRange(43003000, 43003999));
}
BENCHMARK(BM_NotesInRangeJohn3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runCoreBenchmarks(argc, argv); }
