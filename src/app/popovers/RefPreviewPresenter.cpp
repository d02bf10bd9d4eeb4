/*
 * Keeps one popover and swaps its content for each verse shown. A presentation stores its close
 * action, fills the popover and places it by the pointer; the popover's closed signal then runs
 * that action. The open action is wrapped so that the popover closes before the caller's own
 * action runs.
 */
#include "app/popovers/RefPreviewPresenter.h"

#include "app/popovers/PopoverAnchor.h"
#include "platform/Popover.h"

namespace app {

RefPreviewPresenter& RefPreviewPresenter::shared() {
    // Lives until the process ends, like the application's other popover presenters.
    static RefPreviewPresenter* presenter = new RefPreviewPresenter;
    return *presenter;
}

platform::Popover* RefPreviewPresenter::popover() {
    // Made on first use, and again should the popover have been destroyed, since the guarded
    // pointer then reads null. Connecting here gives each popover a single connection, so one
    // close is reported once.
    if (!popover_) {
        popover_ = newSharedPopover(QStringLiteral("refPreviewPopover"));
        connect(popover_, &platform::Popover::closed, this, &RefPreviewPresenter::popoverDidClose);
    }
    return popover_;
}

RefPreviewContent* RefPreviewPresenter::content() const {
    return popover_ ? qobject_cast<RefPreviewContent*>(popover_->contentWidget()) : nullptr;
}

std::function<void()> RefPreviewPresenter::closeThenOpen(RefPreviewPresenter* presenter,
                                                         std::function<void()> open) {
    // The returned action may outlive the presenter; it then skips the close and still runs the
    // caller's action.
    QPointer<RefPreviewPresenter> weak(presenter);
    return [weak, open = std::move(open)] {
        if (weak && weak->popover_) weak->popover_->close();
        if (open) open();
    };
}

void RefPreviewPresenter::show(const QString& label, const QString& text, double factor,
                               std::function<void()> open, std::function<void()> onClose, QWidget* from) {
    RefPreviewPresenter& presenter = shared();
    presenter.onClose_ = std::move(onClose);
    platform::Popover* popover = presenter.popover();
    popover->setContentWidget(
        new RefPreviewContent(label, text, factor, closeThenOpen(&presenter, std::move(open))));

    // The pointer where the application last saw it.
    if (const auto anchor = PopoverAnchor::atPointer(popover, from)) anchor->show(*popover);
}

void RefPreviewPresenter::popoverDidClose() {
    // Taken out of the member before it runs, so a close action that shows another preview can
    // store a new one without losing it on return.
    auto action = std::move(onClose_);
    onClose_ = nullptr;
    if (action) action();
}

}  // namespace app
