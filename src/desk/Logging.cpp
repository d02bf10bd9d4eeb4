#include "desk/Logging.h"

namespace desk {

Q_LOGGING_CATEGORY(deskLog, "tovramere.desk")

}  // namespace desk
