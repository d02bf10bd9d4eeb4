#include "platform/AppPaths.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {
namespace {
QString& supportOverride() {
    static QString value;
    return value;
}
QString& settingsOverride() {
    static QString value;
    return value;
}
}  // namespace

QString AppPaths::applicationSupport() {
    if (!supportOverride().isEmpty()) return supportOverride();
    const QString env = qEnvironmentVariable("TOVRAMERE_SUPPORT_DIR");
    if (!env.isEmpty()) return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/TovramereStudy";
}

QString AppPaths::modulesFolder() { return applicationSupport() + "/Modules"; }

QString AppPaths::settingsFile() {
    if (!settingsOverride().isEmpty()) return settingsOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/TovramereStudy/settings.json";
}

void AppPaths::setApplicationSupportOverride(const QString& folder) { supportOverride() = folder; }
void AppPaths::setSettingsFileOverride(const QString& file) { settingsOverride() = file; }

}  // namespace platform
