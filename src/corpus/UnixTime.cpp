/*
 * Reads the system clock and converts its time since the epoch to fractional seconds.
 */
#include "corpus/UnixTime.h"

#include <chrono>

namespace corpus {

double secondsSince1970() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace corpus
