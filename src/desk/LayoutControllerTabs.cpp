// Tab operations of the desk controller: selecting, adding, closing and moving tabs, per-tab state and
// split ratios. Each one ends by assigning `layout`, which publishes it and schedules the save.
#include "desk/LayoutController.h"
#include "desk/TabKindPolicy.h"

#include <algorithm>

namespace desk {

using layout_model::Layout;
using layout_model::LayoutNode;
using layout_model::Pane;
using layout_model::SplitEdge;
using layout_model::TabDescriptor;
using layout_model::TabKind;

// Callers edit a copy of a pane, so nothing they change reaches the desk until it is put back
// here. Only the pane passed in is replaced in the copied layout.
void LayoutController::writeBack(const Pane& pane) {
    Layout updated = layout_;
    updated.replacePane(pane);
    setLayout(std::move(updated));
}

// The index may lie outside the pane: with three tabs, 7 selects tab 2 and -1 selects tab 0. An
// empty pane takes 0 directly, because a clamp with an upper bound of -1 below its lower bound is
// undefined.
void LayoutController::selectTab(std::int64_t index, const QUuid& paneID) {
    std::optional<Pane> pane = layout_.pane(paneID);
    if (!pane) return;
    pane->activeTab = pane->tabs.isEmpty() ? 0 : std::clamp<std::int64_t>(index, 0, pane->tabs.size() - 1);
    writeBack(*pane);
    setActivePaneID(paneID);
    syncReaderToActiveTab();
}

void LayoutController::closeTab(const QUuid& tabID) {
    std::optional<Pane> pane = layout_.paneContainingTab(tabID);
    if (!pane) return;
    // Tests that every tab has this id instead of counting to one, because the removal further
    // down drops every match. What gets past this test keeps at least one tab.
    const bool onlyTab = std::all_of(pane->tabs.cbegin(), pane->tabs.cend(),
                                     [&](const TabDescriptor& tab) { return tab.id == tabID; });
    if (onlyTab) {
        Layout updated = layout_;
        const bool removed = updated.removePane(pane->id);
        // Assigned even when the last pane refused to go, so the close still schedules a save.
        setLayout(std::move(updated));
        if (removed) {
            const QList<Pane> panes = layout_.panes();
            setActivePaneID(panes.isEmpty() ? std::nullopt : std::optional<QUuid>(panes.first().id));
        }
        return;
    }
    pane->tabs.removeIf([&](const TabDescriptor& tab) { return tab.id == tabID; });
    // At least one tab is left, so the bound is never negative. With three tabs and the last one
    // active, index 2 becomes 1.
    pane->activeTab = std::min<std::int64_t>(pane->activeTab, pane->tabs.size() - 1);
    writeBack(*pane);
}

void LayoutController::closeActiveTab() {
    const std::optional<Pane> pane = activePane();
    if (!pane) return;
    if (const auto tab = pane->activeTabDescriptor()) closeTab(tab->id);
}

// Returns the new tab's id, or none when the kind is canvas, when no pane is named and none is
// active, or when the pane is not in the layout. In those cases the layout is left untouched.
std::optional<QUuid> LayoutController::addTab(TabKind kind, std::optional<QUuid> paneID) {
    if (kind == TabKind::canvas) return std::nullopt;
    if (!paneID) {
        const std::optional<Pane> active = activePane();
        if (active) paneID = active->id;
    }
    if (!paneID) return std::nullopt;
    std::optional<Pane> pane = layout_.pane(*paneID);
    if (!pane) return std::nullopt;

    // Only kinds that follow the reader start with a position; the others carry none.
    const std::optional<QString> position =
        TabKindPolicy::followsReader(kind) ? std::optional(currentPosition()) : std::nullopt;
    const TabDescriptor tab = TabDescriptor::make(kind, TabKindPolicy::defaultResource(kind), position);
    pane->tabs.append(tab);
    pane->activeTab = pane->tabs.size() - 1;
    writeBack(*pane);
    setActivePaneID(pane->id);
    return tab.id;
}

// The tab is first appended to the pane and then moved to the edge, so the layout is assigned
// twice. Without an edge it stays where addTab put it.
void LayoutController::addTabAtEdge(TabKind kind, const QUuid& paneID, std::optional<SplitEdge> edge) {
    const std::optional<QUuid> tabID = addTab(kind, paneID);
    if (tabID && edge) moveTab(*tabID, paneID, edge);
}

void LayoutController::moveTab(const QUuid& tabID, const QUuid& paneID, std::optional<SplitEdge> edge) {
    Layout updated = layout_;
    updated.moveTab(tabID, paneID, edge);
    setLayout(std::move(updated));
    // The tab is looked up again in the new layout, because a move to an edge can leave it in a
    // pane other than the one named.
    const std::optional<Pane> holder = layout_.paneContainingTab(tabID);
    setActivePaneID(holder ? std::optional<QUuid>(holder->id) : std::nullopt);
    syncReaderToActiveTab();
}

void LayoutController::setTabState(const QUuid& tabID, const QString& key, const QString& value) {
    std::optional<Pane> pane = layout_.paneContainingTab(tabID);
    if (!pane) return;
    for (TabDescriptor& tab : pane->tabs) {
        if (tab.id != tabID) continue;
        tab.state.insert(key, value);
        break;
    }
    writeBack(*pane);
}

// Assigns nothing: it returns a new tree in which only the splits along the path are rebuilt. Each
// step takes the first child on true and the second on false, so {true, false} reaches the second
// child of the first child. A path that runs into a node that is no split changes nothing.
LayoutNode LayoutController::setSplitRatio(const LayoutNode& node, const QList<bool>& path, double ratio) {
    const layout_model::Split* split = node.asSplit();
    if (!split) return node;
    layout_model::Split changed = *split;
    if (path.isEmpty()) {
        // The lower bound first, written so that a NaN fails the test and becomes 0.15.
        double clamped = ratio >= 0.15 ? ratio : 0.15;
        clamped = clamped <= 0.85 ? clamped : 0.85;
        changed.ratio = clamped;
        return LayoutNode(std::move(changed));
    }
    const QList<bool> rest = path.mid(1);
    if (path.first())
        changed.first = setSplitRatio(split->first, rest, ratio);
    else
        changed.second = setSplitRatio(split->second, rest, ratio);
    return LayoutNode(std::move(changed));
}

}  // namespace desk
