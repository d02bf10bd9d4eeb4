/*
 * Defines the logging category that filter rules address as "tovramere.vaultkit".
 */
#include "VaultKit/Logging.h"

namespace VaultKit {

Q_LOGGING_CATEGORY(vaultLog, "tovramere.vaultkit")

}  // namespace VaultKit
