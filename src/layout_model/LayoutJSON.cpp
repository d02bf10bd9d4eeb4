// The JSON form of the layout types. Every object is written with exactly its keys (absent optionals
// are left out, never written as null) and read strictly: a missing key, a wrong JSON type, a number
// that is not an integer where one is meant, a malformed UUID or an unknown kind, axis or node type
// throws, so a document is read whole or not at all. Unknown keys are ignored.
#include "layout_model/Layout.h"
#include "layout_model/LayoutDecodingError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLatin1String>

namespace layout_model {

namespace {

QString quoted(const QString& key) { return QLatin1Char('"') + key + QLatin1Char('"'); }

// `what` names the thing being read and opens the message, as in "tab is not an object". No key is
// attached, because the value does not carry the key it came from.
QJsonObject requireObject(const QJsonValue& value, const QString& what) {
    if (!value.isObject()) throw LayoutDecodingError(what + QStringLiteral(" is not an object"));
    return value.toObject();
}

// Looks the key up by iterator, so a key stored as null counts as present; the type check in the
// caller then refuses it with its own message.
QJsonValue requireKey(const QJsonObject& object, const QString& key) {
    const auto it = object.constFind(key);
    if (it == object.constEnd()) throw LayoutDecodingError(QStringLiteral("missing key ") + quoted(key), key);
    return it.value();
}

QString requireString(const QJsonObject& object, const QString& key) {
    const QJsonValue value = requireKey(object, key);
    if (!value.isString()) throw LayoutDecodingError(quoted(key) + QStringLiteral(" is not a string"), key);
    return value.toString();
}

// Absent and null both read as none.
std::optional<QString> optionalString(const QJsonObject& object, const QString& key) {
    // value() answers undefined for a missing key, so absence does not throw here as it does in
    // requireKey; a number or an object still refuses the document.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isString()) throw LayoutDecodingError(quoted(key) + QStringLiteral(" is not a string"), key);
    return value.toString();
}

// JSON has one number type: an integer field accepts a number only when it is integral and fits 64 bits.
std::int64_t requireInteger(const QJsonObject& object, const QString& key) {
    const QJsonValue value = requireKey(object, key);
    // toInteger answers its default when the value is no integer (or no integral double in range):
    // two different defaults tell that case apart from a stored value equal to one of them.
    if (value.isDouble()) {
        const qint64 a = value.toInteger(0);
        const qint64 b = value.toInteger(1);
        // A stored 1 gives 1 and 1 and is accepted; a stored 2.5 gives 0 and 1, which differ, so
        // control falls through to the throw.
        if (a == b) return a;
    }
    throw LayoutDecodingError(quoted(key) + QStringLiteral(" is not an integer"), key);
}

// Requiring a finite number keeps NaN out of decoded trees, where a split holding it would compare
// unequal even to itself. The range is not checked, so a ratio of 1.5 is read as it stands.
double requireNumber(const QJsonObject& object, const QString& key) {
    const QJsonValue value = requireKey(object, key);
    if (!value.isDouble() || !qIsFinite(value.toDouble()))
        throw LayoutDecodingError(quoted(key) + QStringLiteral(" is not a number"), key);
    return value.toDouble();
}

bool isHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Only the canonical 8-4-4-4-12 form, in either case (no braces, no URN prefix).
QUuid requireUuid(const QJsonObject& object, const QString& key) {
    const QString text = requireString(object, key);
    // The form is checked by hand because QUuid::fromString also takes braces and reports failure
    // only as a null id. The loop stops at the first wrong character and is skipped when the
    // length is not 36.
    bool wellFormed = text.size() == 36;
    for (qsizetype i = 0; wellFormed && i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        wellFormed = dash ? text.at(i) == QLatin1Char('-') : isHexDigit(text.at(i));
    }
    if (!wellFormed) throw LayoutDecodingError(quoted(key) + QStringLiteral(" is not a UUID"), key);
    return QUuid::fromString(text);
}

// Upper case without braces is a form requireUuid accepts, so written ids read back equal.
QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

}  // namespace

// --- TabDescriptor

QJsonObject TabDescriptor::toJson() const {
    QJsonObject state_;
    // The state object is written even when the map is empty, because fromJson requires its key.
    for (auto it = state.constBegin(); it != state.constEnd(); ++it) state_.insert(it.key(), it.value());
    QJsonObject object{{QStringLiteral("id"), uuidText(id)},
                       {QStringLiteral("kind"), rawValue(kind)},
                       {QStringLiteral("resourceID"), resourceID},
                       {QStringLiteral("state"), state_}};
    if (position) object.insert(QStringLiteral("position"), *position);
    return object;
}

// Fields are checked in turn and the first bad one throws, so the caller gets either a complete
// tab or an exception that ends the whole read.
TabDescriptor TabDescriptor::fromJson(const QJsonValue& value) {
    const QJsonObject object = requireObject(value, QStringLiteral("tab"));
    TabDescriptor tab;
    tab.id = requireUuid(object, QStringLiteral("id"));
    const QString kind = requireString(object, QStringLiteral("kind"));
    const std::optional<TabKind> parsed = tabKindFromRawValue(kind);
    if (!parsed)
        throw LayoutDecodingError(QStringLiteral("unknown tab kind ") + kind, QStringLiteral("kind"));
    tab.kind = *parsed;
    tab.resourceID = requireString(object, QStringLiteral("resourceID"));
    tab.position = optionalString(object, QStringLiteral("position"));
    const QJsonValue state = requireKey(object, QStringLiteral("state"));
    if (!state.isObject())
        throw LayoutDecodingError(QStringLiteral("\"state\" is not an object"), QStringLiteral("state"));
    const QJsonObject entries = state.toObject();
    // One value that is not a string refuses the document; numbers are not turned into text. The
    // message names the entry, while the error's key is "state".
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        if (!it.value().isString())
            throw LayoutDecodingError(
                QStringLiteral("state value ") + quoted(it.key()) + QStringLiteral(" is not a string"),
                QStringLiteral("state"));
        tab.state.insert(it.key(), it.value().toString());
    }
    return tab;
}

