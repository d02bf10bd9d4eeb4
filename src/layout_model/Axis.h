#pragma once
#include <QString>
#include <optional>

namespace layout_model {

// `horizontal` sets the two children side by side (first leading); `vertical` stacks them (first on top).
enum class Axis { horizontal, vertical };

inline QString rawValue(Axis axis) {
    return axis == Axis::horizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical");
}

inline std::optional<Axis> axisFromRawValue(const QString& raw) {
    if (raw == QLatin1String("horizontal")) return Axis::horizontal;
    if (raw == QLatin1String("vertical")) return Axis::vertical;
    return std::nullopt;
}

}  // namespace layout_model
