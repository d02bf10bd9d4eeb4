#pragma once
#include "layout_model/Pane.h"
#include "layout_model/TabDescriptor.h"

#include <QList>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <utility>

class QMenu;
class QToolButton;

namespace desk {
class LayoutController;
}

namespace app {

struct PaneEnvironment;

// The controls at the right of a pane's top row, by the active tab's kind: the reading-history
// buttons (scripture), the sync toggle (scripture, commentary, map), the text-settings menu (any tab
// but the notes browser) and the "Add tab" menu (always). It keeps no state: every publish of the
// desk and every change of a setting hands it the pane again. Each action reaches the controller on
// the next turn of the event loop, since the change it asks for can rebuild this very row.
class PaneToolbar : public QWidget {
    Q_OBJECT
public:
    explicit PaneToolbar(const PaneEnvironment& env, QWidget* parent = nullptr);

    void setPane(const layout_model::Pane& pane);

    QToolButton* backButton() const { return back_; }
    QToolButton* forwardButton() const { return forward_; }
    QToolButton* syncToggle() const { return sync_; }
    QToolButton* textSettingsButton() const { return textSettings_; }
    QToolButton* addTabButton() const { return addTab_; }
    // The menus are built when first asked for or opened, then follow every pane handed over.
    QMenu* textSettingsMenu();
    QMenu* addTabMenu();

    // The kinds "Add tab" offers with the stores that are open, in menu order, with their titles.
    static QList<std::pair<layout_model::TabKind, QString>> addableTabs(
        const desk::LayoutController& controller);
    // "bodySize", 0 or absent read as 14.
    double bodySize() const;

    // Rebuilds both menus for the current pane and settings (also done each time one opens).
    void rebuildMenus();

private:
    QToolButton* makeButton(const QString& objectName);
    void updateButtons();
    void later(std::function<void(desk::LayoutController&)> change);

    const PaneEnvironment& env_;
    layout_model::Pane pane_;
    std::optional<layout_model::TabDescriptor> tab_;
    double scale_ = 1.0;

    QToolButton* back_;
    QToolButton* forward_;
    QToolButton* sync_;
    QToolButton* textSettings_;
    QToolButton* addTab_;
    QMenu* textMenu_;
    QMenu* addMenu_;
    bool menusBuilt_ = false;
};

}  // namespace app