// --- Pane

QJsonObject Pane::toJson() const {
    QJsonArray tabs_;
    for (const TabDescriptor& tab : tabs) tabs_.append(tab.toJson());
    // The cast of activeTab selects QJsonValue's qint64 constructor; where std::int64_t is a
    // different type, such as long, the implicit conversion would be ambiguous.
    QJsonObject object{{QStringLiteral("id"), uuidText(id)},
                       {QStringLiteral("tabs"), tabs_},
                       {QStringLiteral("activeTab"), qint64(activeTab)}};
    if (linkSet) object.insert(QStringLiteral("linkSet"), *linkSet);
    return object;
}

Pane Pane::fromJson(const QJsonValue& value) {
    const QJsonObject object = requireObject(value, QStringLiteral("pane"));
    // Filled field by field, since the four-argument constructor would clamp the index: two tabs
    // with a stored activeTab of 9 must keep the 9.
    Pane pane;
    pane.id = requireUuid(object, QStringLiteral("id"));
    const QJsonValue tabs = requireKey(object, QStringLiteral("tabs"));
    if (!tabs.isArray())
        throw LayoutDecodingError(QStringLiteral("\"tabs\" is not an array"), QStringLiteral("tabs"));
    for (const QJsonValue& tab : tabs.toArray()) pane.tabs.append(TabDescriptor::fromJson(tab));
    pane.activeTab = requireInteger(object, QStringLiteral("activeTab"));
    pane.linkSet = optionalString(object, QStringLiteral("linkSet"));
    return pane;
}

// --- Split and LayoutNode

QJsonObject Split::toJson() const {
    return QJsonObject{{QStringLiteral("axis"), rawValue(axis)},
                       {QStringLiteral("ratio"), ratio},
                       {QStringLiteral("first"), first.toJson()},
                       {QStringLiteral("second"), second.toJson()}};
}

Split Split::fromJson(const QJsonValue& value) {
    const QJsonObject object = requireObject(value, QStringLiteral("split"));
    const QString axis = requireString(object, QStringLiteral("axis"));
    const std::optional<Axis> parsed = axisFromRawValue(axis);
    if (!parsed) throw LayoutDecodingError(QStringLiteral("unknown axis ") + axis, QStringLiteral("axis"));
    const double ratio = requireNumber(object, QStringLiteral("ratio"));
    // Each child goes back through LayoutNode::fromJson, so the call depth follows the nesting of
    // the splits, and an error anywhere below passes through here uncaught.
    LayoutNode first = LayoutNode::fromJson(requireKey(object, QStringLiteral("first")));
    LayoutNode second = LayoutNode::fromJson(requireKey(object, QStringLiteral("second")));
    return Split{*parsed, ratio, std::move(first), std::move(second)};
}

// The "type" value doubles as the key of the payload, "pane" or "split", and fromJson relies on
// that pairing. asSplit() cannot be null once asPane() is, because the node holds one of the two.
QJsonObject LayoutNode::toJson() const {
    if (const Pane* pane = asPane())
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("pane")},
                           {QStringLiteral("pane"), pane->toJson()}};
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("split")},
                       {QStringLiteral("split"), asSplit()->toJson()}};
}

// Only the payload named by "type" is read. The Pane or Split it yields converts to a LayoutNode
// through the constructors.
LayoutNode LayoutNode::fromJson(const QJsonValue& value) {
    const QJsonObject object = requireObject(value, QStringLiteral("node"));
    const QString type = requireString(object, QStringLiteral("type"));
    if (type == QLatin1String("pane")) return Pane::fromJson(requireKey(object, QStringLiteral("pane")));
    if (type == QLatin1String("split")) return Split::fromJson(requireKey(object, QStringLiteral("split")));
    throw LayoutDecodingError(QStringLiteral("unknown node type ") + type, QStringLiteral("type"));
}

// --- Layout

QJsonObject Layout::toJson() const {
    return QJsonObject{{QStringLiteral("schemaVersion"), qint64(schemaVersion)},
                       {QStringLiteral("root"), root.toJson()}};
}

QByteArray Layout::encoded() const { return QJsonDocument(toJson()).toJson(QJsonDocument::Compact); }

Layout Layout::fromJson(const QJsonValue& value) {
    const QJsonObject object = requireObject(value, QStringLiteral("layout"));
    // Here the version only has to be an integer. decodeValidated compares it with
    // currentSchemaVersion, so a direct caller of decode or fromJson also gets a newer version if
    // its form fits.
    const std::int64_t version = requireInteger(object, QStringLiteral("schemaVersion"));
    return Layout(version, LayoutNode::fromJson(requireKey(object, QStringLiteral("root"))));
}

Layout Layout::decode(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Bad syntax and a top level that is no object, such as an array, both surface as
    // LayoutDecodingError, the one type decodeValidated catches.
    if (error.error != QJsonParseError::NoError) throw LayoutDecodingError(error.errorString());
    if (!document.isObject()) throw LayoutDecodingError(QStringLiteral("layout is not an object"));
    return fromJson(document.object());
}

}  // namespace layout_model
