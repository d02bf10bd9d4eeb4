#pragma once
#include "VaultKit/VaultModel.h"

#include <optional>

namespace app {

// The folder chooser the vault model asks when the reader picks a vault: a folder dialog that
// shows folders only, with the model's message as its title and its accept label on the button.
std::optional<QString> chooseVaultFolder(const VaultKit::VaultModel::ChooserRequest& request);

}  // namespace app
