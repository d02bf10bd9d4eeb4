#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace corpus {

// An SQLite failure: SQLite's own message, or "unsupported bind type <kind>".
class SQLiteError : public std::exception {
public:
    explicit SQLiteError(QString message)
        : message_(std::move(message)), what_(("SQLite: " + message_).toStdString()) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString message_;
    std::string what_;
};

// Creating the parent folder of a writable database failed (the file system's own error).
struct FileSystemError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One positional parameter. Only 64-bit integers, doubles and texts bind; every other kind is
// representable so that passing one fails at run time with "unsupported bind type …" instead of
// being silently converted (a bool or an int must not turn into a number by accident).
class SQLParam {
public:
    enum class Kind { Int64, Double, Text, Unsupported };
    SQLParam(long v) : kind_(Kind::Int64), int_(v) {}
    SQLParam(long long v) : kind_(Kind::Int64), int_(v) {}
    SQLParam(double v) : kind_(Kind::Double), double_(v) {}
    SQLParam(QString v) : kind_(Kind::Text), text_(std::move(v)) {}
    SQLParam(const char* v) : kind_(Kind::Text), text_(QString::fromUtf8(v)) {}
    SQLParam(bool) : kind_(Kind::Unsupported), text_("Bool") {}
    SQLParam(int) : kind_(Kind::Unsupported), text_("Int32") {}
    SQLParam(unsigned) : kind_(Kind::Unsupported), text_("UInt32") {}
    SQLParam(float) : kind_(Kind::Unsupported), text_("Float") {}
    SQLParam(const QByteArray&) : kind_(Kind::Unsupported), text_("Data") {}

    Kind kind() const { return kind_; }
    std::int64_t intValue() const { return int_; }
    double doubleValue() const { return double_; }
    const QString& text() const { return text_; }  // the text, or the unsupported kind's name

private:
    Kind kind_;
    std::int64_t int_ = 0;
    double double_ = 0;
    QString text_;
};

// A shared connection to one SQLite database. No statement cache, no pragmas, no transactions:
// every call prepares, binds, steps and finalises one statement on the caller's thread.
class SQLiteDB {
public:
    // The row cursor handed to a row map; valid only during that call.
    class Statement {
    public:
        explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
        QString text(int i) const;        // NULL → ""
        std::int64_t int64(int i) const;  // NULL → 0
        double doubleValue(int i) const;  // NULL → 0.0
        std::optional<double> optionalDouble(int i) const;
        QByteArray blob(int i) const;                   // NULL → empty
        QList<QList<double>> coordinates(int i) const;  // JSON [[x,y],…]; anything else → empty
        bool isNull(int i) const;
        sqlite3_stmt* handle() const { return stmt_; }

    private:
        sqlite3_stmt* stmt_;
    };

    static constexpr int OpenReadOnly = 1;         // SQLITE_OPEN_READONLY
    static constexpr int OpenReadWriteCreate = 6;  // SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE

    // Opens `path` with sqlite3_open_v2 and `flags`; throws SQLiteError with no connection left open.
    SQLiteDB(const QString& path, int flags);
    ~SQLiteDB();
    SQLiteDB(const SQLiteDB&) = delete;
    SQLiteDB& operator=(const SQLiteDB&) = delete;

    static std::shared_ptr<SQLiteDB> open(const QString& path, int flags = OpenReadOnly) {
        return std::make_shared<SQLiteDB>(path, flags);
    }
    // Creates the parent folders (FileSystemError on failure), then opens read-write, creating the file.
    static std::shared_ptr<SQLiteDB> openWritable(const QString& path);

    // Runs the first statement of `sql` with `params` bound to ?1, ?2, …; maps every row.
    // All rows or an exception: partial results are never returned.
    template <typename Row, typename Map>
    QList<Row> query(const QString& sql, const QList<SQLParam>& params, Map&& map) const {
        QList<Row> rows;
        run(sql, params, [&](const Statement& s) { rows.append(map(s)); });
        return rows;
    }
    void exec(const QString& sql, const QList<SQLParam>& params = {}) const;

    // Runs a whole script (several statements) through sqlite3_exec; for schema set-up.
    void execScript(const QString& sql) const;
    // The rowid of the last insert on this connection.
    std::int64_t lastInsertRowID() const;

    sqlite3* handle() const { return handle_; }

private:
    void run(const QString& sql, const QList<SQLParam>& params,
             const std::function<void(const Statement&)>& onRow) const;

    sqlite3* handle_ = nullptr;
};

}  // namespace corpus
