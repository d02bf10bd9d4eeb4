#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace platform {

// Typed key/value settings persisted as one JSON file (keys verbatim, e.g. "position.book").
// Values keep their JSON types (a bool stays a bool). Every write emits changed(key) and queues the
// whole file on FileWriteQueue (a reader's move writes the position: the window must not wait for
// the disk). Opening a file, flush(), the application's quit and the destructor wait for what is
// queued, so a file read back has every change. Registered defaults answer reads of absent keys
// and are never written.
//
// The file is the reader's: a value that does not decode on its own is ignored and written back
// unchanged; a file that does not parse is moved aside (StateFile::moveAside) before a new one is
// written; a file that cannot be read at all is never written over — the session runs on what it
// has and says so once (StateNotices).
class Settings : public QObject {
    Q_OBJECT
public:
    explicit Settings(QString filePath, QObject* parent = nullptr);
    ~Settings() override;

    // The process-wide settings at AppPaths::settingsFile(), created on first use (main thread).
    static Settings& standard();
    // Points standard() at another file (tests); the previous instance is discarded.
    static void resetStandard(const QString& filePath);

    QString filePath() const { return path_; }
    // False when the file could not be read and so is not written this session.
    bool isWritable() const { return writable_; }
    // From now on changes live in memory only and the file is left as it is (a "-uitest" run).
    void keepInMemory() { inMemory_ = true; }
    void registerDefaults(const QVariantMap& defaults);

    bool contains(const QString& key) const;  // stored, not defaulted
    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    bool boolValue(const QString& key, bool fallback = false) const;
    qint64 intValue(const QString& key, qint64 fallback = 0) const;
    double doubleValue(const QString& key, double fallback = 0) const;
    QString stringValue(const QString& key, const QString& fallback = {}) const;

    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Returns once every change made so far is on disk (or its write has failed).
    void flush() const;

signals:
    void changed(const QString& key);

private:
    void load();
    void save() const;

    QString path_;
    QVariantMap values_;
    QVariantMap defaults_;
    // Members whose text does not decode (kept byte for byte until the key is set).
    QHash<QString, QByteArray> undecodable_;
    bool writable_ = true;
    bool inMemory_ = false;
};

}  // namespace platform
