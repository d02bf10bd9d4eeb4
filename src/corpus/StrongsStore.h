#pragma once
#include "corpus/SQLiteDB.h"
#include "corpus/StrongsTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

namespace corpus {

// Read-only store over the Strong's lexicon database: entries, lexicon articles, the tagging of
// each verse's words, and the occurrence index. Every Strong's id a caller passes is upper-cased
// before it is bound (g25 and G25 alike); ids coming out are returned as stored.
class StrongsStore {
public:
    explicit StrongsStore(const QString& path);  // throws SQLiteError

    std::optional<StrongsEntry> entry(const QString& id) const;
    // A bare number looks up G and H; a letter and a number looks up that entry; anything else is
    // a full-text search, best first.
    QList<StrongsEntry> search(const QString& query, std::int64_t limit) const;
    QList<TaggedWord> taggedWords(std::int64_t verseID) const;
    // (source, body) by source.
    QList<std::pair<QString, QString>> lexiconArticles(const QString& id) const;
    // Ascending verse identifiers, optionally within one book.
    QList<std::int64_t> occurrences(const QString& id, std::optional<std::int64_t> book,
                                    std::int64_t limit) const;
    std::int64_t occurrenceCount(const QString& id, std::optional<std::int64_t> book) const;
    // (book, count) by book; books without occurrences are missing.
    QList<std::pair<std::int64_t, std::int64_t>> occurrencesByBook(const QString& id) const;
    QStringList bookLemmas(std::int64_t book) const;
    QStringList lemmasInChapter(std::int64_t book, std::int64_t chapter) const;

    // Trimming of a typed query: Unicode space separators and the tab, not line breaks.
    static QString trimmedQuery(const QString& query);

    const std::shared_ptr<SQLiteDB>& db() const { return db_; }

private:
    std::shared_ptr<SQLiteDB> db_;
};

}  // namespace corpus
