#include "app/shell/WindowPlacement.h"

#include "platform/Settings.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace app::WindowPlacement {
namespace {

QScreen* screenOf(QWidget* window) {
    if (QScreen* screen = window->screen()) return screen;
    return QGuiApplication::primaryScreen();
}

bool isPlacedWindow(QWidget* widget) {
    if (!widget->isWindow() || !widget->isVisible()) return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

}  // namespace

QRect firstLaunchFrame(const QRect& available) {
    return available.adjusted(firstLaunchInset, firstLaunchInset, -firstLaunchInset, -firstLaunchInset);
}

std::optional<QRect> keptOnScreen(const QRect& frame, const QRect& available) {
    if (available.contains(frame)) return std::nullopt;
    const int w = std::min(frame.width(), available.width());
    const int h = std::min(frame.height(), available.height());
    const int x = std::max(available.x(), std::min(frame.x(), available.x() + available.width() - w));
    const int y = std::max(available.y(), std::min(frame.y(), available.y() + available.height() - h));
    return QRect(x, y, w, h);
}

void setFrame(QWidget* window, const QRect& frame) {
    // Decorations: what the outer frame adds around the client area (none before the window manager
    // has framed the window).
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    const int left = inner.x() - outer.x();
    const int top = inner.y() - outer.y();
    const int right = outer.right() - inner.right();
    const int bottom = outer.bottom() - inner.bottom();
    window->setGeometry(frame.adjusted(left, top, -right, -bottom));
}

bool sizeWindowOnFirstLaunch(platform::Settings& settings) {
    if (settings.boolValue(sizedOnFirstLaunchKey)) return false;
    QWidget* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (isPlacedWindow(widget) && qobject_cast<QMainWindow*>(widget)) {
            window = widget;
            break;
        }
    }
    if (!window) return false;
    QScreen* screen = screenOf(window);
    if (!screen) return false;
    settings.setValue(sizedOnFirstLaunchKey, true);
    const QRect available = screen->availableGeometry();
    QRect frame = firstLaunchFrame(available);
    frame.moveCenter(available.center());
    setFrame(window, frame);
    return true;
}

void keepWindowsOnScreen() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!isPlacedWindow(widget)) continue;
        QScreen* screen = screenOf(widget);
        if (!screen) continue;
        if (auto frame = keptOnScreen(widget->frameGeometry(), screen->availableGeometry()))
            setFrame(widget, *frame);
    }
}

void scheduleFirstLaunchSizing(platform::Settings& settings) {
    if (settings.boolValue(sizedOnFirstLaunchKey)) return;
    QPointer<platform::Settings> guard(&settings);
    QTimer::singleShot(0, qApp, [guard] {
        if (guard) sizeWindowOnFirstLaunch(*guard);
    });
}

void scheduleKeepOnScreen() {
    QTimer::singleShot(0, qApp, [] { keepWindowsOnScreen(); });
}

}  // namespace app::WindowPlacement
