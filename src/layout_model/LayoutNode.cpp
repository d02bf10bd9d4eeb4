/*
 * Walks and rebuilds the desk's tree by recursion: a pane ends the descent, and a split passes the
 * call to its two children. No operation changes a node in place; each returns a new tree, and the
 * caller has to store it. Where panes can vanish, an empty optional means the subtree is gone, and
 * joined turns the results of both children into what remains.
 */
#include "layout_model/LayoutNode.h"

namespace layout_model {

// Defined here because make_shared needs the complete Split, which the header can define only
// after LayoutNode, whose objects it holds by value.
LayoutNode::LayoutNode(Split split) : value_(std::make_shared<const Split>(std::move(split))) {}

const Split* LayoutNode::asSplit() const {
    const auto* split = std::get_if<std::shared_ptr<const Split>>(&value_);
    return split ? split->get() : nullptr;
}

bool LayoutNode::operator==(const LayoutNode& other) const {
    if (const Pane* pane = asPane()) return other.asPane() && *pane == *other.asPane();
    // No shortcut on a shared subtree: a NaN ratio must stay unequal even to itself.
    return other.asSplit() && *asSplit() == *other.asSplit();
}

namespace {

void collectPanes(const LayoutNode& node, QList<Pane>& out) {
    if (const Pane* pane = node.asPane()) {
        out.append(*pane);
        return;
    }
    const Split& split = *node.asSplit();
    collectPanes(split.first, out);
    collectPanes(split.second, out);
}

// Both children present: the rebuilt split; one: that child moves up; none: nothing.
std::optional<LayoutNode> joined(const Split& old, std::optional<LayoutNode> first,
                                 std::optional<LayoutNode> second) {
    if (first && second) return LayoutNode(Split{old.axis, old.ratio, std::move(*first), std::move(*second)});
    if (first) return first;
    return second;
}

}  // namespace

QList<Pane> LayoutNode::panes() const {
    QList<Pane> out;
    collectPanes(*this, out);
    return out;
}

LayoutNode LayoutNode::mapPanes(const std::function<Pane(const Pane&)>& transform) const {
    if (const Pane* pane = asPane()) return transform(*pane);
    const Split& split = *asSplit();
    return Split{split.axis, split.ratio, split.first.mapPanes(transform), split.second.mapPanes(transform)};
}

LayoutNode LayoutNode::replacingFirst(
    const std::function<std::optional<LayoutNode>(const LayoutNode&)>& transform) const {
    // The node is offered before its children, so a match on a split replaces it whole and nothing
    // beneath it is visited.
    if (auto replaced = transform(*this)) return std::move(*replaced);
    if (isPane()) return *this;
    const Split& split = *asSplit();
    LayoutNode first = split.first.replacingFirst(transform);
    // An equal first child is taken as "no replacement there", and only then is the second
    // searched; this keeps the change to one place.
    if (first == split.first)
        return Split{split.axis, split.ratio, split.first, split.second.replacingFirst(transform)};
    return Split{split.axis, split.ratio, std::move(first), split.second};
}

std::optional<LayoutNode> LayoutNode::splittingPane(const LayoutNode& node, const QUuid& paneID,
                                                    const Pane& newPane, SplitEdge edge) {
    const Pane* pane = node.asPane();
    if (!pane || pane->id != paneID) return std::nullopt;
    if (placesNewPaneFirst(edge)) return LayoutNode(Split{axisOf(edge), 0.5, newPane, *pane});
    return LayoutNode(Split{axisOf(edge), 0.5, *pane, newPane});
}

// An empty result means the pane was the whole tree. Removing B from split(A, split(B, C)) gives
// split(A, C): the inner split collapses, the outer one keeps its axis and ratio.
std::optional<LayoutNode> LayoutNode::removingPane(const QUuid& paneID) const {
    if (const Pane* pane = asPane()) {
        if (pane->id == paneID) return std::nullopt;
        return *this;
    }
    const Split& split = *asSplit();
    return joined(split, split.first.removingPane(paneID), split.second.removingPane(paneID));
}

std::optional<LayoutNode> LayoutNode::pruned() const {
    if (const Pane* pane = asPane()) {
        QList<TabDescriptor> kept;
        for (const TabDescriptor& tab : pane->tabs) {
            if (tab.kind != TabKind::canvas) kept.append(tab);
        }
        if (kept.isEmpty()) return std::nullopt;
        // A pane that lost nothing keeps its stored index, even one out of range: reading it is the job of
        // activeTabDescriptor, and a stored file should come back as it was written.
        if (kept.size() == pane->tabs.size()) return *this;
        // Read from the original row, since the stored index does not fit the filtered one.
        const std::optional<TabDescriptor> shown = pane->activeTabDescriptor();
        Pane cleaned = *pane;
        cleaned.tabs = kept;
        // The shown tab is found again by id: in a row of canvas, x, y with index 2, y is shown
        // and ends at index 1. If the shown tab was a canvas or the index was out of range, 0
        // stays.
        cleaned.activeTab = 0;
        if (shown) {
            for (qsizetype i = 0; i < kept.size(); ++i) {
                if (kept.at(i).id == shown->id) {
                    cleaned.activeTab = i;
                    break;
                }
            }
        }
        return LayoutNode(std::move(cleaned));
    }
    const Split& split = *asSplit();
    return joined(split, split.first.pruned(), split.second.pruned());
}

}  // namespace layout_model
