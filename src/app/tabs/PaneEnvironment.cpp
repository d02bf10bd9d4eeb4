#include "app/tabs/PaneEnvironment.h"

#include "desk/LayoutController.h"

namespace app {

VaultKit::VaultModel* PaneEnvironment::vaultModel() const {
    return controller ? controller->vault() : nullptr;
}

}  // namespace app
