#include "corpus/VocabStore.h"

#include <QSet>
#include <exception>

namespace corpus {
namespace {

const char* const kCreateEncountersSQL =
    "CREATE TABLE IF NOT EXISTS encounters(\n"
    "    strongs TEXT PRIMARY KEY,\n"
    "    count INTEGER NOT NULL DEFAULT 0,\n"
    "    first_seen REAL NOT NULL,\n"
    "    last_seen REAL NOT NULL\n"
    ")";

const char* const kCreateStatusesSQL =
    "CREATE TABLE IF NOT EXISTS statuses(\n"
    "    strongs TEXT PRIMARY KEY,\n"
    "    status TEXT NOT NULL,          -- 'learning' | 'known'\n"
    "    updated REAL NOT NULL\n"
    ")";

QString textColumn(const SQLiteDB::Statement& s) { return s.text(0); }

// How many of `ids` are members of `set`.
std::int64_t countMembers(const QStringList& ids, const QSet<QString>& set) {
    std::int64_t n = 0;
    for (const QString& id : ids)
        if (set.contains(id)) ++n;
    return n;
}

}  // namespace

QString VocabStore::rawValue(Status status) {
    switch (status) {
        case Status::learning:
            return "learning";
        case Status::known:
            return "known";
    }
    return {};
}

std::optional<VocabStore::Status> VocabStore::statusFromRaw(const QString& text) {
    for (Status s : allStatuses())
        if (rawValue(s) == text) return s;
    return std::nullopt;
}

VocabStore::VocabStore(const QString& path, UnixClock clock)
    : db_(SQLiteDB::openWritable(path)), clock_(std::move(clock)) {
    // Encounters are counted on every chapter step: with a write-ahead log and no sync per commit
    // that step does not wait on the disk. A crash of the application loses nothing; a power cut
    // at most the last counts.
    db_->exec("PRAGMA journal_mode=WAL");
    db_->exec("PRAGMA synchronous=NORMAL");
    // One transaction for both tables: a new file is written and synced once, not once per table.
    SQLiteDB::Transaction transaction(*db_);
    db_->exec(kCreateEncountersSQL);
    db_->exec(kCreateStatusesSQL);
    transaction.commit();
}

void VocabStore::recordEncounters(const QStringList& ids) {
    if (ids.isEmpty()) return;
    const double now = clock_();
    // One commit for the list instead of one (with its syncs) per word: the difference is a pause of
    // a fifth of a second on every move to a chapter. The words counted before a failure are kept,
    // as they would be without the transaction, and the failure is passed on. Inside a caller's
    // transaction the words join it.
    auto batch = SQLiteDB::Transaction::joining(*db_);
    std::exception_ptr failure;
    try {
        for (const QString& id : ids) {
            db_->exec(
                "INSERT INTO encounters(strongs, count, first_seen, last_seen)\n"
                "VALUES (?, 1, ?, ?)\n"
                "ON CONFLICT(strongs) DO UPDATE SET\n"
                "    count = count + 1, last_seen = excluded.last_seen",
                {id, now, now});
        }
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        batch.commit();  // a failed commit is rolled back by the guard
    } catch (const SQLiteError&) {
        if (!failure) throw;
    }
    if (failure) std::rethrow_exception(failure);
}

std::optional<VocabStore::Status> VocabStore::status(const QString& id) const {
    const auto rows = db_->query<QString>("SELECT status FROM statuses WHERE strongs = ?", {id}, textColumn);
    if (rows.isEmpty()) return std::nullopt;
    return statusFromRaw(rows.first());
}

void VocabStore::setStatus(const QString& id, std::optional<Status> status) {
    if (!status) {
        db_->exec("DELETE FROM statuses WHERE strongs = ?", {id});
        return;
    }
    const double now = clock_();
    db_->exec(
        "INSERT INTO statuses(strongs, status, updated) VALUES (?,?,?)\n"
        "ON CONFLICT(strongs) DO UPDATE SET\n"
        "    status = excluded.status, updated = excluded.updated",
        {id, rawValue(*status), now});
}

std::int64_t VocabStore::encounterCount(const QString& id) const {
    const auto rows = db_->query<std::int64_t>("SELECT count FROM encounters WHERE strongs = ?", {id},
                                               [](const SQLiteDB::Statement& s) { return s.int64(0); });
    return rows.isEmpty() ? 0 : rows.first();
}

std::pair<std::int64_t, std::int64_t> VocabStore::coverage(const QStringList& lemmas) const {
    if (lemmas.isEmpty()) return {0, 0};
    const QSet<QString> wanted(lemmas.cbegin(), lemmas.cend());
    // Both tables are read whole and filtered here, so no IN list grows with a book's lemma count.
    const auto met = db_->query<QString>("SELECT strongs FROM encounters", {}, textColumn);
    const auto known =
        db_->query<QString>("SELECT strongs FROM statuses WHERE status = 'known'", {}, textColumn);
    return {countMembers(met, wanted), countMembers(known, wanted)};
}

}  // namespace corpus
