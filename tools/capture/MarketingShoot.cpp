/*
 * Starts a screenshot run, takes it through its scenes and ends the process. start() turns the
 * launch flags into an output folder and a time scale, builds the object and hands the run()
 * coroutine to the sequencer. run() waits, picks one window and awaits either the marketing or the
 * social script. Scenes follow one another on one shared desk, so a scene that resets nothing
 * begins with the panes, passage and text size left by those before it. A completed script exits
 * with status 0, a run without a window with 1.
 */
#include "tools/capture/MarketingShoot.h"

#include "desk/LayoutController.h"
#include "platform/AppPaths.h"
#include "platform/SaveFile.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QWidget>
#include <charconv>
#include <cstdio>
#include <exception>

namespace app {

QWidget* MarketingShoot::chooseWindow(const QList<QWidget*>& windows) {
    for (QWidget* window : windows)
        if (window && window->isVisible()) return window;
    return windows.isEmpty() ? nullptr : windows.first();
}

std::unique_ptr<MarketingShoot> MarketingShoot::start(const platform::LaunchFlags& flags,
                                                      desk::LayoutController& controller,
                                                      VaultKit::VaultModel* vault, WindowList windows) {
    // Two absences differ here: no value means the mode was not asked for, while an empty folder
    // still plays the whole script with every write skipped.
    const auto folder = outputFolder(flags);
    if (!folder) return nullptr;
    bool scaled = false;
    // An unset or unreadable variable leaves scaled false and gives 1.0, as does a negative number
    // such as "-2"; "0.5" and "0" pass through unchanged.
    double scale = qEnvironmentVariable(timeScaleVariable).toDouble(&scaled);
    if (!scaled || scale < 0) scale = 1.0;
    auto shoot = std::make_unique<MarketingShoot>(flags, std::move(windows), scale);
    if (!folder->isEmpty()) QDir().mkpath(*folder);
    shoot->writeFile(*folder, QStringLiteral("beacon-run.txt"),
                     (QStringLiteral("args=") + listForm(flags.arguments())).toUtf8());
    // The caller must keep the returned object, since the sequencer driving the run is its member.
    // The controller and vault are held as plain pointers across the waits and must live as long.
    shoot->sequencer().start(shoot->run(*folder, &controller, vault));
    return shoot;
}

MarketingShoot::MarketingShoot(platform::LaunchFlags flags, WindowList windows, double timeScale,
                               QObject* parent)
    : QObject(parent), flags_(std::move(flags)), windows_(std::move(windows)), sequencer_(timeScale) {
    exitProcess = [](int status) { QCoreApplication::exit(status); };
    announce = [](const QString& line) {
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
        std::fflush(stderr);
    };
    // Taken before any scene switches the palette; setAppearance() needs it to return from dark to
    // the light look.
    lightPalette_ = QApplication::palette();
}

MarketingShoot::~MarketingShoot() = default;

bool MarketingShoot::writeFile(const QString& folder, const QString& name, const QByteArray& data) const {
    // Without the private temporary folder nothing is written anywhere.
    if (folder.isEmpty()) return false;
    // A throwing save becomes false, which the run ignores, so one failed file does not stop the
    // later scenes.
    try {
        platform::SaveFile::write(folder + u'/' + name, data);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The folder is taken by value so that the coroutine frame owns a copy: a reference would point at
// a local of start(), which returns long before the scenes finish.
ShootTask MarketingShoot::run(QString folder, desk::LayoutController* controller,
                              VaultKit::VaultModel* vault) {
    co_await sequencer_.wait(2.5);
    const QList<QWidget*> windows = windows_ ? windows_() : QList<QWidget*>{};
    QStringList described;
    for (QWidget* window : windows)
        described.append(window->windowTitle() + (window->isVisible() ? ":true" : ":false"));
    writeFile(folder, QStringLiteral("beacon-task.txt"),
              (QStringLiteral("windows=") + listForm(described)).toUtf8());
    QWidget* window = chooseWindow(windows);
    if (!window) {
        // The default exitProcess only asks the event loop to end and then returns, so the
        // coroutine must stop itself here or the scenes would run on a null window.
        exitProcess(1);
        co_return;
    }
    if (runFor(flags_) == Run::social)
        co_await socialRun(controller, vault, window, folder);
    else
        co_await marketingRun(controller, vault, window, folder);
    finish();
}

ShootTask MarketingShoot::marketingRun(desk::LayoutController* controller, VaultKit::VaultModel* vault,
                                       QWidget* window, QString folder) {
    // Set once for the whole run: no marketing scene resizes the window, so all its photographs
    // share this frame.
    window->setGeometry(marketingFrame());
    co_await sequencer_.wait(1.5);
    co_await readerScene(controller, window, folder);
    co_await workbenchScene(controller, window, folder);
    co_await marketingAtlasScene(controller, window, folder);
    co_await marketingNotesScene(controller, vault, window, folder);
    co_await marketingWorkspaceScene(controller, window, folder);
}

ShootTask MarketingShoot::socialRun(desk::LayoutController* controller, VaultKit::VaultModel* vault,
                                    QWidget* window, QString folder) {
    platform::Settings::standard().setValue(QStringLiteral("uiTextScale"), QStringLiteral("large"));
    co_await sequencer_.wait(1.5);
    co_await heroScene(controller, window, folder);
    co_await dialogueScene(controller, window, folder);
    co_await languagesScene(controller, window, folder);
    co_await commentaryScene(controller, window, folder);
    co_await socialAtlasScene(controller, window, folder);
    co_await socialNotesScene(controller, vault, window, folder);
    // socialPanesScene sets no body size itself; without this line it would keep the 15 of the
    // notes scene.
    storeBodySize(14.0);
    co_await socialPanesScene(controller, window, folder);
    co_await peekScenes(controller, window, folder);
    co_await topicsScene(controller, window, folder);
}

void MarketingShoot::finish() { exitProcess(0); }

}  // namespace app
