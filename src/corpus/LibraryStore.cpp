#include "corpus/LibraryStore.h"

#include "corpus/ResearchQuery.h"

namespace corpus {
namespace {

LibrarySection sectionRow(const SQLiteDB::Statement& s) {
    return LibrarySection{s.int64(0), s.text(1), s.int64(2), s.text(3), s.text(4), s.text(5)};
}

std::optional<LibrarySection> first(const QList<LibrarySection>& rows) {
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

}  // namespace

LibraryStore::LibraryStore(const QString& path) : db_(SQLiteDB::open(path, SQLiteDB::OpenReadOnly)) {
    works_ = db_->query<LibraryWork>("SELECT id, title, author, year FROM works ORDER BY sort", {},
                                     [](const SQLiteDB::Statement& s) {
                                         return LibraryWork{s.text(0), s.text(1), s.text(2), s.text(3)};
                                     });
}

QList<LibrarySection> LibraryStore::contents(const QString& work) const {
    // The text column is left empty so a long work's text is not loaded for its contents.
    return db_->query<LibrarySection>(
        "SELECT id, work, ord, book_label, title, '' FROM sections\n"
        "WHERE work = ? ORDER BY ord",
        {work}, sectionRow);
}

std::optional<LibrarySection> LibraryStore::section(const QString& work, std::int64_t ord) const {
    return first(
        db_->query<LibrarySection>("SELECT id, work, ord, book_label, title, text FROM sections\n"
                                   "WHERE work = ? AND ord = ?",
                                   {work, ord}, sectionRow));
}

std::optional<LibrarySection> LibraryStore::sectionByID(std::int64_t id) const {
    return first(db_->query<LibrarySection>(
        "SELECT id, work, ord, book_label, title, text FROM sections WHERE id = ?", {id}, sectionRow));
}

QList<LibrarySection> LibraryStore::search(const QString& question, const std::optional<QString>& work,
                                           std::int64_t limit) const {
    const auto match = ResearchQuery::ftsMatch(question);
    if (!match) return {};
    QList<SQLParam> params{*match};
    QString sql =
        "SELECT s.id, s.work, s.ord, s.book_label, s.title,\n"
        "       snippet(sections_fts, 1, '', '', '…', 20)\n"
        "FROM sections_fts f JOIN sections s ON s.id = f.rowid\n"
        "WHERE sections_fts MATCH ? ";
    if (work) {
        sql += "AND s.work = ?";
        params.append(*work);
    }
    sql += " ORDER BY rank LIMIT ?";
    params.append(limit);
    return db_->query<LibrarySection>(sql, params, sectionRow);
}

}  // namespace corpus
