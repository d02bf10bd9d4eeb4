#pragma once
#include <QString>
#include <cstdint>

namespace desk {

// A count of verses as the views say it: "1 verse", "32 verses", "0 verses".
QString verseCountText(std::int64_t count);

}  // namespace desk
