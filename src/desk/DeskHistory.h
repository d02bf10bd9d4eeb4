#pragma once
#include "desk/ReadingHistory.h"

#include <QList>
#include <QObject>
#include <cstdint>
#include <optional>

namespace desk {

// The reader's back and forward stacks as the desk publishes them: each assignment emits the
// stack's signal afterwards. The rules are ReadingHistory's; the navigator does the moving. The
// stacks live in memory only and start empty.
class DeskHistory : public QObject {
    Q_OBJECT
public:
    using Direction = ReadingHistory::Direction;
    static constexpr int maxBack = ReadingHistory::maxBack;

    explicit DeskHistory(QObject* parent = nullptr) : QObject(parent) {}

    const QList<std::int64_t>& backStack() const { return stacks_.back; }
    void setBackStack(QList<std::int64_t> stack);
    const QList<std::int64_t>& forwardStack() const { return stacks_.forward; }
    void setForwardStack(QList<std::int64_t> stack);

    // A recorded move from `current` to `target`: both stacks are published when they changed.
    void record(std::int64_t current, std::int64_t target);
    // One step in `direction` from `current`: the identifier popped, the popped stack published
    // first (as the reader sees it shrink). None, and nothing published, when that stack is empty.
    std::optional<std::int64_t> step(Direction direction, std::int64_t current);

signals:
    void backStackChanged();
    void forwardStackChanged();

private:
    ReadingHistory stacks_;
};

}  // namespace desk
