/*
 * Shows one verse in a shared popover and can move the reader to it. present() looks up the text,
 * replaces the popover's content, finds an anchor and stores the close action just before showing.
 * The popover's closed signal leads to popoverDidClose(), which uses that action up.
 */
#include "app/popovers/VersePopoverContent.h"

#include "app/popovers/CrossRefsPresenter.h"
#include "app/popovers/PopoverText.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "platform/Popover.h"

#include <algorithm>

namespace app {

VersePopoverContent& VersePopoverContent::shared() {
    // Lives until the process ends, like the application's other popover presenters.
    static VersePopoverContent* presenter = new VersePopoverContent;
    return *presenter;
}

platform::Popover* VersePopoverContent::popover() {
    if (!popover_) {
        popover_ = newSharedPopover(QStringLiteral("versePopover"));
        // Connected once per window, at creation; connecting on each presentation would run
        // popoverDidClose() several times for one close.
        connect(popover_, &platform::Popover::closed, this, &VersePopoverContent::popoverDidClose);
    }
    return popover_;
}

RefPreviewContent* VersePopoverContent::content() const {
    return popover_ ? qobject_cast<RefPreviewContent*>(popover_->contentWidget()) : nullptr;
}

void VersePopoverContent::setCommentaryPopover(platform::Popover* popover) { shared().commentary_ = popover; }

void VersePopoverContent::present(std::int64_t verseID, desk::LayoutController& controller,
                                  std::function<void()> onClose, std::optional<PopoverAnchor> anchor) {
    VersePopoverContent& presenter = shared();
    // A verse missing from the store still gets a popover, with the not-found text in place of the
    // verse.
    const QString text = CrossRefsPresenter::verseText(verseID, controller.reader().store())
                             .value_or(RefPreviewContent::notFoundText());
    // The popover can outlast the controller, so the button's callback holds it weakly and does
    // nothing once it is gone.
    QPointer<desk::LayoutController> weakController(&controller);
    platform::Popover* popover = presenter.popover();
    auto* content = new RefPreviewContent(controller.navigator().verseLabel(verseID), text, interfaceFactor(),
                                          [verseID, weakController] {
                                              if (weakController) openInReader(verseID, *weakController);
                                          });
    content->setObjectName(QStringLiteral("versePopoverContent"));
    popover->setContentWidget(content);

    if (!anchor) anchor = PopoverAnchor::atPointer(popover);
    if (!anchor || !anchor->widget) return;  // no window to show it in: the close action stays as it was
    presenter.onClose_ = std::move(onClose);
    anchor->show(*popover);
}

void VersePopoverContent::openInReader(std::int64_t verseID, desk::LayoutController& controller) {
    VersePopoverContent& presenter = shared();
    // Both popovers are closed through their pointers, not through popover(), which would create a
    // window just to close it.
    if (presenter.popover_) presenter.popover_->close();
    if (presenter.commentary_) presenter.commentary_->close();
    controller.navigator().navigateToVerseID(verseID);
}

void VersePopoverContent::popoverDidClose() {
    // The action is taken out before it runs, so it can call present() and store a new close
    // action without having it cleared afterwards. The explicit reset is needed because a
    // moved-from std::function has an unspecified value.
    auto action = std::move(onClose_);
    onClose_ = nullptr;
    if (action) action();
}

}  // namespace app
