/*
 * Converts tab kinds to their text and back. The switch in rawValue is the one table of spellings,
 * and the reverse lookup walks allTabKinds and compares against it, so both directions stay in
 * step. A kind missing from that list would still have a text but could not be read back.
 */
#include "layout_model/TabKind.h"

namespace layout_model {

QString rawValue(TabKind kind) {
    switch (kind) {
        case TabKind::scripture:
            return QStringLiteral("scripture");
        case TabKind::note:
            return QStringLiteral("note");
        case TabKind::search:
            return QStringLiteral("search");
        case TabKind::dictionary:
            return QStringLiteral("dictionary");
        case TabKind::workbench:
            return QStringLiteral("workbench");
        case TabKind::people:
            return QStringLiteral("people");
        case TabKind::notes:
            return QStringLiteral("notes");
        case TabKind::commentary:
            return QStringLiteral("commentary");
        case TabKind::library:
            return QStringLiteral("library");
        case TabKind::map:
            return QStringLiteral("map");
        case TabKind::topics:
            return QStringLiteral("topics");
        case TabKind::canvas:
            return QStringLiteral("canvas");
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return {};
}

const QList<TabKind>& allTabKinds() {
    static const QList<TabKind> kinds{TabKind::scripture,  TabKind::note,       TabKind::search,
                                      TabKind::dictionary, TabKind::workbench,  TabKind::people,
                                      TabKind::notes,      TabKind::commentary, TabKind::library,
                                      TabKind::map,        TabKind::topics,     TabKind::canvas};
    return kinds;
}

// The comparison is case-sensitive: "notes" gives TabKind::notes, while "Notes" gives nothing.
std::optional<TabKind> tabKindFromRawValue(const QString& raw) {
    for (TabKind kind : allTabKinds()) {
        if (rawValue(kind) == raw) return kind;
    }
    return std::nullopt;
}

}  // namespace layout_model
