#pragma once
#include "corpus/SQLiteDB.h"
#include "corpus/UnixTime.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace corpus {

// The per-user vocabulary database ("vocab.sqlite"): how often each Strong's number was met and
// whether the reader is learning it or knows it. Strong's numbers are stored and compared exactly
// as given (no trimming, no case change).
class VocabStore {
public:
    enum class Status { learning, known };
    static QList<Status> allStatuses() { return {Status::learning, Status::known}; }
    static QString rawValue(Status status);
    // Exact: "learning" or "known"; any other text is no status.
    static std::optional<Status> statusFromRaw(const QString& text);

    // Creates the parent folders, the file and both tables. Throws FileSystemError or SQLiteError.
    explicit VocabStore(const QString& path, UnixClock clock = secondsSince1970);

    // One encounter per id, in list order, in one transaction of its own (or in the caller's): the
    // first failure is thrown and the ids before it stay recorded.
    void recordEncounters(const QStringList& ids);
    std::optional<Status> status(const QString& id) const;
    // Absent clears the word's status.
    void setStatus(const QString& id, std::optional<Status> status);
    std::int64_t encounterCount(const QString& id) const;
    // (encountered, known) among the distinct words of `lemmas`.
    std::pair<std::int64_t, std::int64_t> coverage(const QStringList& lemmas) const;

    const std::shared_ptr<SQLiteDB>& db() const { return db_; }

private:
    std::shared_ptr<SQLiteDB> db_;
    UnixClock clock_;
};

}  // namespace corpus
