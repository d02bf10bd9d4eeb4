/*
 * Supplies the application side of the probe: the start-up hook and the picture of a window. The
 * hook reads the process's flags once and creates a probe only when they select a mode. The
 * picture step ranks the top-level widgets, picks one and encodes its drawing, reporting the
 * window counts even when no picture comes out.
 */
#include "tools/capture/ResearchProbe.h"

#include <QApplication>
#include <QBuffer>
#include <QMainWindow>
#include <QPixmap>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace app {
namespace {

// The application's windows (not menus, tool tips or popups), in the order they were first shown;
// windows never shown come last.
QList<QWidget*> applicationWindows() {
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = widget->windowType();
        if (type == Qt::Window || type == Qt::Dialog) windows.append(widget);
    }
    const QWindowList order = QGuiApplication::topLevelWindows();
    const auto rank = [&order](QWidget* widget) {
        // A widget has no window handle until its native window exists. Such a widget ranks at the
        // list's size, past each real index: with three windows, 3 against 0 to 2.
        const qsizetype at = widget->windowHandle() ? order.indexOf(widget->windowHandle()) : -1;
        return at < 0 ? order.size() : at;
    };
    std::stable_sort(windows.begin(), windows.end(),
                     [&](QWidget* a, QWidget* b) { return rank(a) < rank(b); });
    return windows;
}

}  // namespace

void ResearchProbe::schedule(desk::LayoutController* controller) {
    if (!controller) return;
    Environment env = Environment::process();
    if (chosenMode(env.arguments) == Mode::none) return;
    // Owned by the controller: the run never outlives the desk it drives.
    auto* probe = new ResearchProbe(controller, std::move(env));
    probe->start();
}

ResearchProbe::WindowPicture ResearchProbe::windowPicture() const {
    WindowPicture result;
    const QList<QWidget*> windows = applicationWindows();
    result.windows = windows.size();
    result.visible =
        std::count_if(windows.cbegin(), windows.cend(), [](QWidget* w) { return w->isVisible(); });
    QWidget* window = nullptr;
    for (QWidget* candidate : windows) {
        if (candidate->isVisible()) {
            window = candidate;
            break;
        }
    }
    // With nothing visible, the first window is drawn even though hidden.
    if (!window && !windows.isEmpty()) window = windows.first();
    auto* main = qobject_cast<QMainWindow*>(window);
    QWidget* view = main ? main->centralWidget() : window;
    const QPixmap picture = view ? view->grab() : QPixmap();
    // Covers no window, a main window without a central widget and an empty drawing; the outcome
    // keeps its default, noView.
    if (picture.isNull()) return result;
    QBuffer buffer(&result.png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) {
        result.outcome = WindowPicture::Outcome::noPng;
        result.png.clear();
        return result;
    }
    result.outcome = WindowPicture::Outcome::png;
    return result;
}

}  // namespace app
