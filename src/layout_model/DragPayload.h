#pragma once
#include "layout_model/TabKind.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace layout_model {

// The plain text dragged between the module rail, the tab strips and the panes: "module:<kind>"
// opens a new tab of that kind, a tab's UUID moves that tab, and any other text means nothing.
struct DragPayload {
    enum class Type { module, tab, none };

    Type type = Type::none;
    TabKind kind = TabKind::scripture;  // meaningful for `module` only
    QUuid tabID;                        // meaningful for `tab` only

    bool operator==(const DragPayload&) const = default;

    // The rail row's text: "module:" and the kind's raw value.
    static QString moduleText(TabKind kind);
    // The chip's text: the UUID's 36 characters, upper-case hexadecimal, no braces.
    static QString tabText(const QUuid& tabID);
    // Case-sensitive prefix and kinds; a "module:" text whose rest is no kind is tried as a UUID
    // like any other text, which then fails. UUIDs are taken in either case, without braces.
    static DragPayload decode(const QString& text);
};

}  // namespace layout_model
