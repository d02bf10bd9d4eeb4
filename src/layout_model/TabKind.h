#pragma once
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

namespace layout_model {

// What a tab shows. The raw value of each case is its name; the order is the one the desk's tables use.
// `canvas` shows nothing: it is dropped from every loaded tree and never offered by the desk.
enum class TabKind {
    scripture,
    note,
    search,
    dictionary,
    workbench,
    people,
    notes,
    commentary,
    library,
    map,
    topics,
    canvas,
};

QString rawValue(TabKind kind);
// Absent for any text that is not exactly one of the twelve raw values.
std::optional<TabKind> tabKindFromRawValue(const QString& raw);
// All twelve kinds in declaration order.
const QList<TabKind>& allTabKinds();

// Hashed through the raw value, so a kind and its text land in the same bucket order.
inline size_t qHash(TabKind kind, size_t seed = 0) { return ::qHash(rawValue(kind), seed); }

}  // namespace layout_model
