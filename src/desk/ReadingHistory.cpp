/*
 * Moves verse identifiers between two stacks whose newest entry sits at the end; the caller does
 * the actual move to the target or to the identifier step returns.
 */
#include "desk/ReadingHistory.h"

namespace desk {

bool ReadingHistory::record(std::int64_t current, std::int64_t target) {
    if (target == current) return false;
    back.append(current);
    // With 100 entries held, the 101st pushes out the oldest.
    if (back.size() > maxBack) back.removeFirst();
    forward.clear();
    return true;
}

std::optional<std::int64_t> ReadingHistory::step(Direction direction, std::int64_t current) {
    QList<std::int64_t>& popped = direction == Direction::back ? back : forward;
    QList<std::int64_t>& pushed = direction == Direction::back ? forward : back;
    if (popped.isEmpty()) return std::nullopt;
    const std::int64_t id = popped.takeLast();
    pushed.append(current);  // no cap here
    return id;
}

}  // namespace desk
