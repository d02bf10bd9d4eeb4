/*
 * Holds one handler for the whole process, which play() calls when it is set and setHandler()
 * swaps for another.
 */
#include "platform/Beep.h"

namespace platform {
namespace {

Beep::Handler& handler() {
    static Beep::Handler current;
    return current;
}

}  // namespace

void Beep::play() {
    if (const Beep::Handler& sound = handler()) sound();
}

Beep::Handler Beep::setHandler(Handler replacement) {
    Handler previous = std::move(handler());
    handler() = std::move(replacement);
    return previous;
}

}  // namespace platform
