// The live look of a 5,000-line note: the span model alone (goal ≤ 10 ms), styling and laying out
// the note in a fresh document (≤ 500 ms), opening it in the editor (≤ 500 ms), and in an open
// editor a typed key (≤ 2 ms) and a caret move (≤ 1 ms), each from the key event to restyled and
// laid out; and 100 keys typed 8 ms apart, whose longest turn of the event loop (a frame: keys,
// restyle, layout and painting) stays within 16 ms.
//
// Long notes: a 2 MB note, a 262 KB journal of 5,005 lines, a 250 KB single line and a 260 KB note of
// 4,990 links. Opening one holds the window's thread at most a frame (≤ 16 ms) before the first paint
// ("before_paint_ms"), and no turn of the event loop after it is longer ("longest_turn_ms") until the
// note is styled and laid out whole ("until_done_ms"). The "_cpu" figures are the window thread's own
// time in the same stretches: on a busy machine the clock also counts the time other programs had the
// processor. A key typed in the 2 MB note takes ≤ 2 ms, near its top, in its middle and near its end
// alike. Changing the text size or the appearance with the 2 MB note open holds no turn longer than a
// frame either.
#include "BenchSupport.h"
#include "VaultKit/BookTable.h"
#include "VaultKit/MarkdownElement.h"
#include "VaultKit/MarkdownSpans.h"
#include "VaultKitEditor/MarkdownEditor.h"
#include "VaultKitEditor/MarkdownHighlighter.h"
#include "VaultKitEditor/MarkdownTextView.h"
#include "platform/Resources.h"

#include <benchmark/benchmark.h>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <ctime>
#include <functional>

using namespace VaultKit;

