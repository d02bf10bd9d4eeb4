#pragma once
#include "DodozadAre/RailTextView.h"
#include "layout_model/Pane.h"
#include "layout_model/TabDescriptor.h"
#include "layout_model/TabKind.h"

#include <QHash>
#include <functional>

namespace desk {
class LayoutController;
}
namespace platform {
class Settings;
}
namespace VaultKit {
class VaultModel;
}

class QWidget;

namespace app {

class TabBody;
struct PaneEnvironment;

// Builds the body of one tab kind for a pane's active tab, a child of `parent` from the start: views
// take colours from the palette they inherit as they are built.
using TabBodyMaker = std::function<TabBody*(const PaneEnvironment& env, const layout_model::Pane& pane,
                                            const layout_model::TabDescriptor& tab, QWidget* parent)>;

// What every view of the desk's pane tree is built with: the shared desk controller (its reader and
// stores are reached through it), the settings the views read, and the body maker of each tab kind.
// Kinds without a maker get a plain placeholder naming the kind.
struct PaneEnvironment {
    desk::LayoutController* controller = nullptr;
    platform::Settings* settings = nullptr;
    QHash<layout_model::TabKind, TabBodyMaker> bodies;
    // The notes vault of the notes and note tabs: the controller's (none without a controller).
    VaultKit::VaultModel* vaultModel() const;
    // The settings the views read: the ones given, else the application's own. The one place a tab
    // falls back to the application's settings.
    platform::Settings& settingsOrStandard() const;
    // The reading views' intervals (tests shorten them).
    DodozadAre::ReadingTiming timing;
};

}  // namespace app
