#pragma once
#include "layout_model/Axis.h"
#include "layout_model/Pane.h"
#include "layout_model/SplitEdge.h"

#include <QJsonObject>
#include <QList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace layout_model {

struct Split;

// A node of the desk's binary tree: a pane (leaf) or a split (two children along an axis).
//
// A value: a split's subtree is held through a shared pointer to const, so copies are cheap and no
// copy ever sees another one change. Equality is structural, all the way down.
class LayoutNode {
public:
    LayoutNode() : value_(Pane{}) {}
    LayoutNode(Pane pane) : value_(std::move(pane)) {}
    LayoutNode(Split split);

    bool isPane() const { return std::holds_alternative<Pane>(value_); }
    bool isSplit() const { return !isPane(); }
    // The payload, or null when the node is of the other kind.
    const Pane* asPane() const { return std::get_if<Pane>(&value_); }
    const Split* asSplit() const;

    bool operator==(const LayoutNode& other) const;

    // Every pane in tree order: depth first, `first` before `second`.
    QList<Pane> panes() const;
    // The tree rebuilt with `transform` applied to every pane; splits keep axis and ratio.
    LayoutNode mapPanes(const std::function<Pane(const Pane&)>& transform) const;
    // Replaces only the first subtree in tree order that `transform` yields a node for.
    LayoutNode replacingFirst(
        const std::function<std::optional<LayoutNode>(const LayoutNode&)>& transform) const;
    // The node transform of a split at an edge: nothing unless `node` is the pane `paneID`, else a split of
    // ratio 0.5 holding it and `newPane` as the edge says.
    static std::optional<LayoutNode> splittingPane(const LayoutNode& node, const QUuid& paneID,
                                                   const Pane& newPane, SplitEdge edge);
    // The tree without the pane `paneID`; a split left with one child is replaced by that child.
    std::optional<LayoutNode> removingPane(const QUuid& paneID) const;
    // The tree cleaned after reading: canvas tabs dropped, empty panes removed, one-child splits collapsed.
    std::optional<LayoutNode> pruned() const;

    QJsonObject toJson() const;
    // Throws LayoutDecodingError.
    static LayoutNode fromJson(const QJsonValue& value);

private:
    std::variant<Pane, std::shared_ptr<const Split>> value_;
};

// An inner node. `ratio` is the share of the extent given to `first`; stored as read, never clamped here.
struct Split {
    Axis axis = Axis::horizontal;
    double ratio = 0.5;
    LayoutNode first;
    LayoutNode second;

    // Compares `ratio` as a double, so a NaN ratio is never equal.
    bool operator==(const Split&) const = default;

    QJsonObject toJson() const;
    // Throws LayoutDecodingError.
    static Split fromJson(const QJsonValue& value);
};

}  // namespace layout_model
