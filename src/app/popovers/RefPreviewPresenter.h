#pragma once
#include "app/popovers/RefPreviewContent.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QWidget;

namespace platform {
class Popover;
}

namespace app {

// The one verse preview of the application: a transient popover shown by the pointer in the active
// window (or, with none active, in the window of the widget the reader used), whose content every
// presentation replaces. A close action given with a presentation runs once, when that popover closes; a
// later presentation drops an earlier one unrun.
class RefPreviewPresenter : public QObject {
    Q_OBJECT
public:
    static RefPreviewPresenter& shared();

    // Shows `text` under `label`; "Open in Reader" closes the preview, then runs `open`. `from` is
    // the widget the reader clicked, whose window holds the preview when no window is active.
    static void show(const QString& label, const QString& text, double factor, std::function<void()> open,
                     std::function<void()> onClose = {}, QWidget* from = nullptr);
    // The "Open in Reader" action: closes the presenter's popover when the presenter still
    // exists, then runs `open`.
    static std::function<void()> closeThenOpen(RefPreviewPresenter* presenter, std::function<void()> open);

    platform::Popover* popover();
    RefPreviewContent* content() const;
    bool hasCloseAction() const { return static_cast<bool>(onClose_); }
    void popoverDidClose();

private:
    RefPreviewPresenter() = default;

    std::function<void()> onClose_;
    QPointer<platform::Popover> popover_;
};

}  // namespace app
