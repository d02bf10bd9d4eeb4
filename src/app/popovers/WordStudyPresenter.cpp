/*
 * Connects a clicked word in the text view to its study popover. present() resolves the word,
 * moves the highlight to the related words of the given view, then fills and shows the shared
 * window. Closing that window, by whatever route, clears the highlight through its closed signal.
 */
#include "app/popovers/WordStudyPresenter.h"

#include "DodozadAre/RailTextView.h"
#include "app/popovers/PopoverText.h"
#include "platform/Popover.h"

namespace app {

WordStudyPresenter& WordStudyPresenter::shared() {
    static WordStudyPresenter* presenter = new WordStudyPresenter;  // lives until the process ends
    return *presenter;
}

platform::Popover* WordStudyPresenter::popover() {
    if (!popover_) {
        popover_ = newSharedPopover(QStringLiteral("wordStudyPopoverWindow"));
        // Made together with the window, so each window is connected exactly once.
        connect(popover_, &platform::Popover::closed, this, &WordStudyPresenter::popoverWillClose);
    }
    return popover_;
}

WordStudyPopover* WordStudyPresenter::content() const {
    return popover_ ? qobject_cast<WordStudyPopover*>(popover_->contentWidget()) : nullptr;
}

DodozadAre::RailTextView* WordStudyPresenter::textView() const { return textView_; }

void WordStudyPresenter::popoverWillClose() {
    if (textView_) textView_->clearStudyHighlight();
}

WordStudyPopover::OpenWorkbench WordStudyPresenter::closeThenOpenWorkbench(
    WordStudyPresenter* presenter, WordStudyPopover::OpenWorkbench open) {
    QPointer<WordStudyPresenter> weak(presenter);
    // The window closes before the workbench opens, and the workbench still opens if the presenter
    // is gone by then.
    return [weak, open = std::move(open)](const QString& strongs) {
        if (weak && weak->popover_) weak->popover_->close();
        if (open) open(strongs);
    };
}

void WordStudyPresenter::present(const QString& word, std::int64_t verse, std::int64_t verseID,
                                 const corpus::StrongsStore& strongs, DodozadAre::RailTextView* textView,
                                 desk::LayoutController* controller,
                                 WordStudyPopover::OpenWorkbench onOpenWorkbench,
                                 const PopoverAnchor& anchor) {
    desk::WordStudyResolution resolution = desk::WordStudyResolution::resolve(word, verseID, strongs);
    // The old highlight has to go before textView_ is replaced; afterwards nothing here would
    // point to the earlier view, and its highlight would remain.
    if (textView_) textView_->clearStudyHighlight();
    textView_ = textView;
    // This reads the resolution before it is moved into the popover below. With no words to
    // highlight, or no view, the popover is still shown.
    if (textView && !resolution.highlightWords.isEmpty())
        textView->highlightStudyWords(resolution.highlightWords, verse);
    platform::Popover* shown = popover();
    shown->setContentWidget(new WordStudyPopover(std::move(resolution),
                                                 closeThenOpenWorkbench(this, std::move(onOpenWorkbench)),
                                                 controller, interfaceFactor()));
    anchor.show(*shown);
}

}  // namespace app
