/*
 * Turns the tagged words of a verse into cells and shows them in one popover kept for the process.
 * A presentation reads the store at once, builds new content from the result and shows it at the
 * anchor, so the content holds plain copies and not the store. The open action is wrapped so that
 * the popover closes before the workbench opens.
 */
#include "app/popovers/InterlinearPresenter.h"

#include "app/popovers/PopoverText.h"
#include "corpus/StrongsStore.h"
#include "platform/Popover.h"

#include <exception>

namespace app {

InterlinearPresenter& InterlinearPresenter::shared() {
    static InterlinearPresenter* presenter = new InterlinearPresenter;  // lives until the process ends
    return *presenter;
}

platform::Popover* InterlinearPresenter::popover() {
    // Also makes a new popover if the earlier one was destroyed, since the QPointer is null by
    // then.
    if (!popover_) popover_ = newSharedPopover(QStringLiteral("interlinearPopoverWindow"));
    return popover_;
}

InterlinearPopover* InterlinearPresenter::content() const {
    return popover_ ? qobject_cast<InterlinearPopover*>(popover_->contentWidget()) : nullptr;
}

QList<InterlinearCell> InterlinearPresenter::cells(std::int64_t verseID,
                                                   const corpus::StrongsStore& strongs) {
    QList<corpus::TaggedWord> words;
    try {
        // A failed read and a verse without tagged words both give an empty list, and the popover
        // then shows its empty message.
        words = strongs.taggedWords(verseID);
    } catch (const std::exception&) {
        return {};
    }
    QList<InterlinearCell> cells;
    cells.reserve(words.size());
    for (const corpus::TaggedWord& word : words) {
        // The cell is kept even if none of its numbers has an entry; its box then shows a dash.
        InterlinearCell cell{word.position, word.word, {}};
        for (const QString& number : word.strongs) {
            // The try sits inside the loop so that one failing lookup drops only that number and
            // the rest of the verse is still built.
            try {
                if (const auto entry = strongs.entry(number))
                    cell.originals.append({entry->id, entry->lemma, entry->translit});
            } catch (const std::exception&) {
            }
        }
        cells.append(std::move(cell));
    }
    return cells;
}

// The ID alone decides: 40'000'000 and above gives the Greek label, 39'999'999 the Hebrew one.
QString InterlinearPresenter::sourceLabel(std::int64_t verseID) {
    // No original-language text is installed: the cells are the lexicon headwords of the Strong's
    // numbers the KJV is tagged with, and the label says so.
    return verseID >= 40'000'000 ? QStringLiteral("KJV · Strong’s Greek headwords")
                                 : QStringLiteral("KJV · Strong’s Hebrew headwords");
}

InterlinearPopover::OpenWorkbench InterlinearPresenter::closeThenOpenWorkbench(
    InterlinearPresenter* presenter, InterlinearPopover::OpenWorkbench open) {
    // The wrapped action can outlive the presenter; it then skips the close and still opens.
    QPointer<InterlinearPresenter> weak(presenter);
    return [weak, open = std::move(open)](const QString& strongs) {
        if (weak && weak->popover_) weak->popover_->close();
        if (open) open(strongs);
    };
}

void InterlinearPresenter::present(const QString& reference, std::int64_t verseID,
                                   const corpus::StrongsStore& strongs,
                                   InterlinearPopover::OpenWorkbench onOpenWorkbench,
                                   const PopoverAnchor& anchor) {
    platform::Popover* shown = popover();
    // The cells and the label come from the same verse ID, so both always describe the same verse.
    shown->setContentWidget(new InterlinearPopover(reference, sourceLabel(verseID), cells(verseID, strongs),
                                                   closeThenOpenWorkbench(this, std::move(onOpenWorkbench)),
                                                   interfaceFactor()));
    anchor.show(*shown);
}

}  // namespace app
