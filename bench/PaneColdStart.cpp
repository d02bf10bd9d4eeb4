// The cold-start harness: one process that starts as the application does and reports the moment the
// first chapter has been painted, on the real databases. `desk` builds the reading models, the desk
// controller and the pane tree (a fresh home shows the seed desk at Genesis 1); `bare` shows the same
// chapter's verses from the same database in a plain text edit, the floor any window pays; `app` is the
// application's own start-up and window (menus, toolbar, rail) with the desk in it. The
// process prints "painted <CLOCK_MONOTONIC nanoseconds>" and quits; cold_start.py measures from its
// own clock reading taken before it started the process. With "grab=<file.png>" it also saves the
// screen as it stands then (the first frame), or "settle=<ms>" later; with "steps" the time of each
// stage of the start goes to standard error.
#include "DodozadAre/Fonts.h"
#include "app/panes/LayoutTreeView.h"
#include "app/panes/PaneView.h"
#include "app/panes/StandardTabBodies.h"
#include "app/scripture/ContinuousReadingView.h"
#include "app/scripture/ScriptureTabView.h"
#include "app/shell/ContentView.h"
#include "app/shell/TovramereStudyApp.h"
#include "corpus/KJVStore.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "platform/LaunchFlags.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// With "steps" among the arguments, the time each stage of the start took goes to standard error.
struct Steps {
    bool on = false;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    void operator()(const char* name) {
        const auto now = std::chrono::steady_clock::now();
        if (on)
            std::fprintf(
                stderr, "%-16s %6.1f ms (at %lld)\n", name,
                std::chrono::duration<double, std::milli>(now - last).count(),
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count()));
        last = now;
    }
};

// Reports once, on the turn after the watched widget's first paint (the paint is then complete).
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            if (steps) (*steps)("first paint");
            QTimer::singleShot(0, [this] {
                const auto now = std::chrono::steady_clock::now().time_since_epoch();
                std::printf("painted %lld\n",
                            static_cast<long long>(
                                std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                std::fflush(stdout);
                // The screen as it stands at that moment (the first frame the reader sees), or once
                // the window has settled.
                QTimer::singleShot(grabDelayMs, [this] {
                    if (!grabPath.isEmpty()) QGuiApplication::primaryScreen()->grabWindow(0).save(grabPath);
                    QCoreApplication::quit();
                });
            });
        }
        return QObject::eventFilter(watched, event);
    }

    QString grabPath;
    int grabDelayMs = 0;
    Steps* steps = nullptr;

private:
    bool seen_ = false;
};

// What shows the chapter's text: the paged chapter's text, else the continuous column's first row
// (the column itself while it has none).
QWidget* chapterSurface(app::ScriptureTabView* body) {
    if (body->chapterView()) return body->chapterView()->textView()->viewport();
    if (app::ContinuousReadingView* column = body->continuousView()) {
        const QList<DodozadAre::FixedChapterView*> rows = column->rows();
        return rows.isEmpty() ? column->viewport() : rows.first()->textView()->viewport();
    }
    return body;
}

int runDesk(FirstPaint& watcher, Steps& step) {
    platform::Settings& settings = platform::Settings::standard();
    step("settings");
    DodozadAre::Fonts::registerBundledFonts();
    step("fonts");
    std::unique_ptr<desk::ReaderModel> reader;
    try {
        reader = desk::ReaderModel::create(settings, false);
    } catch (const desk::ScriptureUnavailable& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    step("reader");
    // As the application: the meaning search warms up after the first paint, not before it.
    desk::StoreRegistry stores(false, desk::StoreRegistry::SemanticWarmUp::onRequest);
    step("stores");
    desk::LayoutController controller(*reader, nullptr, stores, false);
    step("controller");
    app::LayoutTreeView tree({&controller, &settings, app::standardTabBodies(), {}});
    tree.resize(1200, 800);
    tree.show();
    step("tree and show");
    const QList<app::PaneView*> panes = tree.paneViews();
    auto* body = panes.isEmpty() ? nullptr : qobject_cast<app::ScriptureTabView*>(panes.first()->body());
    if (!body) {
        std::fprintf(stderr, "no scripture tab in the first pane\n");
        return 2;
    }
    chapterSurface(body)->installEventFilter(&watcher);
    QTimer::singleShot(0, [&step] { step("first turn"); });
    return QApplication::exec();
}

// The application's own start-up and window, with the desk in it.
int runApp(FirstPaint& watcher, Steps& step) {
    app::TovramereStudyApp::Hooks hooks;
    if (step.on) hooks.log = [&step](const QString& name) { step(qPrintable(QStringLiteral("  ") + name)); };
    app::TovramereStudyApp study(platform::LaunchFlags({"tovramere-study"}), std::move(hooks));
    step("application models");
    app::ContentView* window = study.openWindow();
    step("window");
    auto* tree = qobject_cast<app::LayoutTreeView*>(window->paneTreeView());
    const QList<app::PaneView*> panes = tree ? tree->paneViews() : QList<app::PaneView*>{};
    auto* body = panes.isEmpty() ? nullptr : qobject_cast<app::ScriptureTabView*>(panes.first()->body());
    if (!body) {
        std::fprintf(stderr, "no scripture tab in the window's first pane\n");
        return 2;
    }
    chapterSurface(body)->installEventFilter(&watcher);
    QTimer::singleShot(0, [&step] { step("first turn"); });
    return QApplication::exec();
}

int runBare(FirstPaint& watcher, Steps& step) {
    const auto path = platform::Resources::path("kjv_core", "sqlite");
    if (!path) return 2;
    corpus::KJVStore store(*path);
    QString text;
    for (const corpus::Verse& verse : store.chapter(1, 1))
        text += QString::number(verse.verse) + u' ' + verse.text + u'\n';
    step("chapter read");
    QTextEdit edit;
    edit.setReadOnly(true);
    edit.setPlainText(text);
    edit.resize(1200, 800);
    step("text edit");
    edit.viewport()->installEventFilter(&watcher);
    edit.show();
    step("window");
    QTimer::singleShot(0, [&step] { step("first turn"); });
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList args = QApplication::arguments();
    FirstPaint watcher;
    Steps step;
    step.on = args.contains("steps");
    watcher.steps = &step;
    for (const QString& arg : args)
        if (arg.startsWith(QLatin1String("grab=")))
            watcher.grabPath = arg.mid(5);
        else if (arg.startsWith(QLatin1String("settle=")))
            watcher.grabDelayMs = arg.mid(7).toInt();
    step("application");
    try {
        if (args.contains("desk")) return runDesk(watcher, step);
        if (args.contains("app")) return runApp(watcher, step);
        if (args.contains("bare")) return runBare(watcher, step);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
    std::fprintf(stderr, "usage: pane_cold_start desk|app|bare [steps] [grab=<file.png> [settle=<ms>]]\n");
    return 2;
}
