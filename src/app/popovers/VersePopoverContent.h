#pragma once
#include "app/popovers/PopoverAnchor.h"
#include "app/popovers/RefPreviewContent.h"

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>

namespace desk {
class LayoutController;
}
namespace platform {
class Popover;
}

namespace app {

// The one verse popover of the application, for verse links outside the reading view: the verse
// under its reference with "Open in Reader", shown by the pointer. Every presentation replaces the
// content of the same popover (moving it when it is shown). A close action given with a
// presentation runs once when the popover closes; a later presentation drops an earlier one unrun.
class VersePopoverContent : public QObject {
    Q_OBJECT
public:
    static VersePopoverContent& shared();

    // Shows the verse; `anchor` replaces the pointer (tests, or a caller that knows the link's
    // rectangle). Without an active window nothing is shown and the earlier close action is kept.
    static void present(std::int64_t verseID, desk::LayoutController& controller,
                        std::function<void()> onClose = {},
                        std::optional<PopoverAnchor> anchor = std::nullopt);
    // "Open in Reader": closes this popover and the commentary popover, then moves the reader to the
    // verse when it names a chapter of the canon (chapter clamped to the book, verse 0 read as 1).
    static void openInReader(std::int64_t verseID, desk::LayoutController& controller);
    // The commentary popover, closed with this one by "Open in Reader"; its presenter registers it.
    static void setCommentaryPopover(platform::Popover* popover);

    platform::Popover* popover();
    RefPreviewContent* content() const;
    bool hasCloseAction() const { return static_cast<bool>(onClose_); }

private:
    VersePopoverContent() = default;
    void popoverDidClose();

    std::function<void()> onClose_;
    QPointer<platform::Popover> popover_;
    QPointer<platform::Popover> commentary_;
};

}  // namespace app
