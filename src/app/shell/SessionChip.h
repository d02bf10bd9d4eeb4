#pragma once
#include <QAbstractButton>
#include <QDateTime>
#include <functional>

class QTimer;

namespace platform {
class Settings;
}

namespace app {

// The study-session chip of the window toolbar: a red dot and the time since the session began,
// redrawn every second; a click asks to end the session. The clock is injectable for tests.
class SessionChip : public QAbstractButton {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    SessionChip(const QDateTime& startedAt, std::function<void()> onTap, platform::Settings& settings,
                Clock clock = {}, QWidget* parent = nullptr);

    // "m:ss" under an hour, "h:mm:ss" from an hour on; whole seconds truncated, negative as 0:00.
    static QString elapsedText(double seconds);
    QString elapsed() const;
    QDateTime startedAt() const { return startedAt_; }
    void setStartedAt(const QDateTime& startedAt);
    // The label's point size at the current interface scale (base 11).
    double labelPoints() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    QDateTime startedAt_;
    platform::Settings& settings_;
    Clock clock_;
    QTimer* tick_;
};

}  // namespace app
