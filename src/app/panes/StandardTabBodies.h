#pragma once
#include "app/tabs/PaneEnvironment.h"

namespace app {

// The body maker of every tab kind that has a view, and an empty body for canvas tabs.
QHash<layout_model::TabKind, TabBodyMaker> standardTabBodies();

}  // namespace app
