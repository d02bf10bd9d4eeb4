#pragma once
#include "corpus/Canon.h"
#include "corpus/SQLiteDB.h"
#include "corpus/ScriptureTypes.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <memory>
#include <mutex>
#include <optional>

namespace corpus {

class ResearchQueryRanking;

// Read-only store over the scripture database ("kjv_core.sqlite"): books, verses, red-letter spans
// and full-text search. Books are read once at open; nothing else is cached.
class KJVStore {
public:
    explicit KJVStore(const QString& path);  // throws SQLiteError

    // The books table, read at open.
    const Canon& canon() const { return canon_; }
    const QList<Book>& books() const { return canon_.books(); }
    // Lower-cases the name and keeps letters and digits only, then looks the slug up. No SQL.
    std::optional<Book> bookNamed(const QString& name) const;
    std::optional<Book> book(std::int64_t num) const;

    QList<Verse> chapter(std::int64_t book, std::int64_t chapter) const;
    std::int64_t verseCount(std::int64_t book, std::int64_t chapter) const;
    QList<Verse> versesInRange(std::int64_t from, std::int64_t to) const;
    // In the caller's order; unknown ids skipped, repeated ids repeated; one statement, no batching.
    QList<Verse> versesByID(const QList<std::int64_t>& ids) const;
    // Verse number (1…999) → spans in ascending start.
    QMap<std::int64_t, QList<RedSpan>> redLetterSpans(std::int64_t book, std::int64_t chapter) const;
    // Verse number → the title printed above it (a psalm's title, Psalm 119's acrostic letters).
    // Empty for other chapters and for a database built before titles were kept.
    QMap<std::int64_t, QString> psalmTitles(std::int64_t book, std::int64_t chapter) const;

    // Best first by FTS5 rank; empty (no SQL) when the question yields no search term. With
    // `weighed`, that is set to the question's ranking as weighed on the text (its keywords' rarity).
    QList<Verse> search(const QString& question, std::int64_t limit,
                        ResearchQueryRanking* weighed = nullptr) const;
    // The same with a caller-built MATCH expression; FTS5 syntax errors throw SQLiteError.
    QList<Verse> searchMatch(const QString& match, std::int64_t limit) const;

    const std::shared_ptr<SQLiteDB>& db() const { return db_; }

    // The slug rule: lower-cased, letters and numbers only.
    static QString normalizedSlug(const QString& name) { return Canon::slugOf(name); }

private:
    std::shared_ptr<SQLiteDB> db_;
    Canon canon_;
    bool hasPsalmTitles_ = false;
    // The number of verses, counted at the first search (the count walks the whole table).
    mutable std::once_flag verseCountOnce_;
    mutable std::int64_t verseCount_ = 0;
};

}  // namespace corpus
