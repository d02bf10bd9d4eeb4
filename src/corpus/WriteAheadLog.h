#pragma once

namespace corpus {

class SQLiteDB;

// The write-ahead log of a database in WAL mode, for a connection that manages it itself.
namespace wal {
// Closing the connection, even as the last one, leaves the log to be replayed at the next open
// instead of copying it back into the file (and syncing) there and then. Throws SQLiteError.
void keepAtClose(const SQLiteDB& db);
// Copies the log back into the file as far as no reader still needs it, without waiting for one;
// a busy answer is no failure (the next checkpoint catches up).
void checkpointPassive(const SQLiteDB& db) noexcept;
}  // namespace wal

}  // namespace corpus
