#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <string>

namespace VaultKit {

// One book of the canon and the normalised keys that name it.
struct BookInfo {
    int num = 0;          // 1–66, canonical order
    QString name;         // display name
    QStringList aliases;  // lower case, letters and digits only
    bool operator==(const BookInfo&) const = default;
};

// books.json could not be found or read (missing) or does not decode (malformed).
class BookTableError : public std::exception {
public:
    enum class Kind { missing, malformed };
    explicit BookTableError(QString detail, Kind kind = Kind::malformed)
        : detail_(std::move(detail)), kind_(kind) {}
    const char* what() const noexcept override {
        return kind_ == Kind::missing ? missingMessage : malformedMessage;
    }
    const QString& detail() const { return detail_; }
    Kind kind() const { return kind_; }
    static constexpr const char* missingMessage =
        "books.json missing — regenerate with scripts/build_book_aliases.py";
    static constexpr const char* malformedMessage =
        "books.json malformed — regenerate with scripts/build_book_aliases.py";

private:
    QString detail_;
    Kind kind_;
};

// The book-alias table of the reference grammar; immutable once built.
class BookTable {
public:
    QList<BookInfo> books;        // file order; book n is expected at position n − 1
    QHash<QString, int> byAlias;  // alias → book number; a later book wins a shared alias

    // The process-wide table (thread-safe). The application loads it once at start with
    // loadShared(), which throws, and ends with the error's message when it cannot: nothing reads a
    // reference without it. Reached before that (tools, tests), a file that cannot be loaded gives
    // an empty table and a warning instead of ending the process from a library or a worker.
    static const BookTable& shared();
    static const BookTable& loadShared();
    // Reads books.json from the resource folder. Throws BookTableError.
    static BookTable load();
    static BookTable loadFile(const QString& path);
    // Decodes {"books": [{"num", "name", "aliases"}…]}. Throws BookTableError.
    static BookTable decode(const QByteArray& json);
    static BookTable fromBooks(QList<BookInfo> books);

    // The lookup key of a book name: lower case, letters and digits only ("1 Cor." → "1cor").
    static QString normalise(const QString& name);
};

}  // namespace VaultKit
