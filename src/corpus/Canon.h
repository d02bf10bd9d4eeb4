#pragma once
#include "corpus/ScriptureTypes.h"
#include "corpus/VerseRef.h"

#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace corpus {

class SQLiteDB;

// The books of the canon as the scripture database lists them (number, name, slug, chapter
// count), with the rules every layer shares: names and labels, chapter counts, the chapter before
// and after, the gospels. Read once from the books table; immutable afterwards.
//
// The application reads it at start-up and installs it as the shared canon for the code that has
// no scripture store at hand (the reference auto-linker); a canon that cannot be read is reported
// by the application's entry point.
class Canon {
public:
    static constexpr std::int64_t firstBook = 1;
    static constexpr std::int64_t lastBook = 66;

    Canon() = default;
    // Books in any order; kept in ascending number.
    explicit Canon(QList<Book> books);
    // "SELECT num, name, slug, chapter_count, abbreviation FROM books ORDER BY num"; a books table
    // without the abbreviation column (a database built before it) gives books without one.
    // Throws SQLiteError.
    static Canon read(const SQLiteDB& db);

    const QList<Book>& books() const { return books_; }
    bool isEmpty() const { return books_.isEmpty(); }
    const Book* book(std::int64_t num) const;
    // By slug: the name lower-cased, letters and numbers only ("Song of Solomon" → "songofsolomon").
    const Book* bookNamed(const QString& name) const;
    // The book's chapters; 0 for a book the canon does not know.
    std::int64_t chapterCount(std::int64_t num) const;
    // The same with an unknown book counting one chapter: what navigation clamps to.
    std::int64_t chapterCountOrOne(std::int64_t num) const;
    // The book's name, "?" when the canon does not know it.
    QString name(std::int64_t num) const;
    // "John 3"; "? 4" for an unknown book.
    QString chapterLabel(std::int64_t book, std::int64_t chapter) const;
    // The book's short form (its name where it has none), "?" when the canon does not know it.
    QString abbreviation(std::int64_t num) const;
    // "Ps 118:6": every chip of a view in one style, the short form of every book; "? 1:16" for an
    // unknown book.
    QString shortVerseLabel(std::int64_t verseID) const;
    // The chapter before (direction ≤ 0) or after, across book boundaries; none before the first
    // chapter of the first book and after the last chapter of the last.
    std::optional<ChapterRef> adjacentChapter(ChapterRef at, std::int64_t direction) const;

    // Matthew, Mark, Luke and John: the books with words of Christ marked in red.
    static constexpr bool isGospel(std::int64_t book) { return book >= 40 && book <= 43; }
    // The Psalms: each chapter is a psalm, and is headed as one ("Psalm 23").
    static constexpr bool isPsalter(std::int64_t book) { return book == 19; }
    // The slug rule.
    static QString slugOf(const QString& name);

    // The process-wide canon; empty until the application installs the one it read.
    static const Canon& shared();
    static void install(Canon canon);

    bool operator==(const Canon& other) const { return books_ == other.books_; }

private:
    QList<Book> books_;
    QHash<std::int64_t, qsizetype> byNumber_;
    QHash<QString, qsizetype> bySlug_;
};

}  // namespace corpus
