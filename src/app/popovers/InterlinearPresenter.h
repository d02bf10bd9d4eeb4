#pragma once
#include "app/popovers/InterlinearPopover.h"
#include "app/popovers/PopoverAnchor.h"

#include <QObject>
#include <QPointer>
#include <cstdint>

namespace corpus {
class StrongsStore;
}
namespace platform {
class Popover;
}

namespace app {

// The one interlinear popover of the application; each presentation replaces its content and
// shows it at the new anchor without closing it first.
class InterlinearPresenter : public QObject {
    Q_OBJECT
public:
    static InterlinearPresenter& shared();

    // One cell per tagged word, in word order, with the lexicon's entries of its numbers (numbers
    // without an entry left out); none when the tagging cannot be read.
    static QList<InterlinearCell> cells(std::int64_t verseID, const corpus::StrongsStore& strongs);
    // "KJV · Strong’s Greek headwords" from Matthew on, else "KJV · Strong’s Hebrew headwords".
    static QString sourceLabel(std::int64_t verseID);
    // Wraps an open action: closes the popover while the presenter exists, then opens.
    static InterlinearPopover::OpenWorkbench closeThenOpenWorkbench(InterlinearPresenter* presenter,
                                                                    InterlinearPopover::OpenWorkbench open);

    void present(const QString& reference, std::int64_t verseID, const corpus::StrongsStore& strongs,
                 InterlinearPopover::OpenWorkbench onOpenWorkbench, const PopoverAnchor& anchor);

    platform::Popover* popover();
    InterlinearPopover* content() const;

private:
    InterlinearPresenter() = default;
    QPointer<platform::Popover> popover_;
};

}  // namespace app
