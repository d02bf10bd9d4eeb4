/*
 * Runs the shared window for a topic's chain and makes each of its actions close that window
 * first. show() wraps the caller's three callbacks, builds a new TopicChainPopover around them and
 * puts it into the window, which is created on first use. When the chain fires an action, the
 * wrapper closes the window and then calls the caller's function with the same arguments.
 */
#include "app/popovers/TopicPopoverPresenter.h"

#include "platform/Popover.h"
#include "platform/Settings.h"

namespace app {

TopicPopoverPresenter& TopicPopoverPresenter::shared() {
    // Lives until the process ends, like the application's other popover presenters.
    static TopicPopoverPresenter* presenter = new TopicPopoverPresenter;
    return *presenter;
}

platform::Popover* TopicPopoverPresenter::popover() {
    if (!popover_) {
        popover_ = new platform::Popover;
        popover_->setObjectName(QStringLiteral("topicChainPopoverWindow"));
        popover_->setBehavior(platform::Popover::Behavior::transient);
    }
    return popover_;
}

// Gives null before the window is first created, and also when its content is not a
// TopicChainPopover.
TopicChainPopover* TopicPopoverPresenter::content() const {
    return popover_ ? qobject_cast<TopicChainPopover*>(popover_->contentWidget()) : nullptr;
}

void TopicPopoverPresenter::show(const QString& topicID, const QString& name, std::int64_t verseID,
                                 const corpus::ApparatusStore* apparatus, const corpus::KJVStore& kjv,
                                 TopicChainPopover::Actions actions, QWidget* anchor,
                                 platform::Settings& settings) {
    // The caller's callbacks are moved into the wrappers, so from here on only wrapped may be
    // used, not actions.
    TopicChainPopover::Actions wrapped{closeThenNavigate(this, std::move(actions.onNavigate)),
                                       closeThenOpenIndex(this, std::move(actions.onOpenIndex)),
                                       closeThenFollow(this, std::move(actions.onFollow))};
    platform::Popover* panel = popover();
    panel->setContentWidget(
        new TopicChainPopover(topicID, name, verseID, apparatus, kjv, std::move(wrapped), settings));
    // A null anchor leaves the new content in place without showing the window from here.
    if (anchor) panel->showRelativeTo(anchor->rect(), anchor, platform::Popover::Edge::maxX);
}

std::function<void(std::int64_t)> TopicPopoverPresenter::closeThenNavigate(
    TopicPopoverPresenter* presenter, std::function<void(std::int64_t)> action) {
    // The weak pointer lets the wrapper outlive the presenter: closing is then skipped, but the
    // action still runs. An empty action makes the wrapper close the window and do nothing more.
    QPointer<TopicPopoverPresenter> weak(presenter);
    return [weak, action = std::move(action)](std::int64_t id) {
        if (weak && weak->popover_) weak->popover_->close();
        if (action) action(id);
    };
}

std::function<void(const QString&)> TopicPopoverPresenter::closeThenOpenIndex(
    TopicPopoverPresenter* presenter, std::function<void(const QString&)> action) {
    QPointer<TopicPopoverPresenter> weak(presenter);
    return [weak, action = std::move(action)](const QString& id) {
        if (weak && weak->popover_) weak->popover_->close();
        if (action) action(id);
    };
}

std::function<void(const QString&, const QString&, std::int64_t)> TopicPopoverPresenter::closeThenFollow(
    TopicPopoverPresenter* presenter,
    std::function<void(const QString&, const QString&, std::int64_t)> action) {
    QPointer<TopicPopoverPresenter> weak(presenter);
    // The strings are passed on by reference, so an action that keeps them beyond the call must
    // copy them.
    return [weak, action = std::move(action)](const QString& id, const QString& name, std::int64_t verse) {
        if (weak && weak->popover_) weak->popover_->close();
        if (action) action(id, name, verse);
    };
}

}  // namespace app
