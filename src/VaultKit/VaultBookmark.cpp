/*
 * Saving stores a path without checking the folder; resolving checks it and leaves the setting
 * alone.
 */
#include "VaultKit/VaultBookmark.h"

#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>

namespace VaultKit {

void VaultBookmark::save(const QString& folder, platform::Settings& settings) {
    // Absolute, since a later launch may start in another directory.
    settings.setValue(key, QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

std::optional<QString> VaultBookmark::resolve(const platform::Settings& settings) {
    if (!settings.contains(key)) return std::nullopt;
    const QString path = settings.stringValue(key);
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return std::nullopt;
    // Opening fails for a plain file or an unreadable folder, which an existence check would pass.
    DIR* dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir) return std::nullopt;
    ::closedir(dir);
    return path;
}

void VaultBookmark::clear(platform::Settings& settings) { settings.remove(key); }

}  // namespace VaultKit
