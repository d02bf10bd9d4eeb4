/*
 * Applies ReadingHistory's rules to a copy of the two stacks and publishes the result through the
 * setters, so a refused move or step emits nothing.
 */
#include "desk/DeskHistory.h"

namespace desk {

void DeskHistory::setBackStack(QList<std::int64_t> stack) {
    stacks_.back = std::move(stack);
    emit backStackChanged();
}

void DeskHistory::setForwardStack(QList<std::int64_t> stack) {
    stacks_.forward = std::move(stack);
    emit forwardStackChanged();
}

void DeskHistory::record(std::int64_t current, std::int64_t target) {
    ReadingHistory next = stacks_;
    if (!next.record(current, target)) return;
    setBackStack(std::move(next.back));
    setForwardStack(std::move(next.forward));
}

std::optional<std::int64_t> DeskHistory::step(Direction direction, std::int64_t current) {
    ReadingHistory next = stacks_;
    const std::optional<std::int64_t> popped = next.step(direction, current);
    if (!popped) return std::nullopt;
    // Each setter emits before the next one runs, so a slot connected directly to the popped
    // stack's signal still reads the other stack's old contents.
    if (direction == Direction::back) {
        setBackStack(std::move(next.back));
        setForwardStack(std::move(next.forward));
    } else {
        setForwardStack(std::move(next.forward));
        setBackStack(std::move(next.back));
    }
    return popped;
}

}  // namespace desk
