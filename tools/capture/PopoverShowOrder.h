#pragma once
#include <QList>
#include <QObject>
#include <QPointer>

namespace platform {
class Popover;
}

namespace app {

// The popovers of the application in the order they were last shown, oldest first. Watches every
// show event of the application while it exists; popovers already open when it starts come first,
// in the application's own order.
class PopoverShowOrder : public QObject {
    Q_OBJECT
public:
    explicit PopoverShowOrder(QObject* parent = nullptr);
    ~PopoverShowOrder() override;

    // The visible ones, in showing order.
    QList<platform::Popover*> visiblePopovers() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPointer<platform::Popover>> shown_;
};

}  // namespace app