namespace {

// 5,000 lines of a study note: headings, prose with references and emphasis, callouts, lists.
QString longNote() {
    static const QString note = [] {
        QStringList lines{QStringLiteral("---"), QStringLiteral("tags: [study]"), QStringLiteral("---")};
        for (int i = 0; lines.size() < 5000; ++i) {
            const QString n = QString::number(i % 150 + 1);
            lines << QStringLiteral("## Section %1").arg(i)
                  << QStringLiteral(
                         "Paul writes of **grace** and *faith*; compare Rom 8:%1 with [[John 3:16]].")
                         .arg(n)
                  << QStringLiteral("> [!verse] Romans 8:%1").arg(n)
                  << QStringLiteral("> And we know that all things work together for good.")
                  << QStringLiteral("- a point with `code` and #tag")
                  << QStringLiteral("  - a nested point on [[Prayer journal]]")
                  << QStringLiteral("- [x] read chapter %1").arg(n) << QString();
        }
        lines.resize(5000);
        return lines.join(u'\n');
    }();
    return note;
}

const ReferenceParser& parser() {
    static const ReferenceParser instance;
    return instance;
}

void BM_SpanModel(benchmark::State& state) {
    const QString text = longNote();
    for (auto _ : state) {
        auto spans = MarkdownSpans::build(text, TextRange{text.size() / 2, 0}, parser(), 14);
        benchmark::DoNotOptimize(spans);
    }
}
BENCHMARK(BM_SpanModel)->Unit(benchmark::kMillisecond);

// The two searches the span model is built on, for comparison.
void BM_ElementScan(benchmark::State& state) {
    const QString text = longNote();
    for (auto _ : state) benchmark::DoNotOptimize(MarkdownElement::scan(text));
}
BENCHMARK(BM_ElementScan)->Unit(benchmark::kMillisecond);

void BM_ProseReferences(benchmark::State& state) {
    const QString text = longNote();
    for (auto _ : state) benchmark::DoNotOptimize(parser().proseRefs(text));
}
BENCHMARK(BM_ProseReferences)->Unit(benchmark::kMillisecond);

void BM_StyleAndLayoutFreshDocument(benchmark::State& state) {
    const QString text = longNote();
    const MarkdownHighlighter highlighter(parser(), 14, std::nullopt);
    for (auto _ : state) {
        QTextDocument document;
        document.setPlainText(text);
        document.setDefaultFont(highlighter.baseFont());
        document.setTextWidth(660);
        highlighter.highlight(document, std::nullopt, EditorPalette::light());
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
}
BENCHMARK(BM_StyleAndLayoutFreshDocument)->Unit(benchmark::kMillisecond);

void BM_OpenEditor(benchmark::State& state) {
    const QString text = longNote();
    for (auto _ : state) {
        MarkdownEditor editor({text, 14, std::nullopt, false, {}, std::nullopt, {}, {}});
        editor.resize(900, 700);
        benchmark::DoNotOptimize(editor.textView()->document()->documentLayout()->documentSize());
    }
}
BENCHMARK(BM_OpenEditor)->Unit(benchmark::kMillisecond);

struct OpenEditor {
    MarkdownEditor editor{{longNote(), 14, std::nullopt, false, {}, std::nullopt, {}, {}}};
    OpenEditor() {
        editor.resize(900, 700);
        editor.show();
        QTextCursor caret(editor.textView()->document());
        caret.setPosition(int(longNote().size() / 2));
        editor.textView()->setTextCursor(caret);
        QApplication::processEvents();
    }
    // Not inlined, so that an instruction count can be taken over keys alone
    // (valgrind --tool=callgrind --toggle-collect='*OpenEditor::key*').
    [[gnu::noinline]] void key(int key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(editor.textView(), &press);
        // The restyle waits for the next turn of the event loop; it is part of the key.
        editor.flushRestyle();
        benchmark::DoNotOptimize(editor.textView()->document()->documentLayout()->documentSize());
    }
};

void BM_TypedKey(benchmark::State& state) {
    OpenEditor open;
    bool type = true;
    for (auto _ : state) {
        // Alternating a letter and its deletion keeps the note the same size.
        if (type)
            open.key(Qt::Key_A, QStringLiteral("a"));
        else
            open.key(Qt::Key_Backspace);
        type = !type;
    }
}
BENCHMARK(BM_TypedKey)->Unit(benchmark::kMillisecond);

void BM_CaretMove(benchmark::State& state) {
    OpenEditor open;
    bool down = true;
    for (auto _ : state) {
        open.key(down ? Qt::Key_Down : Qt::Key_Up);
        down = !down;
    }
}
BENCHMARK(BM_CaretMove)->Unit(benchmark::kMillisecond);

// Keys arrive every 8 ms whatever the window is doing; each turn of the event loop handles what has
// arrived (keys queued meanwhile are styled once) and paints. The counter is the longest turn.
void BM_TypingBurst(benchmark::State& state) {
    OpenEditor open;
    double longest = 0;
    const auto frame = [&] {
        QElapsedTimer turn;
        turn.start();
        QApplication::processEvents();
        longest = std::max(longest, double(turn.nsecsElapsed()) / 1e6);
    };
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (int key = 0; key < 100; ++key) {
            while (clock.elapsed() < key * 8) frame();
            const QString letter(QChar(u'a' + key % 26));
            QApplication::postEvent(
                open.editor.textView(),
                new QKeyEvent(QEvent::KeyPress, Qt::Key_A + key % 26, Qt::NoModifier, letter));
        }
        frame();
        frame();
    }
    state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_TypingBurst)->Unit(benchmark::kMillisecond)->Iterations(3);

// The long notes, as readers keep them.
QString longStudyNote(qsizetype size) {
    QString out;
    out.reserve(size + 200);
    for (int i = 0; out.size() < size; ++i) {
        const QString n = QString::number(i % 150 + 1);
        out += QStringLiteral("## Section %1\n").arg(i);
        out += QStringLiteral("Paul writes of **grace** and *faith*; compare Rom 8:%1 with [[John 3:16]].\n")
                   .arg(n);
        out +=
            QStringLiteral("> [!verse] Romans 8:%1\n> And we know that all things work together for good.\n")
                .arg(n);
        out += QStringLiteral("- a point with `code` and #tag\n  - a nested point on [[Prayer journal]]\n");
        out += QStringLiteral("- [x] read chapter %1\n\n").arg(n);
    }
    return out;
}

QString journal() {
    QString out;
    for (int day = 0; day < 715; ++day) {
        out += QStringLiteral("## Day %1\n").arg(day + 1);
        out += QStringLiteral("Read Ps %1 in the morning; the verse that stayed was Ps %1:%2.\n")
                   .arg(day % 150 + 1)
                   .arg(day % 6 + 1);
        out += QStringLiteral("- prayed for the family and the church, and for [[Prayer journal]]\n");
        out += QStringLiteral("- *thought*: the **mercy** of God is new every morning (Lam 3:23)\n");
        out += QStringLiteral("- [ ] copy out the verse on a card for the week ahead and keep it\n");
        out += QStringLiteral("  the whole week where it is seen first, by the door or the desk\n\n");
    }
    return out.left(out.size() - 1);  // 5,005 lines
}

QString singleLine() {
    return QStringLiteral(
               "In the beginning God created the heaven and the earth (Gen 1:1), and the earth was "
               "without form. ")
        .repeated(250 * 1024 / 100);
}

QString manyLinks() {
    QString out;
    for (int i = 0; i < 4990; ++i)
        out +=
            QStringLiteral("- [[Sermon %1]] heard on the Lord's day, with its notes in the folder\n").arg(i);
    return out;
}

const QString& largeNote(int which) {
    static const QString notes[] = {longStudyNote(2 << 20), journal(), singleLine(), manyLinks()};
    return notes[which];
}
const char* largeNames[] = {"2 MB note", "262 KB journal", "250 KB line", "4,990 links"};

// The processor time of the calling thread, in milliseconds.
double threadMillis() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs the event loop until `done`, one turn at a time; the longest turn by the clock and by the
// window thread's own time.
struct Turns {
    double longest = 0;
    double longestCpu = 0;
    void runUntil(const std::function<bool()>& done) {
        while (!done()) {
            QElapsedTimer turn;
            turn.start();
            const double cpu = threadMillis();
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            longest = std::max(longest, double(turn.nsecsElapsed()) / 1e6);
            longestCpu = std::max(longestCpu, threadMillis() - cpu);
        }
    }
    void report(benchmark::State& state) const {
        state.counters["longest_turn_ms"] = longest;
        state.counters["longest_turn_cpu_ms"] = longestCpu;
    }
};

// Counts the paints of the view's viewport.
struct PaintWatch : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Whether the editor has its whole text styled and laid out.
bool settled(const MarkdownEditor& editor) { return !editor.isLoading(); }

void BM_OpenLargeNote(benchmark::State& state) {
    const QString& text = largeNote(int(state.range(0)));
    state.SetLabel(largeNames[state.range(0)]);
    std::vector<double> beforePaint, beforePaintCpu, done;
    Turns turns;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double cpu = threadMillis();
        MarkdownEditor editor({text, 14, std::nullopt, false, {}, std::nullopt, {}, {}});
        PaintWatch watch;
        editor.textView()->viewport()->installEventFilter(&watch);
        editor.resize(900, 700);
        editor.show();
        while (watch.paints == 0) QApplication::processEvents();
        beforePaint.push_back(double(clock.nsecsElapsed()) / 1e6);
        beforePaintCpu.push_back(threadMillis() - cpu);
        // Then the turns of the event loop until the whole note is styled and laid out.
        turns.runUntil([&] { return settled(editor); });
        done.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["before_paint_ms"] = benchsupport::percentile(beforePaint, 0.5);
    state.counters["before_paint_cpu_ms"] = benchsupport::percentile(beforePaintCpu, 0.5);
    turns.report(state);
    state.counters["until_done_ms"] = benchsupport::percentile(done, 0.5);
}
BENCHMARK(BM_OpenLargeNote)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(5);

// The 2 MB note open, its text size changed (0) or the appearance switched between light and dark (1):
// the change and every turn of the event loop until the new look is in and laid out.
void BM_RestyleLargeNote(benchmark::State& state) {
    const bool appearance = state.range(0) == 1;
    state.SetLabel(appearance ? "appearance" : "text size");
    MarkdownEditor editor({largeNote(0), 14, std::nullopt, false, {}, std::nullopt, {}, {}});
    editor.resize(900, 700);
    editor.show();
    while (!settled(editor)) QApplication::processEvents();
    const QPalette light = editor.palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    std::vector<double> done;
    Turns turns;
    bool flip = true;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double cpu = threadMillis();
        if (appearance)
            editor.setPalette(flip ? dark : light);
        else
            editor.setFontSize(flip ? 17 : 14);
        flip = !flip;
        turns.longest = std::max(turns.longest, double(clock.nsecsElapsed()) / 1e6);
        turns.longestCpu = std::max(turns.longestCpu, threadMillis() - cpu);
        turns.runUntil([&] { return settled(editor) && !editor.isRestyling(); });
        done.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    turns.report(state);
    state.counters["until_done_ms"] = benchsupport::percentile(done, 0.5);
}
BENCHMARK(BM_RestyleLargeNote)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(4);

// A key typed near the top of the 2 MB note (where it opens), in its middle and near its end: each
// from the key event to restyled and laid out.
void BM_TypedKeyLargeNote(benchmark::State& state) {
    MarkdownEditor editor({largeNote(0), 14, std::nullopt, false, {}, std::nullopt, {}, {}});
    editor.resize(900, 700);
    editor.show();
    while (!settled(editor)) QApplication::processEvents();
    const qsizetype size = largeNote(0).size();
    const qsizetype at[] = {200, size / 2, size - 200};
    QTextCursor caret(editor.textView()->document());
    caret.setPosition(int(at[state.range(0)]));
    editor.textView()->setTextCursor(caret);
    editor.textView()->ensureCursorVisible();
    QApplication::processEvents();
    const char* labels[] = {"top", "middle", "end"};
    state.SetLabel(labels[state.range(0)]);
    bool type = true;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, type ? Qt::Key_A : Qt::Key_Backspace, Qt::NoModifier,
                        type ? QStringLiteral("a") : QString());
        QApplication::sendEvent(editor.textView(), &press);
        editor.flushRestyle();
        type = !type;
    }
}
BENCHMARK(BM_TypedKeyLargeNote)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

// Fonts need a GUI application; the offscreen platform needs no display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return benchsupport::runWidgetBenchmarks(
        argc, argv, [] { platform::Resources::setFolderOverride(QStringLiteral(TOVRAMERE_RESOURCE_DIR)); });
}
