#pragma once
#include "desk/LayoutController.h"

#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace platform {
class Settings;
}

namespace app {

// The followed-thread chip of the window toolbar: the thread's name and the link it is at, arrows to
// step along it and a button to stop following. It keeps no state: the toolbar hands it each new
// value of the followed thread.
class ChainChip : public QWidget {
    Q_OBJECT
public:
    ChainChip(const desk::DeskThreads::FollowedChain& chain, std::function<void(int)> onStep,
              std::function<void()> onStop, platform::Settings& settings, QWidget* parent = nullptr);

    void setChain(const desk::DeskThreads::FollowedChain& chain);
    const desk::DeskThreads::FollowedChain& chain() const { return chain_; }
    // "Faith · 3/12".
    static QString label(const desk::DeskThreads::FollowedChain& chain);
    // "Following thread Faith, link 3 of 12".
    static QString accessibleLabel(const desk::DeskThreads::FollowedChain& chain);

    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    QToolButton* stopButton() const { return stop_; }
    QLabel* labelView() const { return label_; }
    // Point sizes at the current interface scale: arrows (base 9), label (11), stop (8).
    double arrowPoints() const;
    double labelPoints() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    desk::DeskThreads::FollowedChain chain_;
    platform::Settings& settings_;
    QToolButton* previous_;
    QToolButton* next_;
    QToolButton* stop_;
    QLabel* link_;
    QLabel* label_;
};

}  // namespace app
