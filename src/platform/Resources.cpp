/*
 * Looks the resource folder up anew on each call, first match wins, and builds paths below it. An
 * override set in the process goes before the environment variable and the folders near the
 * executable.
 */
#include "platform/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {
namespace {
QString& folderOverride() {
    static QString value;
    return value;
}
}  // namespace

QString Resources::folder() {
    if (!folderOverride().isEmpty()) return folderOverride();
    const QString env = qEnvironmentVariable("TOVRAMERE_RESOURCES");
    if (!env.isEmpty()) return env;
    const QString exeDir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    const QString beside = exeDir + "/resources";
    if (QFileInfo(beside).isDir()) return beside;
    // The last candidate is returned without a check that it exists; path() tests the file it
    // builds.
    return QDir::cleanPath(exeDir + "/../share/tovramere-study");
}

std::optional<QString> Resources::path(const QString& name, const QString& type) {
    const QString file = folder() + "/" + (type.isEmpty() ? name : name + "." + type);
    if (QFileInfo::exists(file)) return file;
    return std::nullopt;
}

void Resources::setFolderOverride(const QString& folder) { folderOverride() = folder; }

}  // namespace platform
