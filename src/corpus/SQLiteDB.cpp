#include "corpus/SQLiteDB.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <sqlite3.h>

namespace corpus {
namespace {

QString errorText(sqlite3* db) { return QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"); }

// Finalises on every path out of a query.
struct StatementGuard {
    sqlite3_stmt* stmt = nullptr;
    ~StatementGuard() { sqlite3_finalize(stmt); }
};

}  // namespace

SQLiteDB::SQLiteDB(const QString& path, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = errorText(db);
        sqlite3_close(db);
        throw SQLiteError(message);
    }
    handle_ = db;
}

SQLiteDB::~SQLiteDB() { sqlite3_close(handle_); }

std::shared_ptr<SQLiteDB> SQLiteDB::openWritable(const QString& path) {
    const QString parent = QFileInfo(path).path();
    if (!parent.isEmpty() && !QDir().mkpath(parent))
        throw FileSystemError(("could not create the folder " + parent).toStdString());
    return open(path, OpenReadWriteCreate);
}

void SQLiteDB::run(const QString& sql, const QList<SQLParam>& params,
                   const std::function<void(const Statement&)>& onRow) const {
    StatementGuard guard;
    if (sqlite3_prepare_v2(handle_, sql.toUtf8().constData(), -1, &guard.stmt, nullptr) != SQLITE_OK)
        throw SQLiteError(errorText(handle_));
    if (!guard.stmt) return;  // empty statement text: nothing to run

    int position = 1;
    for (const SQLParam& p : params) {
        switch (p.kind()) {
            case SQLParam::Kind::Int64:
                sqlite3_bind_int64(guard.stmt, position, p.intValue());
                break;
            case SQLParam::Kind::Double:
                sqlite3_bind_double(guard.stmt, position, p.doubleValue());
                break;
            case SQLParam::Kind::Text: {
                const QByteArray utf8 = p.text().toUtf8();
                sqlite3_bind_text(guard.stmt, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
                break;
            }
            case SQLParam::Kind::Unsupported:
                throw SQLiteError("unsupported bind type " + p.text());
        }
        ++position;
    }

    const Statement cursor(guard.stmt);
    for (;;) {
        const int rc = sqlite3_step(guard.stmt);
        if (rc == SQLITE_ROW) {
            onRow(cursor);
        } else if (rc == SQLITE_DONE) {
            return;
        } else {
            throw SQLiteError(errorText(handle_));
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
        throw SQLiteError(message);
    }
}

std::int64_t SQLiteDB::lastInsertRowID() const { return sqlite3_last_insert_rowid(handle_); }

QString SQLiteDB::Statement::text(int i) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    if (!bytes) return {};
    // Up to the first NUL, as the C string the column reader hands out.
    return QString::fromUtf8(bytes);
}

std::int64_t SQLiteDB::Statement::int64(int i) const { return sqlite3_column_int64(stmt_, i); }

double SQLiteDB::Statement::doubleValue(int i) const { return sqlite3_column_double(stmt_, i); }

std::optional<double> SQLiteDB::Statement::optionalDouble(int i) const {
    if (sqlite3_column_type(stmt_, i) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_double(stmt_, i);
}

bool SQLiteDB::Statement::isNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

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
