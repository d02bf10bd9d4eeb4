/*
 * Builds the table that maps book aliases to book numbers from a JSON file. load() finds the file,
 * loadFile() reads it, decode() checks every record and fromBooks() fills the alias index; a
 * failure on the way throws BookTableError, so no half-filled table gets out. shared() and
 * loadShared() fill one process-wide slot behind a mutex. loadShared() has to come first where a
 * failure must be noticed, because shared() stores an empty table on failure and later calls of
 * either return that.
 */
#include "VaultKit/BookTable.h"

#include "platform/Resources.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>

#include <cmath>
#include <mutex>
#include <optional>

namespace VaultKit {

namespace {
struct SharedTable {
    std::mutex mutex;
    std::optional<BookTable> table;
};
SharedTable& sharedTable() {
    static SharedTable state;
    return state;
}
}  // namespace

// When load() throws, the slot stays empty and the next call tries again. The returned reference
// stays valid after the lock is released because a filled slot is never replaced.
const BookTable& BookTable::loadShared() {
    SharedTable& state = sharedTable();
    const std::lock_guard lock(state.mutex);
    if (!state.table) state.table = load();
    return *state.table;
}

const BookTable& BookTable::shared() {
    SharedTable& state = sharedTable();
    const std::lock_guard lock(state.mutex);
    if (!state.table) {
        try {
            state.table = load();
        } catch (const BookTableError& e) {
            qWarning("%s (%s)", e.what(), qPrintable(e.detail()));
            // Storing the empty table keeps later calls from reading the file and warning again.
            state.table = BookTable{};
        }
    }
    return *state.table;
}

BookTable BookTable::load() {
    const auto path = platform::Resources::path("books", "json");
    if (!path)
        throw BookTableError("not found in " + platform::Resources::folder(), BookTableError::Kind::missing);
    return loadFile(*path);
}

BookTable BookTable::loadFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) throw BookTableError(path + ": not found", BookTableError::Kind::missing);
    // A folder or a file without permission cannot be read: as good as missing.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw BookTableError(path + ": " + file.errorString(), BookTableError::Kind::missing);
    return decode(file.readAll());
}

BookTable BookTable::decode(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) throw BookTableError(error.errorString());
    if (!doc.isObject()) throw BookTableError("not a JSON object");
    const QJsonValue list = doc.object().value("books");
    if (!list.isArray()) throw BookTableError("no \"books\" array");

    QList<BookInfo> books;
    for (const QJsonValue& value : list.toArray()) {
        const QJsonObject record = value.toObject();
        const QJsonValue num = record.value("num"), name = record.value("name"),
                         aliases = record.value("aliases");
        // A value that is not a number becomes NaN, which fails the floor test because NaN differs
        // from itself; 1.5 fails it too. The 1e9 bound keeps int(n) within a 32-bit int.
        const double n = num.toDouble(std::nan(""));
        if (!value.isObject() || !num.isDouble() || n != std::floor(n) || std::fabs(n) > 1e9 ||
            !name.isString() || !aliases.isArray())
            throw BookTableError("malformed book record");
        BookInfo book{int(n), name.toString(), {}};
        for (const QJsonValue& alias : aliases.toArray()) {
            if (!alias.isString()) throw BookTableError("malformed alias of " + book.name);
            book.aliases.append(alias.toString());
        }
        books.append(std::move(book));
    }
    return fromBooks(std::move(books));
}

BookTable BookTable::fromBooks(QList<BookInfo> books) {
    BookTable table;
    table.books = std::move(books);
    // Aliases go in exactly as given, so a lookup with a normalise() key finds them only if they
    // already have that form.
    for (const BookInfo& book : table.books)
        for (const QString& alias : book.aliases) table.byAlias.insert(alias, book.num);
    return table;
}

QString BookTable::normalise(const QString& name) {
    const QString lower = name.toLower();
    QString key;
    key.reserve(lower.size());
    // Letters and numbers of any script; surrogate pairs are judged as one code point.
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const QChar c = lower.at(i);
        if (c.isHighSurrogate() && i + 1 < lower.size() && lower.at(i + 1).isLowSurrogate()) {
            const char32_t ucs = QChar::surrogateToUcs4(c, lower.at(i + 1));
            if (QChar::isLetterOrNumber(ucs)) key.append(lower.mid(i, 2));
            // Steps over the low half whether or not the pair was kept. A lone surrogate is
            // neither letter nor number and is dropped by the other branch.
            ++i;
        } else if (c.isLetterOrNumber()) {
            key.append(c);
        }
    }
    return key;
}

}  // namespace VaultKit
