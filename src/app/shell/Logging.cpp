/*
 * Defines the category behind appLog once, for the code that logs through it.
 */
#include "app/shell/Logging.h"

namespace app {

Q_LOGGING_CATEGORY(appLog, "tovramere.app")

}  // namespace app
