#pragma once
#include <QList>
#include <cstdint>
#include <optional>

namespace desk {

// The reader's back and forward history as verse identifiers, oldest first, and its two rules: a
// recorded move to another verse pushes the verse the reader was at (at most 100 are kept) and
// clears the forward stack; a step moves one entry from one stack to the other. The desk controller
// publishes both stacks and does the moving.
struct ReadingHistory {
    static constexpr int maxBack = 100;
    enum class Direction { back, forward };

    QList<std::int64_t> back;
    QList<std::int64_t> forward;
    bool operator==(const ReadingHistory&) const = default;

    // A recorded move from `current` to `target`; a move to the verse the reader is at changes
    // nothing (the forward stack survives). True when the stacks changed.
    bool record(std::int64_t current, std::int64_t target);
    // One step: the last entry of the stack in that direction is taken and `current` goes onto the
    // other one. None, and nothing changes, when that stack is empty.
    std::optional<std::int64_t> step(Direction direction, std::int64_t current);
};

}  // namespace desk
