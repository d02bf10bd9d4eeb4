#pragma once
#include "corpus/SQLiteDB.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace corpus {

// One dictionary of the database ("easton", "webster", …).
struct DictionarySource {
    QString id;
    QString name;
    QString shortName;  // the short title ("short" is reserved in C++)
    bool operator==(const DictionarySource&) const = default;
};

// One article. `body` is the whole article, its first 160 characters or a search snippet,
// depending on the operation that produced it.
struct DictionaryEntry {
    std::int64_t id = 0;
    QString source;
    QString slug;
    QString headword;
    QString body;
    bool operator==(const DictionaryEntry&) const = default;
};

size_t qHash(const DictionarySource& s, size_t seed = 0) noexcept;
size_t qHash(const DictionaryEntry& e, size_t seed = 0) noexcept;

// Read-only store over the dictionary database. Sources are read once at open. A slug looked up
// without a source (or missing from the asked source) prefers Easton's article.
class DictionaryStore {
public:
    explicit DictionaryStore(const QString& path);  // throws SQLiteError

    const QList<DictionarySource>& sources() const { return sources_; }
    // The first source's id, or "dictionary" when the database lists none.
    const QString& resourceID() const { return resourceID_; }
    const QString& displayName() const { return displayName_; }

    // The cached source's name, or "Dictionary"; never touches the database.
    QString sourceName(const QString& sourceID) const;
    // The whole article; falls back to any source's article of the slug, Easton's first.
    std::optional<DictionaryEntry> entry(const QString& slug,
                                         const std::optional<QString>& source = std::nullopt) const;
    // Headwords starting with `query` ("%" removed, "_" keeps its LIKE meaning), bodies cut to 160.
    QList<DictionaryEntry> browse(const QString& query, const QString& source, std::int64_t limit) const;
    // Best rank first, bodies as snippets; empty without a statement when the question has no term.
    // Throws when the database has no full-text table.
    QList<DictionaryEntry> search(const QString& question, std::int64_t limit) const;

    const std::shared_ptr<SQLiteDB>& db() const { return db_; }

private:
    std::shared_ptr<SQLiteDB> db_;
    QList<DictionarySource> sources_;
    QString resourceID_;
    QString displayName_;
};

}  // namespace corpus
