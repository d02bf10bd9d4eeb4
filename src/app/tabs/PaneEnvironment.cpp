/*
 * Lookups that accept null members: no controller means no vault, and no settings means the
 * application's standard ones.
 */
#include "app/tabs/PaneEnvironment.h"

#include "desk/LayoutController.h"
#include "platform/Settings.h"

namespace app {

VaultKit::VaultModel* PaneEnvironment::vaultModel() const {
    return controller ? controller->vault() : nullptr;
}

platform::Settings& PaneEnvironment::settingsOrStandard() const {
    return settings ? *settings : platform::Settings::standard();
}

}  // namespace app
