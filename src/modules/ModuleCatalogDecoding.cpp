// The catalog document: strict decoding of the keys the catalog names, and the writer for it.
#include "modules/ModuleCatalog.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cmath>

namespace modules {
namespace {

// Thrown by fail() and caught in Manifest::decode(), so the helpers below can return plain values
// and still stop the whole decode at the first fault.
struct DecodeError {
    QString text;
};

// Never returns, which callers rely on: required() dereferences its iterator right after the
// check. The text starts with the place, as in "modules[2].url: expected an absolute URL".
[[noreturn]] void fail(const QString& path, const QString& what) { throw DecodeError{path + ": " + what}; }

// Only a missing key fails here. A key that holds null is handed on, and the type check of text(),
// integer() or array() then rejects it.
QJsonValue required(const QJsonObject& object, const QString& key, const QString& path) {
    const auto it = object.constFind(key);
    if (it == object.constEnd()) fail(path, QString("the key \"%1\" is missing").arg(key));
    return *it;
}

QString text(const QJsonValue& value, const QString& path) {
    if (!value.isString()) fail(path, "expected text");
    return value.toString();
}

// A JSON number that is an integer within 64 bits.
qint64 integer(const QJsonValue& value, const QString& path) {
    if (!value.isDouble()) fail(path, "expected an integer");
    const QCborValue cbor = QCborValue::fromJsonValue(value);
    if (cbor.isInteger()) return cbor.toInteger();
    // What is held as a double must be whole and in range: 12.5 differs from its truncation and
    // fails. The range test also has to come before the cast below, which is undefined for a value
    // that does not fit.
    const double d = value.toDouble();
    // 2^63 itself is out of range; everything strictly inside converts exactly when integral.
    if (!std::isfinite(d) || std::trunc(d) != d || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        fail(path, "expected an integer of 64 bits");
    return qint64(d);
}

QUrl absoluteURL(const QJsonValue& value, const QString& path) {
    const QUrl url(text(value, path), QUrl::StrictMode);
    // Qt also takes texts that are no URL, such as a second "#": those read differently once written.
    if (!url.isValid() || url.isRelative() || QUrl(url.toString(QUrl::FullyEncoded), QUrl::StrictMode) != url)
        fail(path, "expected an absolute URL");
    return url;
}

// An optional key: absent when missing or null.
template <typename Read>
auto optional(const QJsonObject& object, const QString& key, Read&& read)
    -> std::optional<decltype(read(QJsonValue()))> {
    // value() gives Undefined for a missing key. In both absent cases `read` is not called; a
    // value that is present but of the wrong type still throws from inside it.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    return read(value);
}

// The check matters because toObject() turns any other type into an empty object, and the fault
// would then be reported as a missing key.
QJsonObject object(const QJsonValue& value, const QString& path) {
    if (!value.isObject()) fail(path, "expected an object");
    return value.toObject();
}

// toArray() likewise gives an empty list for other types: without the check, "modules": {} would
// decode as a catalog with no modules.
QJsonArray array(const QJsonValue& value, const QString& path) {
    if (!value.isArray()) fail(path, "expected a list");
    return value.toArray();
}

// The reader's words for what the JSON reader found, with where it found it.
QString parseProblem(const QJsonParseError& error) {
    // Only the faults that a position helps to find carry the byte offset; for a text cut short,
    // the offset would just point at its end.
    switch (error.error) {
        case QJsonParseError::IllegalUTF8String:
            return QString("it holds text that is not UTF-8 (near byte %1)").arg(error.offset);
        case QJsonParseError::DeepNesting:
            return QString("it is nested too deeply to read");
        case QJsonParseError::DocumentTooLarge:
            return QString("it is too large to read");
        case QJsonParseError::UnterminatedObject:
        case QJsonParseError::UnterminatedArray:
        case QJsonParseError::UnterminatedString:
            return QString("it ends before it is complete");
        default:
            return QString("it is not a JSON document (a fault near byte %1)").arg(error.offset);
    }
}

// A missing key is reported at the item's own path and a wrong value at the key's:
// "modules[0].items[2]: the key "url" is missing", but "modules[0].items[2].url: expected text".
// The sha256 is only read as text here; it is compared with the file's digest after the download.
ModuleCatalog::Item decodeItem(const QJsonValue& value, const QString& path) {
    const QJsonObject o = object(value, path);
    ModuleCatalog::Item item;
    item.id = text(required(o, "id", path), path + ".id");
    item.name = text(required(o, "name", path), path + ".name");
    item.detail = optional(o, "detail", [&](const QJsonValue& v) { return text(v, path + ".detail"); });
    item.version = text(required(o, "version", path), path + ".version");
    item.bytes = integer(required(o, "bytes", path), path + ".bytes");
    item.sha256 = text(required(o, "sha256", path), path + ".sha256");
    item.url = absoluteURL(required(o, "url", path), path + ".url");
    return item;
}

ModuleCatalog::Entry decodeEntry(const QJsonValue& value, const QString& path) {
    const QJsonObject o = object(value, path);
    ModuleCatalog::Entry entry;
    entry.id = text(required(o, "id", path), path + ".id");
    entry.version = text(required(o, "version", path), path + ".version");
    entry.bytes = integer(required(o, "bytes", path), path + ".bytes");
    entry.sha256 = text(required(o, "sha256", path), path + ".sha256");
    entry.url = absoluteURL(required(o, "url", path), path + ".url");
    // A missing or null list leaves `items` unset, while [] gives a list that is present and
    // empty. encoded() keeps that difference. One bad item fails the entire catalog, not just its
    // entry.
    entry.items = optional(o, "items", [&](const QJsonValue& v) {
        QList<ModuleCatalog::Item> items;
        const QJsonArray list = array(v, path + ".items");
        for (qsizetype i = 0; i < list.size(); ++i)
            items.append(decodeItem(list[i], QString("%1.items[%2]").arg(path).arg(i)));
        return items;
    });
    entry.itemsOnly = optional(o, "itemsOnly", [&](const QJsonValue& v) {
        if (!v.isBool()) fail(path + ".itemsOnly", "expected true or false");
        return v.toBool();
    });
    entry.detail = optional(o, "detail", [&](const QJsonValue& v) { return text(v, path + ".detail"); });
    return entry;
}

}  // namespace

// All or nothing: the first fault discards the manifest built so far. `error` may be null, and it
// is written only on failure, so after a success it still holds whatever it held before.
std::optional<ModuleCatalog::Manifest> ModuleCatalog::Manifest::decode(const QByteArray& json,
                                                                       QString* error) {
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    try {
        // Checked before isObject(), since a failed parse leaves a null document that would be
        // reported merely as "expected an object".
        if (parseError.error != QJsonParseError::NoError) fail("catalog", parseProblem(parseError));
        if (!doc.isObject()) fail("catalog", "expected an object");
        const QJsonObject top = doc.object();
        Manifest manifest;
        // Any 64-bit integer is accepted; the number is stored for the caller and does not change
        // how the rest is decoded.
        manifest.schemaVersion = integer(required(top, "schemaVersion", "catalog"), "schemaVersion");
        const QJsonArray modules = array(required(top, "modules", "catalog"), "modules");
        for (qsizetype i = 0; i < modules.size(); ++i)
            manifest.modules.append(decodeEntry(modules[i], QString("modules[%1]").arg(i)));
        return manifest;
    } catch (const DecodeError& e) {
        if (error) *error = e.text;
        return std::nullopt;
    }
}

// Optional fields that are unset are left out rather than written as null; decode() reads both the
// same way. URLs are written fully encoded, the form absoluteURL() has already checked to read
// back as the same URL. QJsonObject keeps its keys sorted, so the order of the inserts does not
// affect the output.
QByteArray ModuleCatalog::Manifest::encoded() const {
    // This local array hides the member of the same name, hence `this->modules` in the loop.
    QJsonArray modules;
    for (const Entry& entry : this->modules) {
        QJsonObject o{{"id", entry.id},
                      {"version", entry.version},
                      {"bytes", entry.bytes},
                      {"sha256", entry.sha256},
                      {"url", entry.url.toString(QUrl::FullyEncoded)}};
        if (entry.items) {
            QJsonArray items;
            for (const Item& item : *entry.items) {
                QJsonObject io{{"id", item.id},           {"name", item.name},
                               {"version", item.version}, {"bytes", item.bytes},
                               {"sha256", item.sha256},   {"url", item.url.toString(QUrl::FullyEncoded)}};
                if (item.detail) io.insert("detail", *item.detail);
                items.append(io);
            }
            o.insert("items", items);
        }
        if (entry.itemsOnly) o.insert("itemsOnly", *entry.itemsOnly);
        if (entry.detail) o.insert("detail", *entry.detail);
        modules.append(o);
    }
    return QJsonDocument(QJsonObject{{"schemaVersion", schemaVersion}, {"modules", modules}})
        .toJson(QJsonDocument::Compact);
}

}  // namespace modules
