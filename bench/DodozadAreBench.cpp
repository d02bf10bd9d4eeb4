/*
 * Times how long a 176-verse psalm takes to become a laid-out document, once as poetry without
 * apparatus and once as plain narrative with glosses. Reading the verses, splitting them into
 * poetic lines and assembling the chapter happen before each loop, so the clock covers the builder
 * alone. main prepares the application, settings and fonts first, since the builds depend on them.
 */
#include "DodozadAre/ChapterBuilder.h"
#include "DodozadAre/Fonts.h"
#include "corpus/KJVStore.h"
#include "dialogue_format/PoeticLineBreaker.h"
#include "platform/Settings.h"

#include <benchmark/benchmark.h>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

using namespace DodozadAre;
using dialogue_format::Block;
using dialogue_format::BlockKind;
using dialogue_format::Chapter;

namespace {

QString resourceDir() { return qEnvironmentVariable("TOVRAMERE_RESOURCES", TOVRAMERE_RESOURCE_DIR); }

// Psalm 119 (176 verses, the longest chapter) from the real scripture database when it has been
// built, else 176 verses of a typical length.
QStringList psalm119() {
    // Filled once per process, so both benchmarks set the same text and the database is read a
    // single time.
    static const QStringList verses = [] {
        QStringList texts;
        const QString real = resourceDir() + "/kjv_core.sqlite";
        if (QFileInfo::exists(real)) {
            for (const corpus::Verse& verse : corpus::KJVStore(real).chapter(19, 119)) texts << verse.text;
        } else {
            for (int i = 0; i < 176; ++i)
                texts << "Blessed are the undefiled in the way, who walk in the law of the LORD: "
                         "with my whole heart have I sought thee; O let me not wander from thy commandments.";
        }
        return texts;
    }();
    return verses;
}

Chapter chapterOf(bool poetry) {
    Chapter chapter;
    chapter.book = "Psalms";
    chapter.chapter = 119;
    chapter.display = {"Psalms", "CXIX", "", "PSALMS 119"};
    const QStringList verses = psalm119();
    for (qsizetype i = 0; i < verses.size(); ++i) {
        Block block;
        // Verse numbers start at 1 while the list starts at 0: index 0 becomes verse 1, index 175
        // verse 176. The glosses below are keyed by these numbers.
        block.v = i + 1;
        if (poetry) {
            block.kind = BlockKind::poetry;
            block.lines = dialogue_format::PoeticLineBreaker::lines(verses[i]);
        } else {
            block.kind = BlockKind::narr;
            block.text = verses[i];
        }
        chapter.blocks.append(block);
    }
    return chapter;
}

void BM_BuildPsalm119Poetry(benchmark::State& state) {
    const Chapter chapter = chapterOf(true);
    for (auto _ : state) {
        auto document =
            ChapterBuilder(chapter, 14, std::nullopt, QString("Psalms 118"), QString("Psalms 120")).build();
        benchmark::DoNotOptimize(document.get());
    }
    state.counters["verses"] = double(chapter.blocks.size());
}
BENCHMARK(BM_BuildPsalm119Poetry)->Unit(benchmark::kMillisecond);

void BM_BuildPsalm119Traditional(benchmark::State& state) {
    const Chapter chapter = chapterOf(false);
    ChapterApparatus apparatus;
    // One gloss on every eighth verse: 1, 9, 17 and so on to 169, which makes 22 glossed verses
    // out of 176.
    for (std::int64_t v = 1; v <= 176; v += 8) apparatus.glossesByVerse[v] = {{"thy", "your", "", ""}};
    for (auto _ : state) {
        auto document = ChapterBuilder(chapter, 14, apparatus).build();
        benchmark::DoNotOptimize(document.get());
    }
}
BENCHMARK(BM_BuildPsalm119Traditional)->Unit(benchmark::kMillisecond);

}  // namespace

// Fonts need a GUI application; the offscreen platform needs no display.
int main(int argc, char** argv) {
    // Must precede the application object, which picks its platform when constructed; a value
    // already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Lives until main returns, so the settings file's folder outlasts the runs and is then
    // deleted.
    QTemporaryDir home;
    platform::Settings::resetStandard(home.path() + "/settings.json");
    Fonts::registerBundledFonts(resourceDir());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
