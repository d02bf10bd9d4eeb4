#pragma once
#include "app/popovers/PopoverAnchor.h"
#include "app/popovers/WordStudyPopover.h"

#include <QObject>
#include <QPointer>
#include <cstdint>

namespace DodozadAre {
class RailTextView;
}
namespace corpus {
class StrongsStore;
}
namespace platform {
class Popover;
}

namespace app {

// The one word-study popover of the application. It remembers the reading view whose words it
// marked, and clears that mark before marking anew and whenever the popover closes.
class WordStudyPresenter : public QObject {
    Q_OBJECT
public:
    static WordStudyPresenter& shared();

    // Wraps an open action: closes the popover (clearing the mark) while the presenter exists, then opens.
    static WordStudyPopover::OpenWorkbench closeThenOpenWorkbench(WordStudyPresenter* presenter,
                                                                  WordStudyPopover::OpenWorkbench open);

    // Resolves the word clicked in verse `verse` of the view's chapter (`verseID` its identifier),
    // marks the words that translate the same numbers and shows the popover at the anchor.
    void present(const QString& word, std::int64_t verse, std::int64_t verseID,
                 const corpus::StrongsStore& strongs, DodozadAre::RailTextView* textView,
                 desk::LayoutController* controller, WordStudyPopover::OpenWorkbench onOpenWorkbench,
                 const PopoverAnchor& anchor);

    platform::Popover* popover();
    WordStudyPopover* content() const;
    DodozadAre::RailTextView* textView() const;
    void popoverWillClose();

private:
    WordStudyPresenter() = default;
    QPointer<DodozadAre::RailTextView> textView_;
    QPointer<platform::Popover> popover_;
};

}  // namespace app
