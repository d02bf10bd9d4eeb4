#pragma once
#include <QObject>
#include <functional>

namespace platform {

// Re-runs a view's colour code whenever the application's palette changes (light ↔ dark), for as
// long as its owner lives. Views resolve their colours (palette roles, style sheets, tinted
// symbols, coloured rich text) when they are built; handing that code to a follower is how they
// keep up with a change of appearance made while the window is open.
//
// The calls come once the change has reached every widget, not inside the palette-change event:
// the window re-tints its own palette in a handler of its own, in no fixed order with ours, and
// views read their inherited palette. Before them, every widget with a style sheet is polished
// again: Qt freezes the palette of such a widget and of everything inside it at polish time, so
// without this they would keep the old appearance whatever their own code does. Followers are called
// in the order they were made; several changes before the calls make one round. A palette set by a
// follower, on a widget or on the application, starts no further round.
class AppearanceFollower : public QObject {
    Q_OBJECT
public:
    // A child of `owner`: `apply` runs only while `owner` lives.
    AppearanceFollower(QObject* owner, std::function<void()> apply);
    ~AppearanceFollower() override;

    // The usual form: `platform::AppearanceFollower::follow(this, [this] { applyColors(); });`.
    static AppearanceFollower* follow(QObject* owner, std::function<void()> apply);
    // Runs `apply` now, for the appearance in force, then follows with it.
    static AppearanceFollower* applyAndFollow(QObject* owner, std::function<void()> apply);

    // Runs a pending round now (tests, or a photograph that cannot wait for the event loop).
    static void flush();
    static bool isPending();

private:
    friend class AppearanceHub;
    std::function<void()> apply_;
    quint64 order_ = 0;
};

}  // namespace platform
