/*
 * Defines the corpusLog category once for all code that logs to it.
 */
#include "corpus/Logging.h"

namespace corpus {

Q_LOGGING_CATEGORY(corpusLog, "tovramere.corpus")

}  // namespace corpus
