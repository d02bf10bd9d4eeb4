/*
 * Controls the log through SQLite's C interface on the connection's raw handle.
 */
#include "corpus/WriteAheadLog.h"

#include "corpus/SQLiteDB.h"

#include <sqlite3.h>

namespace corpus::wal {

void keepAtClose(const SQLiteDB& db) {
    if (sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) != SQLITE_OK)
        throw db.lastError();
}

void checkpointPassive(const SQLiteDB& db) noexcept {
    // The null name means all attached databases. The result code is dropped, so no failure
    // reaches the caller.
    sqlite3_wal_checkpoint_v2(db.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

}  // namespace corpus::wal
