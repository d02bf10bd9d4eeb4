#pragma once
#include <QObject>

class QWidget;

namespace app {

// Shows the pointing-hand cursor while the pointer is over a widget, through the application's
// override-cursor stack. Every push is matched by exactly one pop from the same widget: on leaving,
// on being hidden and on being destroyed, so the cursor never stays a hand after the widget is gone
// and the stack never shrinks below what it was before the widget pushed.
class PointingHandCursor : public QObject {
    Q_OBJECT
public:
    // Installs itself on `widget` and lives as its child.
    static PointingHandCursor* install(QWidget* widget);
    ~PointingHandCursor() override;

    bool pushed() const { return pushed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PointingHandCursor(QWidget* widget);
    void push();
    void pop();

    bool pushed_ = false;
};

}  // namespace app
