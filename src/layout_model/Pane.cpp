/*
 * Builds a pane with a valid tab index and reads the shown tab with a bounds check.
 */
#include "layout_model/Pane.h"

#include <algorithm>

namespace layout_model {

Pane::Pane(QUuid id_, QList<TabDescriptor> tabs_, std::int64_t activeTab_, std::optional<QString> linkSet_)
    : id(id_), tabs(std::move(tabs_)), linkSet(std::move(linkSet_)) {
    // With three tabs, 7 becomes 2 and -1 becomes 0.
    activeTab = tabs.isEmpty() ? 0 : std::clamp<std::int64_t>(activeTab_, 0, tabs.size() - 1);
}

std::optional<TabDescriptor> Pane::activeTabDescriptor() const {
    if (activeTab < 0 || activeTab >= tabs.size()) return std::nullopt;
    return tabs.at(activeTab);
}

}  // namespace layout_model
