/*
 * Keeps study sessions as rows of one table, where a NULL `ended` marks a session as open. start()
 * closes whatever is open and inserts a new row, end() stamps the row with the given id, and
 * recent() reads rows back through sessionRow().
 */
#include "corpus/SessionStore.h"

namespace corpus {
namespace {

const char* const kCreateSQL =
    "CREATE TABLE IF NOT EXISTS sessions(\n"
    "    id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "    started REAL NOT NULL,\n"
    "    ended REAL,\n"
    "    layout_json TEXT NOT NULL,\n"
    "    track_uri TEXT,\n"
    "    track_name TEXT,\n"
    "    note TEXT NOT NULL DEFAULT ''\n"
    ")";

// Reads columns by position, so the order here must match the SELECT list in recent().
StudySession sessionRow(const SQLiteDB::Statement& s) {
    return StudySession{s.int64(0), s.doubleValue(1), s.optionalDouble(2), s.text(3), s.text(4)};
}

}  // namespace

SessionStore::SessionStore(const QString& path, UnixClock clock)
    : db_(SQLiteDB::openWritable(path)), clock_(std::move(clock)) {
    db_->exec(kCreateSQL);
}

std::int64_t SessionStore::start(const QString& layoutJSON) {
    const double now = clock_();
    // Closing the open session and inserting the new one belong together: a failed insert must not
    // leave the reader with no open session and the previous one closed.
    SQLiteDB::Transaction transaction(*db_, SQLiteDB::Transaction::Mode::Immediate);
    // Must run before the insert, whose row also has a NULL `ended` and would be closed at once. A
    // session started at 100 gets `ended` 100, so its duration is 0.
    db_->exec("UPDATE sessions SET ended = started WHERE ended IS NULL");
    db_->exec("INSERT INTO sessions(started, layout_json) VALUES (?,?)", {now, layoutJSON});
    const auto ids = db_->query<std::int64_t>("SELECT last_insert_rowid()", {},
                                              [](const SQLiteDB::Statement& s) { return s.int64(0); });
    transaction.commit();
    return ids.isEmpty() ? 0 : ids.first();
}

void SessionStore::end(std::int64_t id, const QString& note) {
    const double now = clock_();
    // Matches on id alone, so ending a session twice overwrites its earlier end time and note.
    db_->exec("UPDATE sessions SET ended = ?, note = ? WHERE id = ?", {now, note, id});
}

QList<StudySession> SessionStore::recent(std::int64_t limit, bool openOnly) const {
    const QString sql = QString("SELECT id, started, ended, layout_json, note\nFROM sessions ") +
                        (openOnly ? "WHERE ended IS NULL" : "") + "\nORDER BY started DESC LIMIT ?";
    // SQLite treats a negative LIMIT as no limit.
    return db_->query<StudySession>(sql, {limit}, sessionRow);
}

std::optional<StudySession> SessionStore::openSession() const {
    const auto sessions = recent(1, true);
    if (sessions.isEmpty()) return std::nullopt;
    return sessions.first();
}

}  // namespace corpus
