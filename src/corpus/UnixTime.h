#pragma once
#include <functional>

namespace corpus {

// The current time as seconds since 1 January 1970 UTC, with sub-second precision: the form the
// user databases store their times in.
double secondsSince1970();

// Where a writable store reads "now"; tests pass a fixed or stepping clock.
using UnixClock = std::function<double()>;

}  // namespace corpus
