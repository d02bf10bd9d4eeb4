/*
 * Picks the singular only for exactly 1; zero takes the plural.
 */
#include "desk/VerseCountText.h"

namespace desk {

QString verseCountText(std::int64_t count) {
    return count == 1 ? QStringLiteral("1 verse") : QString::number(count) + QStringLiteral(" verses");
}

}  // namespace desk
