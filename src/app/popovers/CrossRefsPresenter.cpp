/*
 * Keeps one popover for the process and fills it with a new chip list for each verse shown. A
 * presentation gets or creates the popover, builds content that knows it as host, wraps the open
 * action so the popover closes first, and shows the result at the anchor.
 */
#include "app/popovers/CrossRefsPresenter.h"

#include "app/popovers/PopoverText.h"
#include "corpus/Canon.h"
#include "corpus/VerseRef.h"
#include "platform/Popover.h"

#include <exception>

namespace app {

CrossRefsPresenter& CrossRefsPresenter::shared() {
    static CrossRefsPresenter* presenter = new CrossRefsPresenter;  // lives until the process ends
    return *presenter;
}

platform::Popover* CrossRefsPresenter::popover() {
    // The QPointer turns null if the popover is destroyed elsewhere, and the next call then
    // creates another.
    if (!popover_) popover_ = newSharedPopover(QStringLiteral("crossRefsPopoverWindow"));
    return popover_;
}

CrossRefsPopover* CrossRefsPresenter::content() const {
    return popover_ ? qobject_cast<CrossRefsPopover*>(popover_->contentWidget()) : nullptr;
}

std::optional<QString> CrossRefsPresenter::verseText(std::int64_t verseID, const corpus::KJVStore& store) {
    const auto [book, chapter, verse] = corpus::VerseRef::decode(verseID);
    // Rejects IDs outside the canon before the store is asked for a chapter.
    if (book < corpus::Canon::firstBook || book > corpus::Canon::lastBook || verse < 1) return std::nullopt;
    try {
        for (const corpus::Verse& v : store.chapter(book, chapter))
            if (v.verse == verse) return v.text;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

RefChip::OnOpen CrossRefsPresenter::closeThenOpen(CrossRefsPresenter* presenter, RefChip::OnOpen open) {
    // The action is kept by the chips and may run later, so it holds the presenter weakly; with
    // the presenter gone it still opens the verse.
    QPointer<CrossRefsPresenter> weak(presenter);
    return [weak, open = std::move(open)](std::int64_t verseID) {
        if (weak && weak->popover_) weak->popover_->close();
        if (open) open(verseID);
    };
}

void CrossRefsPresenter::present(const QString& reference, const QList<CrossRefsPopover::Ref>& refs,
                                 RefChip::FetchText fetchText, RefChip::OnOpen onOpen,
                                 const PopoverAnchor& anchor) {
    // Needed before the content is built, because the chips take it as their host.
    platform::Popover* shown = popover();
    shown->setContentWidget(new CrossRefsPopover(reference, refs, std::move(fetchText),
                                                 closeThenOpen(this, std::move(onOpen)), interfaceFactor(),
                                                 shown));
    anchor.show(*shown);
}

}  // namespace app
