#pragma once
#include "layout_model/Axis.h"

#include <QString>
#include <optional>

namespace layout_model {

// Where a dropped tab opens a new pane beside its target. Never stored on disk.
enum class SplitEdge { leading, trailing, top, bottom };

// The axis of the split the drop creates.
constexpr Axis axisOf(SplitEdge edge) {
    return edge == SplitEdge::leading || edge == SplitEdge::trailing ? Axis::horizontal : Axis::vertical;
}

// True when the new pane becomes the split's `first` child.
constexpr bool placesNewPaneFirst(SplitEdge edge) {
    return edge == SplitEdge::leading || edge == SplitEdge::top;
}

inline QString rawValue(SplitEdge edge) {
    switch (edge) {
        case SplitEdge::leading:
            return QStringLiteral("leading");
        case SplitEdge::trailing:
            return QStringLiteral("trailing");
        case SplitEdge::top:
            return QStringLiteral("top");
        case SplitEdge::bottom:
            return QStringLiteral("bottom");
    }
    return {};
}

inline std::optional<SplitEdge> splitEdgeFromRawValue(const QString& raw) {
    for (SplitEdge edge : {SplitEdge::leading, SplitEdge::trailing, SplitEdge::top, SplitEdge::bottom}) {
        if (rawValue(edge) == raw) return edge;
    }
    return std::nullopt;
}

}  // namespace layout_model
