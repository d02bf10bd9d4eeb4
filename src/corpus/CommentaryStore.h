#pragma once
#include "corpus/SQLiteDB.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace corpus {

// One commentator. `scope` limits a source to part of the Bible ("ot", "nt", "psalms", "partial").
struct CommentarySource {
    QString id;
    QString name;
    QString shortName;  // the short title ("short" is reserved in C++)
    QString blurb;
    QString scope;

    // "Old Testament only" and the like; absent for a whole-Bible source (nothing is shown).
    std::optional<QString> scopeLabel() const;
    // Whether the source can have notes on this book; "partial" sources answer true for every book.
    bool coversBook(std::int64_t book) const;

    bool operator==(const CommentarySource&) const = default;
};

// Where a note stands: chapter 0 is the book introduction, verseStart 0 in a chapter the chapter
// overview, anything else covers verseStart…verseEnd of the chapter.
struct CommentaryPlace {
    std::int64_t id = 0;
    QString source;
    std::int64_t book = 0;
    std::int64_t chapter = 0;
    std::int64_t verseStart = 0;
    std::int64_t verseEnd = 0;

    bool isIntroduction() const { return chapter == 0; }
    // The verse a note opens at: its first verse, verse 1 of its chapter for an overview, and
    // chapter 1 for an introduction. Absent only for numbers that overflow an identifier.
    std::optional<std::int64_t> openingVerseID() const;
    bool isOverview() const { return chapter > 0 && verseStart == 0; }

    bool operator==(const CommentaryPlace&) const = default;
};

// One note with its text.
struct CommentaryEntry : CommentaryPlace {
    QString text;

    // "Introduction", "Overview", "4" or "3–7" (en dash, no spaces).
    QString rangeLabel() const;
    // The verse a reader is taken to: introductions and overviews point at verse 1. Throws
    // VerseIDOverflow on absurd stored numbers.
    std::int64_t verseID() const;

    bool operator==(const CommentaryEntry&) const = default;
};

// A full-text hit: an entry's place with the matched snippet instead of its text.
struct CommentaryHit : CommentaryPlace {
    QString excerpt;

    bool operator==(const CommentaryHit&) const = default;
};

size_t qHash(const CommentarySource& s, size_t seed = 0) noexcept;
size_t qHash(const CommentaryEntry& e, size_t seed = 0) noexcept;
size_t qHash(const CommentaryHit& h, size_t seed = 0) noexcept;

// Read-only store over the commentary database. Sources are read once at open; the full-text
// table may be missing (it is added at launch for older downloads), so searches check for it first.
class CommentaryStore {
public:
    explicit CommentaryStore(const QString& path);  // throws SQLiteError

    const QList<CommentarySource>& sources() const { return sources_; }

    bool hasEntries(const QString& source, std::int64_t book) const;
    // Chapter 0 gives the introductions; otherwise the overview sorts first.
    QList<CommentaryEntry> entries(const QString& source, std::int64_t book, std::int64_t chapter) const;
    std::optional<CommentaryEntry> introduction(const QString& source, std::int64_t book) const;
    std::optional<CommentaryEntry> entry(std::int64_t id) const;
    // Entries whose verse span holds the verse; overviews and introductions never qualify.
    QList<CommentaryEntry> entriesCovering(const QString& source, std::int64_t verseID) const;

    // Never throws: a failed check answers false.
    bool hasFullTextIndex() const;
    // Best rank first; empty without a statement on the entries when there is no index or no term.
    QList<CommentaryHit> search(const QString& question, std::int64_t limit) const;

    const std::shared_ptr<SQLiteDB>& db() const { return db_; }

private:
    std::shared_ptr<SQLiteDB> db_;
    QList<CommentarySource> sources_;
};

}  // namespace corpus
