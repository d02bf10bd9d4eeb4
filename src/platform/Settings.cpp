#include "platform/Settings.h"

#include "platform/AppPaths.h"
#include "platform/SaveFile.h"

#include <QFile>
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
}

Settings& Settings::standard() {
    auto& instance = standardInstance();
    if (!instance) instance = std::make_unique<Settings>(AppPaths::settingsFile());
    return *instance;
}

void Settings::resetStandard(const QString& filePath) {
    standardInstance() = std::make_unique<Settings>(filePath);
}

void Settings::load() {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return;
    const auto doc = QJsonDocument::fromJson(file.readAll());
    // A damaged settings file is ignored (defaults apply) and replaced at the next write.
    if (doc.isObject()) values_ = doc.object().toVariantMap();
}

void Settings::save() const {
    try {
        SaveFile::write(path_, QJsonDocument(QJsonObject::fromVariantMap(values_)).toJson());
    } catch (const FileWriteError&) {
        // Settings stay in memory; the next write tries again.
    }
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
    if (!ok || !std::isfinite(d) || d < -9.2e18 || d > 9.2e18) return fallback;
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
    if (values_.value(key) == value && values_.contains(key)) return;
    values_.insert(key, value);
    save();
    emit changed(key);
}

void Settings::remove(const QString& key) {
    if (values_.remove(key) == 0) return;
    save();
    emit changed(key);
}

}  // namespace platform
