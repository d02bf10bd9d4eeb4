/*
 * Turns drags into plain text and back. decode tries the module prefix first and the UUID form
 * second; text that fits neither gives a default payload of type none. moduleText and tabText
 * write the two forms that decode reads, so both sides must change together.
 */
#include "layout_model/DragPayload.h"

namespace layout_model {
namespace {

constexpr QStringView modulePrefix = u"module:";

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The standard textual form only: 8-4-4-4-12 hexadecimal digits. QUuid::fromString would also take
// braces around it, which no drag source of ours writes.
std::optional<QUuid> parseUUID(const QString& text) {
    if (text.size() != 36) return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != u'-' : !isHexDigit(text[i])) return std::nullopt;
    }
    const QUuid id = QUuid::fromString(text);
    // fromString also answers the null id when it fails, so a null result counts only if the text
    // spells that id out.
    if (id.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000")) return std::nullopt;
    return id;
}

}  // namespace

QString DragPayload::moduleText(TabKind kind) { return modulePrefix.toString() + rawValue(kind); }

QString DragPayload::tabText(const QUuid& tabID) { return tabID.toString(QUuid::WithoutBraces).toUpper(); }

DragPayload DragPayload::decode(const QString& text) {
    if (text.startsWith(modulePrefix)) {
        if (const std::optional<TabKind> kind = tabKindFromRawValue(text.mid(modulePrefix.size())))
            return {Type::module, *kind, {}};
    }
    if (const std::optional<QUuid> id = parseUUID(text)) return {Type::tab, TabKind::scripture, *id};
    return {};
}

}  // namespace layout_model
