#include "corpus/SQLiteDB.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <sqlite3.h>

namespace corpus {
namespace {

// How long a statement waits for a lock another connection holds before it fails with SQLITE_BUSY.
constexpr int kBusyTimeoutMilliseconds = 3000;

QString errorText(sqlite3* db) { return QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"); }

// SQLite counts every allocation under one process-wide lock unless told not to; the research
// search queries several databases from several threads at once and would queue on it. Set before
// the first connection opens (later it cannot change, and the call is refused harmlessly).
void configureOnce() {
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
}

}  // namespace

SQLiteDB::SQLiteDB(const QString& path, int flags, const QString& source) : source_(source) {
    configureOnce();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = errorText(db);
        sqlite3_close(db);
        throw SQLiteError(message, source_);
    }
    handle_ = db;
    // A reader meeting a writer (the commentary index fix-up at launch, a module merge) waits for
    // it instead of failing at once with SQLITE_BUSY, which the stores would turn into "nothing".
    sqlite3_busy_timeout(handle_, kBusyTimeoutMilliseconds);
}

SQLiteDB::~SQLiteDB() {
    // A connection with statements left unfinalised would not close.
    for (const CachedStatement& cached : std::as_const(statements_)) sqlite3_finalize(cached.stmt);
    sqlite3_close(handle_);
}

std::shared_ptr<SQLiteDB> SQLiteDB::openWritable(const QString& path, const QString& source) {
    const QString parent = QFileInfo(path).path();
    if (!parent.isEmpty() && !QDir().mkpath(parent))
        throw FileSystemError(("could not create the folder " + parent).toStdString());
    return std::make_shared<SQLiteDB>(path, OpenReadWriteCreate, source);
}

SQLiteError SQLiteDB::lastError() const { return SQLiteError(errorText(handle_), source_); }

sqlite3_stmt* SQLiteDB::acquire(const QString& sql) const {
    if (const auto cached = statements_.constFind(sql); cached != statements_.constEnd()) {
        sqlite3_stmt* stmt = cached->stmt;
        statements_.erase(cached);
        return stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(handle_, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throw lastError();
    }
    return stmt;  // null for a text without a statement
}

void SQLiteDB::release(const QString& sql, sqlite3_stmt* stmt) const {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (statements_.contains(sql)) {  // a nested use of the same text put one back first
        sqlite3_finalize(stmt);
        return;
    }
    if (statements_.size() >= statementCacheCapacity) {
        auto oldest = statements_.begin();
        for (auto it = statements_.begin(); it != statements_.end(); ++it)
            if (it->lastUse < oldest->lastUse) oldest = it;
        sqlite3_finalize(oldest->stmt);
        statements_.erase(oldest);
    }
    statements_.insert(sql, {stmt, ++useClock_});
}

void SQLiteDB::bind(sqlite3_stmt* stmt, const QList<SQLParam>& params) const {
    int position = 1;
    for (const SQLParam& p : params) {
        switch (p.kind()) {
            case SQLParam::Kind::Int64:
                sqlite3_bind_int64(stmt, position, p.intValue());
                break;
            case SQLParam::Kind::Double:
                sqlite3_bind_double(stmt, position, p.doubleValue());
                break;
            case SQLParam::Kind::Text: {
                const QByteArray utf8 = p.text().toUtf8();
                sqlite3_bind_text(stmt, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
                break;
            }
            case SQLParam::Kind::Null:
                sqlite3_bind_null(stmt, position);
                break;
            case SQLParam::Kind::Unsupported:
                throw SQLiteError("unsupported bind type " + p.text(), source_);
        }
        ++position;
    }
}

void SQLiteDB::run(const QString& sql, const QList<SQLParam>& params,
                   const std::function<void(const Statement&)>& onRow) const {
    sqlite3_stmt* stmt = acquire(sql);
    if (!stmt) return;  // empty statement text: nothing to run
    // Reset and back into the cache on every path out, with its bindings cleared.
    struct Release {
        const SQLiteDB* db;
        const QString& sql;
        sqlite3_stmt* stmt;
        ~Release() { db->release(sql, stmt); }
    } release{this, sql, stmt};

    bind(stmt, params);
    const Statement cursor(stmt);
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            onRow(cursor);
        } else if (rc == SQLITE_DONE) {
            return;
        } else {
            throw lastError();
        }
    }
}

void SQLiteDB::exec(const QString& sql, const QList<SQLParam>& params) const {
    run(sql, params, [](const Statement&) {});
}

void SQLiteDB::execScript(const QString& sql) const {
    char* error = nullptr;
    if (sqlite3_exec(handle_, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(handle_));
        sqlite3_free(error);
        throw SQLiteError(message, source_);
    }
}

std::int64_t SQLiteDB::lastInsertRowID() const { return sqlite3_last_insert_rowid(handle_); }

bool SQLiteDB::inTransaction() const { return sqlite3_get_autocommit(handle_) == 0; }

void SQLiteDB::rollback() const noexcept {
    if (inTransaction()) sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
}

SQLiteDB::Transaction::Transaction(const SQLiteDB& db, Mode mode) : db_(db) {
    db_.exec(mode == Mode::Immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
}

SQLiteDB::Transaction::~Transaction() {
    if (!finished_ && !joined_) db_.rollback();
}

void SQLiteDB::Transaction::commit() {
    if (joined_) return;
    db_.exec(QStringLiteral("COMMIT"));
    finished_ = true;
}

SQLiteDB::Transaction SQLiteDB::Transaction::joining(const SQLiteDB& db) {
    if (db.inTransaction()) return Transaction(db, Joined{});
    return Transaction(db);
}

SQLiteDB::Interruption::Interruption(const SQLiteDB& db, std::function<bool()> stop, int steps)
    : db_(db), stop_(std::move(stop)) {
    if (!stop_) return;
    sqlite3_progress_handler(db_.handle_, steps, &Interruption::ask, this);
    active_ = true;
}

void SQLiteDB::Interruption::end() noexcept {
    if (!active_) return;
    sqlite3_progress_handler(db_.handle_, 0, nullptr, nullptr);
    active_ = false;
}

int SQLiteDB::Interruption::ask(void* self) {
    // Called from inside sqlite3_step: nothing may be thrown through SQLite's frames.
    try {
        return static_cast<Interruption*>(self)->stop_() ? 1 : 0;
    } catch (...) {
        return 1;
    }
}

SQLiteDB::Attachment::Attachment(const SQLiteDB& db, const QString& path, const QString& schema)
    : db_(db), schema_(schema) {
    // A schema name cannot be bound; it is the caller's constant, quoted as an identifier.
    db_.exec(QStringLiteral("ATTACH DATABASE ?1 AS \"%1\"").arg(QString(schema_).replace('"', "\"\"")),
             {path});
}

SQLiteDB::Attachment::~Attachment() {
    if (!attached_) return;
    try {
        detach();
    } catch (const SQLiteError&) {
        // Detaching fails only while a statement of the connection still runs; the connection's
        // close detaches then.
    }
}

void SQLiteDB::Attachment::detach() {
    attached_ = false;
    db_.exec(QStringLiteral("DETACH DATABASE \"%1\"").arg(QString(schema_).replace('"', "\"\"")));
}

QString SQLiteDB::fileName() const {
    const char* name = sqlite3_db_filename(handle_, "main");
    return name ? QString::fromUtf8(name) : QString();
}

QString SQLiteDB::Statement::text(int i) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    if (!bytes) return {};
    // Up to the first NUL, as the C string the column reader hands out.
    return QString::fromUtf8(bytes);
}

QString SQLiteDB::Statement::wholeText(int i) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    if (!bytes) return {};
    return QString::fromUtf8(bytes, sqlite3_column_bytes(stmt_, i));
}

std::int64_t SQLiteDB::Statement::int64(int i) const { return sqlite3_column_int64(stmt_, i); }

double SQLiteDB::Statement::doubleValue(int i) const { return sqlite3_column_double(stmt_, i); }

std::optional<double> SQLiteDB::Statement::optionalDouble(int i) const {
    if (sqlite3_column_type(stmt_, i) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_double(stmt_, i);
}

bool SQLiteDB::Statement::isNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

int SQLiteDB::Statement::columnCount() const { return sqlite3_column_count(stmt_); }

QByteArray SQLiteDB::Statement::blob(int i) const {
    const void* data = sqlite3_column_blob(stmt_, i);
    if (!data) return {};
    return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt_, i));
}

QList<QList<double>> SQLiteDB::Statement::coordinates(int i) const {
    const QJsonDocument doc = QJsonDocument::fromJson(text(i).toUtf8());
    if (!doc.isArray()) return {};
    QList<QList<double>> points;
    for (const auto& item : doc.array()) {
        if (!item.isArray()) return {};
        QList<double> point;
        for (const auto& number : item.toArray()) {
            if (!number.isDouble()) return {};
            point.append(number.toDouble());
        }
        points.append(point);
    }
    return points;
}

}  // namespace corpus
