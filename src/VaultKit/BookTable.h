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

// books.json could not be read or decoded.
class BookTableError : public std::exception {
public:
    explicit BookTableError(QString detail) : detail_(std::move(detail)) {}
    const char* what() const noexcept override { return message; }
    const QString& detail() const { return detail_; }
    static constexpr const char* message =
        "books.json missing — regenerate with scripts/build_book_aliases.py";

private:
    QString detail_;
};

// The book-alias table of the reference grammar; immutable once built.
class BookTable {
public:
    QList<BookInfo> books;        // file order; book n is expected at position n − 1
    QHash<QString, int> byAlias;  // alias → book number; a later book wins a shared alias

    // The process-wide table, loaded from the resource folder's books.json on first use (thread-safe).
    // A missing or broken file stops the process with BookTableError's message: nothing can read a
    // reference without it, and it ships with the application.
    static const BookTable& shared();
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
