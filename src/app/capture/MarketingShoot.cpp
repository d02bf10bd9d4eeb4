/*
 * Runs a scripted tour of the application's window when a launch flag asks for it, then ends the
 * process. start() reads the flags, leaves a first file in the output folder and starts the
 * coroutine run() on the sequencer. run() waits, picks a window and awaits either the marketing or
 * the social scenes, strictly one after another. Files go through writeFile(), which turns
 * failures into a false result.
 */
#include "app/capture/MarketingShoot.h"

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

// The social flag is tested first, so it wins when both are given.
std::optional<MarketingShoot::Run> MarketingShoot::runFor(const platform::LaunchFlags& flags) {
    if (flags.has(QLatin1String(socialFlag))) return Run::social;
    if (flags.has(QLatin1String(marketingFlag))) return Run::marketing;
    return std::nullopt;
}

// Has three outcomes that start() tells apart: no value means no run was asked for, an empty
// string means a run without a folder to write to, and anything else is the folder path.
std::optional<QString> MarketingShoot::outputFolder(const platform::LaunchFlags& flags) {
    const auto run = runFor(flags);
    if (!run) return std::nullopt;
    const QString temporary = platform::AppPaths::temporaryFolder();
    if (temporary.isEmpty()) return QString();
    return temporary + (*run == Run::social ? "/social-shots" : "/marketing-shots");
}

// Writes the strings as one bracketed line of quoted, escaped items, so that a line break or quote
// inside an element cannot be taken for a separator. The elements a and b"c become ["a", "b\"c"].
QString MarketingShoot::listForm(const QStringList& elements) {
    QStringList quoted;
    for (const QString& element : elements) {
        QString text;
        text.reserve(element.size() + 2);
        text += u'"';
        for (const QChar c : element) {
            if (c == u'"' || c == u'\\') {
                text += u'\\';
                text += c;
            } else if (c == u'\n') {
                text += QStringLiteral("\\n");
            } else if (c == u'\r') {
                text += QStringLiteral("\\r");
            } else if (c == u'\t') {
                text += QStringLiteral("\\t");
            } else if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
                text += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                text += c;
            }
        }
        text += u'"';
        quoted.append(text);
    }
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

namespace {
// Uses the shortest digits that read back as the same double and marks whole numbers as decimals:
// 2 becomes 2.0. Text with an exponent is left alone, and the test for n spares inf and nan.
QString shortestNumber(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n')) text += QStringLiteral(".0");
    return text;
}
}  // namespace

QString MarketingShoot::offsetText(double x, double y) {
    return shortestNumber(x) + u',' + shortestNumber(y);
}

// The content height is rounded before the fixed 54 is added: 799.6 becomes 800, then 854.
QRect MarketingShoot::windowFrame(double contentHeight) {
    return QRect(60, 60, 1440, int(std::lround(contentHeight)) + 54);
}

// Prefers the first visible window and falls back to the first in the list even when it is hidden.
// An empty list gives null, on which run() exits with status 1.
QWidget* MarketingShoot::chooseWindow(const QList<QWidget*>& windows) {
    for (QWidget* window : windows)
        if (window && window->isVisible()) return window;
    return windows.isEmpty() ? nullptr : windows.first();
}

std::unique_ptr<MarketingShoot> MarketingShoot::start(const platform::LaunchFlags& flags,
                                                      desk::LayoutController& controller,
                                                      VaultKit::VaultModel* vault, WindowList windows) {
    const auto folder = outputFolder(flags);
    if (!folder) return nullptr;
    bool scaled = false;
    // An unset, unreadable or negative value falls back to 1.0, while zero is accepted.
    double scale = qEnvironmentVariable(timeScaleVariable).toDouble(&scaled);
    if (!scaled || scale < 0) scale = 1.0;
    auto shoot = std::make_unique<MarketingShoot>(flags, std::move(windows), scale);
    if (!folder->isEmpty()) QDir().mkpath(*folder);
    shoot->writeFile(*folder, QStringLiteral("beacon-run.txt"),
                     (QStringLiteral("args=") + listForm(flags.arguments())).toUtf8());
    // The coroutine goes on after this function returns, using the raw controller and vault
    // pointers and this object's members. All of them must therefore stay alive until the run
    // ends.
    shoot->sequencer().start(shoot->run(*folder, &controller, vault));
    return shoot;
}

MarketingShoot::MarketingShoot(platform::LaunchFlags flags, WindowList windows, double timeScale,
                               QObject* parent)
    : QObject(parent), flags_(std::move(flags)), windows_(std::move(windows)), sequencer_(timeScale) {
    // This only asks the event loop to end and then returns, which is why run() still needs its
    // own co_return after a failure.
    exitProcess = [](int status) { QCoreApplication::exit(status); };
    announce = [](const QString& line) {
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
        std::fflush(stderr);
    };
    lightPalette_ = QApplication::palette();
}

MarketingShoot::~MarketingShoot() = default;

bool MarketingShoot::writeFile(const QString& folder, const QString& name, const QByteArray& data) const {
    // Without the private temporary folder nothing is written anywhere.
    if (folder.isEmpty()) return false;
    try {
        platform::SaveFile::write(folder + u'/' + name, data);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The folder is taken by value so that the coroutine keeps its own copy across suspensions.
ShootTask MarketingShoot::run(QString folder, desk::LayoutController* controller,
                              VaultKit::VaultModel* vault) {
    // The windows are listed after this wait, so those opened in the meantime are included.
    co_await sequencer_.wait(2.5);
    const QList<QWidget*> windows = windows_ ? windows_() : QList<QWidget*>{};
    QStringList described;
    for (QWidget* window : windows)
        described.append(window->windowTitle() + (window->isVisible() ? ":true" : ":false"));
    writeFile(folder, QStringLiteral("beacon-task.txt"),
              (QStringLiteral("windows=") + listForm(described)).toUtf8());
    QWidget* window = chooseWindow(windows);
    if (!window) {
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
    // Set before the wait so that views reacting to the change can settle first; the commentary
    // tab, for one, rebuilds its column on this key.
    platform::Settings::standard().setValue(QStringLiteral("uiTextScale"), QStringLiteral("large"));
    co_await sequencer_.wait(1.5);
    co_await heroScene(controller, window, folder);
    co_await dialogueScene(controller, window, folder);
    co_await languagesScene(controller, window, folder);
    co_await commentaryScene(controller, window, folder);
    co_await socialAtlasScene(controller, window, folder);
    co_await socialNotesScene(controller, vault, window, folder);
    // Stored between two scenes, so the panes scene and those after it start from this size
    // whatever the earlier ones used.
    storeBodySize(14.0);
    co_await socialPanesScene(controller, window, folder);
    co_await peekScenes(controller, window, folder);
    co_await topicsScene(controller, window, folder);
}

void MarketingShoot::finish() { exitProcess(0); }

}  // namespace app
