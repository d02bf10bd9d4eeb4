#pragma once
#include <sqlite3.h>
#include <QString>
#include <QStringList>

// Records the text of every statement a connection starts, so tests can tell which SQL ran (or that
// none did). Detaches on destruction.
class StatementTrace {
public:
    explicit StatementTrace(sqlite3* db) : db_(db) {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementTrace::record, this);
    }
    ~StatementTrace() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    StatementTrace(const StatementTrace&) = delete;
    StatementTrace& operator=(const StatementTrace&) = delete;

    const QStringList& statements() const { return statements_; }
    qsizetype countContaining(const QString& fragment) const {
        qsizetype n = 0;
        for (const QString& s : statements_) n += s.contains(fragment) ? 1 : 0;
        return n;
    }

private:
    static int record(unsigned, void* context, void* stmt, void*) {
        auto* self = static_cast<StatementTrace*>(context);
        self->statements_.append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt))));
        return 0;
    }

    sqlite3* db_;
    QStringList statements_;
};
