#include "platform/AppearanceFollower.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <map>

namespace platform {

// The one filter on the application for every follower, and the round they share.
class AppearanceHub : public QObject {
public:
    static AppearanceHub* instance() {
        static QPointer<AppearanceHub> hub;
        if (!hub && qApp) {
            hub = new AppearanceHub(qApp);
            qApp->installEventFilter(hub);
        }
        return hub;
    }

    // Keyed by the order of making, so a follower leaves without a scan: a list of thousands of
    // rows, each with a few followers, is deleted at once.
    void add(AppearanceFollower* follower) {
        follower->order_ = next_++;
        followers_.emplace(follower->order_, follower);
    }
    void remove(AppearanceFollower* follower) { followers_.erase(follower->order_); }
    bool pending() const { return pending_; }

    void run() {
        if (!pending_) return;
        pending_ = false;
        dispatching_ = true;
        resolveWindows();
        restyle();
        // A follower may make or delete views (and so followers) while it runs.
        QList<QPointer<AppearanceFollower>> round;
        round.reserve(qsizetype(followers_.size()));
        for (const auto& [order, follower] : followers_) round.append(follower);
        for (const QPointer<AppearanceFollower>& follower : round) {
            if (!follower || !follower->apply_) continue;
            try {
                follower->apply_();
            } catch (...) {
                // A view that cannot re-colour keeps its old colours; nothing crosses the event loop.
            }
        }
        dispatching_ = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ApplicationPaletteChange && watched == qApp && !dispatching_ &&
            !pending_) {
            pending_ = true;
            QMetaObject::invokeMethod(this, &AppearanceHub::run, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    using QObject::QObject;

    // A window (a popover, a sheet) hears of the application's new palette only later, through its
    // platform window: until then it and everything inside it answer with the old one, and a
    // follower reading `palette()` would re-colour in the appearance just left. Told now, at once.
    static void resolveWindows() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            QEvent change(QEvent::ApplicationPaletteChange);
            QCoreApplication::sendEvent(window, &change);
        }
    }

    // Unset and set again: setting the same sheet keeps the palettes frozen at the last polish.
    static void restyle() {
        for (QWidget* widget : QApplication::allWidgets()) {
            const QString sheet = widget->styleSheet();
            if (sheet.isEmpty()) continue;
            widget->setStyleSheet(QString());
            widget->setStyleSheet(sheet);
        }
    }

    std::map<quint64, AppearanceFollower*> followers_;
    quint64 next_ = 0;
    bool pending_ = false;
    bool dispatching_ = false;
};

AppearanceFollower::AppearanceFollower(QObject* owner, std::function<void()> apply)
    : QObject(owner), apply_(std::move(apply)) {
    if (AppearanceHub* hub = AppearanceHub::instance()) hub->add(this);
}

AppearanceFollower::~AppearanceFollower() {
    if (AppearanceHub* hub = AppearanceHub::instance()) hub->remove(this);
}

AppearanceFollower* AppearanceFollower::follow(QObject* owner, std::function<void()> apply) {
    return new AppearanceFollower(owner, std::move(apply));
}

AppearanceFollower* AppearanceFollower::applyAndFollow(QObject* owner, std::function<void()> apply) {
    apply();
    return follow(owner, std::move(apply));
}

void AppearanceFollower::flush() {
    if (AppearanceHub* hub = AppearanceHub::instance()) hub->run();
}

bool AppearanceFollower::isPending() {
    AppearanceHub* hub = AppearanceHub::instance();
    return hub && hub->pending();
}

}  // namespace platform
