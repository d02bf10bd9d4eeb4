#pragma once
#include "app/popovers/CommentaryPopoverView.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace corpus {
class CommentaryStore;
struct CommentarySource;
}  // namespace corpus
namespace desk {
class LayoutController;
}
namespace platform {
class Popover;
class Settings;
}  // namespace platform

namespace app {

// The one commentary popover of the application, beside a verse of the reading view. Every
// presentation replaces its content; the reader's pick of a commentator inside it is kept while the
// same verse is shown again (in either mode) and dropped for another verse.
class CommentaryPopoverPresenter : public QObject {
    Q_OBJECT
public:
    using Mode = CommentaryPopoverView::Mode;
    using Section = CommentaryPopoverView::Section;

    static CommentaryPopoverPresenter& shared();

    // Peek shows the commentator of "commentary.lastSource" ("jfb" when unset) first; hub shows all.
    void show(std::int64_t book, std::int64_t chapter, std::int64_t verse, desk::LayoutController& controller,
              const corpus::CommentaryStore& store, Mode::Kind kind, QWidget* anchor, const QRect& verseRect,
              platform::Settings& settings);

    // Opens the verse preview while keeping this popover open until the preview closes.
    void openVerse(desk::LayoutController* controller, std::int64_t verseID);
    void restoreTransient();
    // Opens every section's commentator in columns, in the active pane's companion pane.
    void compareSideBySide(desk::LayoutController* controller, std::int64_t verseID,
                           const QStringList& sourceIDs);

    platform::Popover* popover();
    CommentaryPopoverView* content() const;

private:
    CommentaryPopoverPresenter() = default;
    QPointer<platform::Popover> popover_;
    QString reference_;
    std::optional<QString> selected_;
};

}  // namespace app
