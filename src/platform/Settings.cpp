/*
 * Holds settings in memory, loaded once from a JSON object file by the constructor; a change made
 * by setValue() or remove() queues the whole set for writing and then emits changed(). Lookups go
 * from stored values to registered defaults to the caller's fallback, and defaults are not saved.
 * Members that could not be decoded are kept raw and written back until their key is set or
 * removed. When the file can be neither read nor moved aside, writable_ goes false and changes
 * stay in memory.
 */
#include "platform/Settings.h"

#include "platform/AppPaths.h"
#include "platform/FileWriteQueue.h"
#include "platform/StateFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <memory>

namespace platform {
namespace {
std::unique_ptr<Settings>& standardInstance() {
    static std::unique_ptr<Settings> instance;
    return instance;
}
}  // namespace

Settings::Settings(QString filePath, QObject* parent) : QObject(parent), path_(std::move(filePath)) {
    load();
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &Settings::flush);
}

Settings::~Settings() { flush(); }

// Waits for the queued writes of this file; load(), the destructor and aboutToQuit all rely on it.
void Settings::flush() const { FileWriteQueue::shared().waitFor(path_); }

Settings& Settings::standard() {
    auto& instance = standardInstance();
    if (!instance) instance = std::make_unique<Settings>(AppPaths::settingsFile());
    return *instance;
}

// The new instance loads before the old one is destroyed, and references obtained earlier from
// standard() end with the old one.
void Settings::resetStandard(const QString& filePath) {
    standardInstance() = std::make_unique<Settings>(filePath);
}

void Settings::load() {
    // Another instance on this file may still be writing it.
    flush();
    const StateFile::Contents contents = StateFile::read(path_);
    if (contents.status == StateFile::Status::missing) return;
    if (contents.status == StateFile::Status::unreadable) {
        writable_ = false;
        StateNotices::shared().report(
            QStringLiteral("Settings could not be read (%1), so changes made now will not be saved.")
                .arg(contents.reason));
        return;
    }
    // Missing and unreadable files have returned above, so a status other than read counts as
    // damaged here, like bytes that do not parse.
    const auto members = contents.status == StateFile::Status::read
                             ? StateFile::parseObjectMembers(contents.bytes)
                             : std::nullopt;
    if (!members) {
        // Kept for the reader to recover from; a new file starts only once it is safely aside.
        const auto aside = StateFile::moveAside(path_);
        writable_ = aside.has_value();
        StateNotices::shared().report(
            aside ? QStringLiteral("Settings could not be read; the damaged file was kept as \"%1\" and "
                                   "new settings were started.")
                        .arg(QFileInfo(*aside).fileName())
                  : QStringLiteral("Settings could not be read, so changes made now will not be saved."));
        return;
    }
    for (const StateFile::Member& member : *members) {
        if (member.value)
            values_.insert(member.key, member.value->toVariant());
        else
            undecodable_.insert(member.key, member.raw);
    }
}

void Settings::save() const {
    if (!writable_ || inMemory_) return;
    QList<StateFile::Member> members;
    for (auto it = values_.begin(); it != values_.end(); ++it)
        members.append({it.key(), {}, QJsonValue::fromVariant(it.value())});
    // A key set since loading wins over its raw text, so it is not written twice.
    for (auto it = undecodable_.begin(); it != undecodable_.end(); ++it)
        if (!values_.contains(it.key())) members.append({it.key(), it.value(), std::nullopt});
    // A failed write is logged by the queue; the settings stay in memory and the next write tries again.
    FileWriteQueue::shared().enqueue(path_, StateFile::encodeObjectMembers(members));
}

void Settings::registerDefaults(const QVariantMap& defaults) {
    for (auto it = defaults.begin(); it != defaults.end(); ++it) defaults_.insert(it.key(), it.value());
}

bool Settings::contains(const QString& key) const { return values_.contains(key); }

QVariant Settings::value(const QString& key, const QVariant& fallback) const {
    if (auto it = values_.find(key); it != values_.end()) return *it;
    if (auto it = defaults_.find(key); it != defaults_.end()) return *it;
    return fallback;
}

bool Settings::boolValue(const QString& key, bool fallback) const {
    const QVariant v = value(key);
    return v.isValid() ? v.toBool() : fallback;
}

qint64 Settings::intValue(const QString& key, qint64 fallback) const {
    const QVariant v = value(key);
    if (!v.isValid()) return fallback;
    // JSON numbers come back as doubles; refuse what does not fit rather than overflow.
    bool ok = false;
    const double d = v.toDouble(&ok);
    // The bounds lie just inside the qint64 range of about 9.22e18, because converting a double
    // beyond it is undefined. A stored 9.3e18 gives the fallback.
    if (!ok || !std::isfinite(d) || d < -9.2e18 || d > 9.2e18) return fallback;
    // A double is cut toward zero, 2.7 to 2. Other types skip the detour through double, which
    // would round 9007199254740993 to 9007199254740992.
    return v.typeId() == QMetaType::Double ? qint64(d) : v.toLongLong();
}

double Settings::doubleValue(const QString& key, double fallback) const {
    const QVariant v = value(key);
    bool ok = false;
    const double d = v.toDouble(&ok);
    return v.isValid() && ok ? d : fallback;
}

QString Settings::stringValue(const QString& key, const QString& fallback) const {
    const QVariant v = value(key);
    return v.isValid() ? v.toString() : fallback;
}

void Settings::setValue(const QString& key, const QVariant& value) {
    // An absent key reads as an invalid QVariant, so contains() tells it from a stored invalid
    // one. Defaults are not compared: a value equal to its default is still stored.
    if (values_.value(key) == value && values_.contains(key)) return;
    values_.insert(key, value);
    save();
    emit changed(key);
}

void Settings::remove(const QString& key) {
    // Taken out before the test below, so that a key held only as raw text also counts as a
    // change. Afterwards value() falls back to the default, if one is registered.
    const bool undecodable = undecodable_.remove(key);
    if (values_.remove(key) == 0 && !undecodable) return;
    save();
    emit changed(key);
}

}  // namespace platform
