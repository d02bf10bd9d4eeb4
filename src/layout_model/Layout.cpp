/*
 * Finds, edits, moves and validates panes and tabs on top of the immutable tree in LayoutNode.
 * Searches return copies, so an edited pane takes effect only when replacePane or splitPane
 * rebuilds the tree and assigns it to root. moveTab combines these operations on a copy of the
 * layout, and decodeValidated decodes, checks the version and prunes in that order.
 */
#include "layout_model/Layout.h"
#include "layout_model/LayoutDecodingError.h"

#include <algorithm>

namespace layout_model {

std::optional<Pane> Layout::pane(const QUuid& paneID) const {
    for (const Pane& p : panes()) {
        if (p.id == paneID) return p;
    }
    return std::nullopt;
}

std::optional<Pane> Layout::paneContainingTab(const QUuid& tabID) const {
    for (const Pane& p : panes()) {
        for (const TabDescriptor& tab : p.tabs) {
            if (tab.id == tabID) return p;
        }
    }
    return std::nullopt;
}

QList<Pane> Layout::panesInLinkSet(const QString& linkSet) const {
    QList<Pane> out;
    for (const Pane& p : panes()) {
        if (p.linkSet && *p.linkSet == linkSet) out.append(p);
    }
    return out;
}

void Layout::replacePane(const Pane& edited) {
    root = root.mapPanes([&](const Pane& p) { return p.id == edited.id ? edited : p; });
}

void Layout::splitPane(const QUuid& paneID, SplitEdge edge, const Pane& newPane) {
    root = root.replacingFirst(
        [&](const LayoutNode& node) { return LayoutNode::splittingPane(node, paneID, newPane, edge); });
}

bool Layout::removePane(const QUuid& paneID) {
    // Both refusals come before any change, so false means the tree is untouched.
    if (panes().size() < 2) return false;
    if (!pane(paneID)) return false;
    if (auto remaining = root.removingPane(paneID)) root = std::move(*remaining);
    return true;
}

void Layout::moveTab(const QUuid& tabID, const QUuid& targetPaneID, std::optional<SplitEdge> edge) {
    const std::optional<Pane> source = paneContainingTab(tabID);
    if (!source) return;
    const TabDescriptor moved = *std::find_if(source->tabs.cbegin(), source->tabs.cend(),
                                              [&](const TabDescriptor& t) { return t.id == tabID; });
    const bool onlyTab = std::all_of(source->tabs.cbegin(), source->tabs.cend(),
                                     [&](const TabDescriptor& t) { return t.id == tabID; });
    // Dropping a tab on its own pane changes nothing, and splitting off a pane's only tab would
    // just leave the same pane alone again.
    if (source->id == targetPaneID && (!edge || onlyTab)) return;

    // The steps run on a copy that is assigned at the end, so an early return leaves this layout
    // as it was.
    Layout updated = *this;
    Pane remaining = *source;
    remaining.tabs.removeIf([&](const TabDescriptor& t) { return t.id == tabID; });
    if (!remaining.tabs.isEmpty()) {
        // Keeps the index inside the shortened row: with three tabs and index 2, removing one
        // gives min(2, 1) = 1.
        remaining.activeTab = std::min<std::int64_t>(remaining.activeTab, remaining.tabs.size() - 1);
        updated.replacePane(remaining);
    } else if (!updated.removePane(source->id)) {
        // The tab is the last one on the desk and cannot leave its pane; landing it anywhere would put a
        // second tab with its id into the tree, so the drop changes nothing.
        return;
    }

    // Read again from the updated tree: when source and target are the same pane, the earlier copy
    // would still hold the moved tab.
    std::optional<Pane> target = updated.pane(targetPaneID);
    if (!target) {
        const QList<Pane> all = updated.panes();
        if (all.isEmpty()) return;
        // An unknown target id sends the tab to the first pane in tree order.
        target = all.first();
    }
    if (!edge) {
        target->tabs.append(moved);
        target->activeTab = target->tabs.size() - 1;
        updated.replacePane(*target);
    } else {
        // The new pane joins the link set of the pane it was dropped on, not that of the pane it
        // came from.
        const Pane fresh(QUuid::createUuid(), {moved}, 0, target->linkSet);
        updated.splitPane(target->id, *edge, fresh);
    }
    *this = std::move(updated);
}

std::optional<Layout> Layout::decodeValidated(const QByteArray& bytes) {
    Layout layout;
    try {
        layout = decode(bytes);
    } catch (const LayoutDecodingError&) {
        return std::nullopt;
    }
    if (layout.schemaVersion > currentSchemaVersion) return std::nullopt;
    if (auto cleaned = layout.root.pruned()) {
        layout.root = std::move(*cleaned);
    } else {
        // Pruning left no pane, so root gets an empty one and the tab check below refuses the
        // layout.
        layout.root = Pane(QUuid::createUuid(), {}, 0, std::nullopt);
    }
    const QList<Pane> all = layout.panes();
    if (std::none_of(all.cbegin(), all.cend(), [](const Pane& p) { return !p.tabs.isEmpty(); }))
        return std::nullopt;
    return layout;
}

}  // namespace layout_model
