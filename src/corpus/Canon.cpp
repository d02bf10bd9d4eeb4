/*
 * Turns the rows of the books table into a sorted list with two hash indexes, then answers
 * lookups, labels and chapter steps from memory. Labels and chapter counts go through the lookup
 * by number, so an unknown book gets a fallback value instead of an error. One instance sits
 * behind a mutex for the whole process: until install() has run, shared() hands out an empty
 * canon, for which every lookup misses.
 */
#include "corpus/Canon.h"

#include "corpus/SQLiteDB.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace corpus {

Canon::Canon(QList<Book> books) : books_(std::move(books)) {
    // Sorting has to come first, because both hashes store positions in the sorted list. Stability
    // keeps rows with the same number in their incoming order.
    std::stable_sort(books_.begin(), books_.end(),
                     [](const Book& a, const Book& b) { return a.num < b.num; });
    for (qsizetype i = 0; i < books_.size(); ++i) {
        // The first row wins a shared number, the last a shared slug; the scripture database has
        // neither.
        if (!byNumber_.contains(books_[i].num)) byNumber_.insert(books_[i].num, i);
        bySlug_.insert(books_[i].slug, i);
    }
}

Canon Canon::read(const SQLiteDB& db) {
    // Naming a missing column would make the statement fail, so the schema is asked first. The
    // variant without the column selects '' in its place, which keeps five columns for the row
    // reader.
    const bool abbreviated =
        !db.query<int>("SELECT 1 FROM pragma_table_info('books') WHERE name = 'abbreviation'", {},
                       [](const SQLiteDB::Statement&) { return 1; })
             .isEmpty();
    const QString sql =
        abbreviated
            ? QStringLiteral("SELECT num, name, slug, chapter_count, abbreviation FROM books ORDER BY num")
            : QStringLiteral("SELECT num, name, slug, chapter_count, '' FROM books ORDER BY num");
    return Canon(db.query<Book>(sql, {}, [](const SQLiteDB::Statement& s) {
        return Book{s.int64(0), s.text(1), s.text(2), s.int64(3), s.text(4)};
    }));
}

const Book* Canon::book(std::int64_t num) const {
    const auto it = byNumber_.constFind(num);
    return it == byNumber_.cend() ? nullptr : &books_[*it];
}

const Book* Canon::bookNamed(const QString& name) const {
    // Only the argument is normalised here; the stored slugs are indexed as they are and match
    // only if they already follow the slugOf() rule.
    const auto it = bySlug_.constFind(slugOf(name));
    return it == bySlug_.cend() ? nullptr : &books_[*it];
}

std::int64_t Canon::chapterCount(std::int64_t num) const {
    const Book* b = book(num);
    return b ? b->chapterCount : 0;
}

std::int64_t Canon::chapterCountOrOne(std::int64_t num) const {
    const Book* b = book(num);
    return b ? b->chapterCount : 1;
}

QString Canon::name(std::int64_t num) const {
    const Book* b = book(num);
    return b ? b->name : QStringLiteral("?");
}

QString Canon::chapterLabel(std::int64_t book, std::int64_t chapter) const {
    return name(book) + u' ' + QString::number(chapter);
}

QString Canon::abbreviation(std::int64_t num) const {
    const Book* b = book(num);
    return b ? b->shortName() : QStringLiteral("?");
}

QString Canon::shortVerseLabel(std::int64_t verseID) const {
    const auto [book, chapter, verse] = VerseRef::decode(verseID);
    return QStringLiteral("%1 %2:%3").arg(abbreviation(book)).arg(chapter).arg(verse);
}

// Direction 0 counts as backwards. From (43, 1) a step back gives book 42 with its last chapter,
// and a step forward from the last chapter of 42 gives (43, 1). A book missing from the canon
// counts as one chapter, so stepping passes through it rather than stopping.
std::optional<ChapterRef> Canon::adjacentChapter(ChapterRef at, std::int64_t direction) const {
    if (direction <= 0) {
        if (at.chapter > 1) return ChapterRef{at.book, at.chapter - 1};
        if (at.book <= firstBook) return std::nullopt;
        return ChapterRef{at.book - 1, chapterCountOrOne(at.book - 1)};
    }
    if (at.chapter < chapterCountOrOne(at.book)) return ChapterRef{at.book, at.chapter + 1};
    if (at.book >= lastBook) return std::nullopt;
    return ChapterRef{at.book + 1, 1};
}

QString Canon::slugOf(const QString& name) {
    QString out;
    const QString lower = name.toLower();
    for (const QChar c : lower)
        if (c.isLetterOrNumber()) out.append(c);
    return out;
}

namespace {
struct SharedCanon {
    std::mutex mutex;
    std::shared_ptr<const Canon> canon = std::make_shared<const Canon>();
};
SharedCanon& sharedCanon() {
    static SharedCanon state;
    return state;
}
}  // namespace

const Canon& Canon::shared() {
    SharedCanon& state = sharedCanon();
    const std::lock_guard lock(state.mutex);
    // Installed once at start-up before any reader; a canon installed later (tests) replaces it,
    // and the one it replaces is kept so references to it stay valid.
    return *state.canon;
}

void Canon::install(Canon canon) {
    SharedCanon& state = sharedCanon();
    const std::lock_guard lock(state.mutex);
    static QList<std::shared_ptr<const Canon>> retired;
    // The old canon must be stored before the slot is overwritten; otherwise its last owner could
    // vanish while callers still hold references from shared().
    retired.append(state.canon);
    state.canon = std::make_shared<const Canon>(std::move(canon));
}

}  // namespace corpus
