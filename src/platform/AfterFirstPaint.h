#pragma once
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace platform {

// Work that the first frame does not show, run once the window has painted for the first time, on
// the turn after that paint: the reader sees the window without waiting for it. It runs anyway
// after `fallbackMs` when no paint comes (a window that starts hidden), at most once, and never
// once the window is gone.
class AfterFirstPaint : public QObject {
public:
    static void run(QWidget* window, std::function<void()> work, int fallbackMs = 1000);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AfterFirstPaint(QWidget* window, std::function<void()> work, int fallbackMs);
    void queue();

    QPointer<QWidget> window_;
    std::function<void()> work_;
    bool queued_ = false;
};

}  // namespace platform
