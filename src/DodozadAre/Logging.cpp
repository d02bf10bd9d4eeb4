/*
 * Holds the single definition of the log category its header declares.
 */
#include "DodozadAre/Logging.h"

namespace DodozadAre {

Q_LOGGING_CATEGORY(readingLog, "tovramere.dodozadare")

}  // namespace DodozadAre
