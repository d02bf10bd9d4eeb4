#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <cstddef>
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

// An SQLite failure: SQLite's own message, or "unsupported bind type <kind>". Every connection
// throws this one type; its description names the connection's owner ("SQLite: …" for the corpus
// stores, "VaultIndex: …" for the vault index), so one catch covers every database.
class SQLiteError : public std::exception {
public:
    explicit SQLiteError(QString message, const QString& source = QStringLiteral("SQLite"))
        : message_(std::move(message)), what_((source + ": " + message_).toStdString()) {}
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

// One positional parameter. 64-bit integers, doubles, texts and NULL (nullptr, std::nullopt or an
// empty std::optional) bind; every other kind is representable so that passing one fails at run
// time with "unsupported bind type …" instead of being silently converted (a bool or an int must
// not turn into a number by accident).
class SQLParam {
public:
    enum class Kind { Int64, Double, Text, Null, Unsupported };
    SQLParam(long v) : kind_(Kind::Int64), int_(v) {}
    SQLParam(long long v) : kind_(Kind::Int64), int_(v) {}
    SQLParam(double v) : kind_(Kind::Double), double_(v) {}
    SQLParam(QString v) : kind_(Kind::Text), text_(std::move(v)) {}
    SQLParam(const char* v) : kind_(Kind::Text), text_(QString::fromUtf8(v)) {}
    SQLParam(std::nullptr_t) : kind_(Kind::Null) {}
    SQLParam(std::nullopt_t) : kind_(Kind::Null) {}
    template <typename T>
    SQLParam(const std::optional<T>& v) : SQLParam(v ? SQLParam(*v) : SQLParam(nullptr)) {}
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

// A shared connection to one SQLite database, used by one thread at a time. No pragmas; a busy
// timeout, so that a statement waits a while for another connection's write lock. Each call binds,
// steps and resets one statement on the caller's thread; the prepared statements are kept for reuse
// (a connection runs the same few statements over and over).
class SQLiteDB {
public:
    // The row cursor handed to a row map; valid only during that call.
    class Statement {
    public:
        explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
        QString text(int i) const;        // NULL → ""; the text up to its first NUL
        QString wholeText(int i) const;   // NULL → ""; every byte of the value, NULs included
        std::int64_t int64(int i) const;  // NULL → 0
        double doubleValue(int i) const;  // NULL → 0.0
        std::optional<double> optionalDouble(int i) const;
        QByteArray blob(int i) const;                   // NULL → empty
        QList<QList<double>> coordinates(int i) const;  // JSON [[x,y],…]; anything else → empty
        bool isNull(int i) const;
        int columnCount() const;
        sqlite3_stmt* handle() const { return stmt_; }

    private:
        sqlite3_stmt* stmt_;
    };

    // BEGIN on construction; COMMIT by commit(); ROLLBACK when it goes out of scope uncommitted
    // (an exception or an early return), unless SQLite already rolled back on its own. The
    // destructor never throws.
    class Transaction {
    public:
        enum class Mode { Deferred, Immediate };
        explicit Transaction(const SQLiteDB& db, Mode mode = Mode::Deferred);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        // Throws SQLiteError; the transaction is then rolled back by the destructor.
        void commit();  // nothing to do for a joined transaction

        // Begins unless the connection is inside a transaction already (a caller's own): the
        // statements then belong to that one, and commit() and the destructor leave it alone.
        static Transaction joining(const SQLiteDB& db);

    private:
        struct Joined {};
        Transaction(const SQLiteDB& db, Joined) : db_(db), joined_(true) {}

        const SQLiteDB& db_;
        bool joined_ = false;
        bool finished_ = false;
    };

    // While it lives, a statement of the connection that runs long stops with SQLite's "interrupted"
    // error once `stop` answers true (asked every `steps` virtual-machine steps). end() or the
    // destructor removes the check, so that nothing after it (a rollback) can be interrupted.
    class Interruption {
    public:
        Interruption(const SQLiteDB& db, std::function<bool()> stop, int steps = 20000);
        ~Interruption() { end(); }
        Interruption(const Interruption&) = delete;
        Interruption& operator=(const Interruption&) = delete;
        void end() noexcept;

    private:
        static int ask(void* self);

        const SQLiteDB& db_;
        std::function<bool()> stop_;
        bool active_ = false;
    };

    // Another database file attached under `schema` for as long as it lives (ATTACH DATABASE; the
    // path is bound, never written into the SQL). detach() reports a failure; the destructor
    // detaches quietly if detach() was not reached.
    class Attachment {
    public:
        Attachment(const SQLiteDB& db, const QString& path, const QString& schema);
        ~Attachment();
        Attachment(const Attachment&) = delete;
        Attachment& operator=(const Attachment&) = delete;
        void detach();  // throws SQLiteError

    private:
        const SQLiteDB& db_;
        QString schema_;
        bool attached_ = true;
    };

    static constexpr int OpenReadOnly = 1;         // SQLITE_OPEN_READONLY
    static constexpr int OpenReadWrite = 2;        // SQLITE_OPEN_READWRITE: an existing file only
    static constexpr int OpenReadWriteCreate = 6;  // SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
    // Distinct statement texts kept prepared per connection; the least recently used goes first.
    static constexpr int statementCacheCapacity = 48;

    // Opens `path` with sqlite3_open_v2 and `flags`; throws SQLiteError with no connection left
    // open. `source` begins the description of every error of this connection.
    SQLiteDB(const QString& path, int flags, const QString& source = QStringLiteral("SQLite"));
    ~SQLiteDB();
    SQLiteDB(const SQLiteDB&) = delete;
    SQLiteDB& operator=(const SQLiteDB&) = delete;

    static std::shared_ptr<SQLiteDB> open(const QString& path, int flags = OpenReadOnly) {
        return std::make_shared<SQLiteDB>(path, flags);
    }
    // Creates the parent folders (FileSystemError on failure), then opens read-write, creating the file.
    static std::shared_ptr<SQLiteDB> openWritable(const QString& path,
                                                  const QString& source = QStringLiteral("SQLite"));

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
    // True while a transaction is open (SQLite leaves autocommit mode).
    bool inTransaction() const;
    // Rolls back the open transaction, if any. Never throws: SQLite may already have rolled back
    // on its own (a full disk, for one), and the error that ended the transaction is the one to
    // report, not the rollback's.
    void rollback() const noexcept;
    // The error of this connection with SQLite's current message.
    SQLiteError lastError() const;
    const QString& errorSource() const { return source_; }
    // The file of the main database, as SQLite resolved it ("" for an in-memory one).
    QString fileName() const;

    sqlite3* handle() const { return handle_; }

private:
    struct CachedStatement {
        sqlite3_stmt* stmt = nullptr;
        std::uint64_t lastUse = 0;
    };

    void run(const QString& sql, const QList<SQLParam>& params,
             const std::function<void(const Statement&)>& onRow) const;
    void bind(sqlite3_stmt* stmt, const QList<SQLParam>& params) const;
    sqlite3_stmt* acquire(const QString& sql) const;
    void release(const QString& sql, sqlite3_stmt* stmt) const;

    sqlite3* handle_ = nullptr;
    QString source_;
    // A statement being stepped is out of the cache, so a row map may run the same text again.
    mutable QHash<QString, CachedStatement> statements_;
    mutable std::uint64_t useClock_ = 0;
};

}  // namespace corpus
