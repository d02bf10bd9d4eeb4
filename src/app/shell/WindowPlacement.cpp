#include "app/shell/WindowPlacement.h"

#include "platform/Debouncer.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>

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

// The window's outer frame as the window system knows it now: the widget's own frame geometry is
// only refreshed when the window moves, and being framed by the window manager may move nothing.
QRect outerFrame(QWidget* window) {
    if (QWindow* handle = window->windowHandle())
        return window->geometry().marginsAdded(handle->frameMargins());
    return window->frameGeometry();
}

// The placement of one study window; lives as the window's child.
//
// States: placing (from Show, for two seconds: the window manager reparents and frames the window
// then, so each Move, Resize and activation re-applies the wanted frame once the frame margins are
// known and pulls the window inside its screen) → settled (later moves are the reader's). The save
// runs in both, debounced, and at Close.
class PlacementWatcher : public QObject {
public:
    PlacementWatcher(QWidget* window, platform::Settings* settings, bool persist, std::optional<QRect> frame)
        : QObject(window), window_(window), settings_(settings), persist_(persist), wanted_(frame) {
        save_ = new platform::Debouncer(500, this);
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        switch (event->type()) {
            case QEvent::Show:
                shown_.start();
                QTimer::singleShot(0, this, [this] { place(); });
                break;
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::WindowActivate:
            case QEvent::WindowStateChange:
                if (placing())
                    QTimer::singleShot(0, this, [this] { place(); });
                else if (!framedSeen_)
                    QTimer::singleShot(0, this, [this] { placeFramedLate(); });
                if (persist_ && event->type() != QEvent::WindowActivate && window_->isVisible())
                    save_->schedule([this] { save(); });
                break;
            case QEvent::Close:
                if (persist_) save();
                break;
            default:
                break;
        }
        return false;
    }

private:
    // The placing state: from Show, for two seconds.
    bool placing() const { return shown_.isValid() && shown_.elapsed() < 2000; }

    void place() {
        // Until the window manager has framed the window its frame is its client area.
        const bool framed = outerFrame(window_) != window_->geometry();
        framedSeen_ = framedSeen_ || framed;
        if (wanted_ && !window_->isMaximized()) {
            // A frame saved on a larger screen, or beside this one, is wanted inside it.
            if (QScreen* screen = screenOf(window_))
                wanted_ = keptOnScreen(*wanted_, screen->availableGeometry()).value_or(*wanted_);
            if (framed && outerFrame(window_) != *wanted_)
                setFrame(window_, *wanted_);
            else if (framed || !placing())
                wanted_.reset();  // in place, or no window manager frames it: the client is the frame
        }
        // Not before the window manager has framed the window while it may still: that request
        // could be answered after the framed one below.
        if (framed || !placing()) keepWindowOnScreen(window_);
        // Being framed may move nothing, so no event says it happened: look again shortly.
        if (!framed && placing() && !retryPending_) {
            retryPending_ = true;
            QTimer::singleShot(50, this, [this] {
                retryPending_ = false;
                place();
            });
        } else if (!framed && shown_.isValid() && !placing()) {
            placeFramedLate();
        }
    }

    // A window manager slow enough to frame the window after the placing time (a loaded machine) adds
    // its decorations around a client already as large as the screen: pull the frame inside once.
    // Being framed late may come with no event at all: it is looked for a while longer.
    void placeFramedLate() {
        if (framedSeen_) return;
        if (outerFrame(window_) == window_->geometry()) {
            if (shown_.isValid() && shown_.elapsed() < 10000 && !lateCheckPending_) {
                lateCheckPending_ = true;
                QTimer::singleShot(100, this, [this] {
                    lateCheckPending_ = false;
                    placeFramedLate();
                });
            }
            return;
        }
        framedSeen_ = true;
        if (!window_->isMaximized()) keepWindowOnScreen(window_);
    }

    void save() {
        if (!settings_ || !window_->isVisible() || window_->isMinimized()) return;
        SavedFrame saved;
        saved.maximized = window_->isMaximized() || window_->isFullScreen();
        // A maximised window keeps the frame it will return to.
        const auto previous = savedFrame(*settings_);
        saved.frame = saved.maximized && previous ? previous->frame : outerFrame(window_);
        saveFrame(*settings_, saved);
    }

    QWidget* window_;
    QPointer<platform::Settings> settings_;
    bool persist_;
    std::optional<QRect> wanted_;
    platform::Debouncer* save_;
    QElapsedTimer shown_;
    bool retryPending_ = false;
    bool lateCheckPending_ = false;
    bool framedSeen_ = false;
};

}  // namespace

void watch(QWidget* window, platform::Settings* settings, bool persist, std::optional<QRect> frame) {
    new PlacementWatcher(window, settings, persist, frame);
}

bool keepWindowOnScreen(QWidget* window) {
    if (!isPlacedWindow(window)) return false;
    QScreen* screen = screenOf(window);
    if (!screen) return false;
    const auto frame = keptOnScreen(outerFrame(window), screen->availableGeometry());
    if (!frame) return false;
    setFrame(window, *frame);
    return true;
}

void setFrame(QWidget* window, const QRect& frame) {
    // Decorations: what the outer frame adds around the client area (none before the window manager
    // has framed the window).
    const QRect outer = outerFrame(window);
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
    const auto frame = pendingFirstLaunchFrame(settings, screenOf(window));
    if (!frame) return false;
    settings.setValue(sizedOnFirstLaunchKey, true);
    setFrame(window, *frame);
    return true;
}

std::optional<QRect> pendingFirstLaunchFrame(const platform::Settings& settings, QScreen* screen) {
    if (!screen || settings.boolValue(sizedOnFirstLaunchKey)) return std::nullopt;
    const QRect available = screen->availableGeometry();
    QRect frame = firstLaunchFrame(available);
    frame.moveCenter(available.center());
    return frame;
}

void keepWindowsOnScreen(const QWidget* placing) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != placing) keepWindowOnScreen(widget);
}

void scheduleFirstLaunchSizing(platform::Settings& settings) {
    if (settings.boolValue(sizedOnFirstLaunchKey)) return;
    QPointer<platform::Settings> guard(&settings);
    QTimer::singleShot(0, qApp, [guard] {
        if (guard) sizeWindowOnFirstLaunch(*guard);
    });
}

void scheduleKeepOnScreen(const QWidget* placing) {
    QTimer::singleShot(0, qApp,
                       [placing = QPointer<const QWidget>(placing)] { keepWindowsOnScreen(placing); });
}

}  // namespace app::WindowPlacement
