#pragma once
#include "corpus/LibraryTypes.h"
#include "corpus/SQLiteDB.h"

#include <QList>
#include <memory>
#include <optional>

namespace corpus {

// Read-only store over the library database: works, tables of contents, sections and full-text
// search with snippets. The works are read once at open.
class LibraryStore {
public:
    explicit LibraryStore(const QString& path);  // throws SQLiteError

    // In the database's own `sort` order.
    const QList<LibraryWork>& works() const { return works_; }
    // Every section of the work in `ord` order, each with empty text.
    QList<LibrarySection> contents(const QString& work) const;
    std::optional<LibrarySection> section(const QString& work, std::int64_t ord) const;
    std::optional<LibrarySection> sectionByID(std::int64_t id) const;
    // Best first; each hit's text is a snippet of up to 20 tokens. Empty, without SQL, when the
    // question yields no search term.
    QList<LibrarySection> search(const QString& question, const std::optional<QString>& work,
                                 std::int64_t limit) const;

    const std::shared_ptr<SQLiteDB>& db() const { return db_; }

private:
    std::shared_ptr<SQLiteDB> db_;
    QList<LibraryWork> works_;
};

}  // namespace corpus
