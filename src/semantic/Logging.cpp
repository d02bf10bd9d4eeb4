/*
 * Defines the logging category that the semantic code writes to.
 */
#include "semantic/Logging.h"

namespace semantic {

Q_LOGGING_CATEGORY(semanticLog, "tovramere.semantic")

}  // namespace semantic
