/*
 * Works out where the application's data, settings and temporary files belong. The setters at the
 * end store overrides in function-local statics, which the matching getters consult on every call;
 * an empty override counts as none. Only the temporary folder is created here, and callers must
 * expect an empty string for it.
 */
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QStandardPaths>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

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
QString& temporaryOverride() {
    static QString value;
    return value;
}

// A real folder (not a link), owned by this user, that no one else may enter.
bool isPrivateFolder(const QByteArray& path) {
    struct stat info {};
    if (lstat(path.constData(), &info) != 0) return false;
    // The mask keeps the group and other bits: 0700 leaves 0 and passes, 0750 leaves 050 and
    // fails.
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}
}  // namespace

QString AppPaths::documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A location that is configured but does not exist falls back to the home folder.
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

QString AppPaths::temporaryFolder() {
    const QString base = temporaryOverride().isEmpty() ? QDir::tempPath() : temporaryOverride();
    // The user's id in the name gives each user a separate folder under a shared base.
    const QString folder = base + "/TovramereStudy-" + QString::number(geteuid());
    const QByteArray path = QFile::encodeName(folder);
    // mkdir with 0700 never widens an existing folder; a planted one fails the check below.
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return {};
    return isPrivateFolder(path) ? folder : QString();
}

QString AppPaths::applicationSupport() {
    // The override wins over the environment variable, and that over the standard location;
    // modulesFolder() follows whichever applies.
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
void AppPaths::setTemporaryFolderOverride(const QString& folder) { temporaryOverride() = folder; }

}  // namespace platform
