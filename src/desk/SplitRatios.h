#pragma once
#include <QList>
#include <QString>
#include <utility>

namespace desk {

// The arithmetic of a split of two panes: the bounds of its ratio, how a stored or dragged ratio is
// read, the lengths of its two children, and the name of its place in the tree.
namespace SplitRatios {

inline constexpr double minimumRatio = 0.15;
inline constexpr double maximumRatio = 0.85;
// The divider between the two children, in pixels.
inline constexpr int dividerThickness = 6;

// "split-" and one "1" (first) or "0" (second) per step of the path.
QString spaceName(const QList<bool>& path);
// The lengths of the two children for a ratio and a length along the axis.
std::pair<int, int> childLengths(double ratio, int length);
// A stored ratio as it is drawn: within 0.15 … 0.85, and 0.5 when it is not a number, so a ratio
// read from a damaged file can neither hide a pane nor give one a negative size.
double drawableRatio(double ratio);
// A dragged ratio as the controller stores it: within 0.15 … 0.85, 0.15 when not a number.
double clampedDragRatio(double ratio);

}  // namespace SplitRatios
}  // namespace desk
