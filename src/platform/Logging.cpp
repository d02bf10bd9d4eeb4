/*
 * Defines the logging category that platform code writes its warnings to.
 */
#include "platform/Logging.h"

namespace platform {

Q_LOGGING_CATEGORY(platformLog, "tovramere.platform")

}  // namespace platform
