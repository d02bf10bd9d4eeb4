/*
 * Text operations on "/"-separated vault-relative paths, plus one file system check; none keeps
 * state.
 */
#include "VaultKit/VaultModelPaths.h"

#include <QFile>

#include <sys/stat.h>

namespace VaultKit::vaultpaths {

QString joinRelative(const QStringList& pieces) {
    QStringList parts;
    for (const QString& piece : pieces) {
        // A piece may hold several components: {"/a/", "./b"} gives "a/b", never a leading slash.
        for (const QString& part : piece.split(u'/', Qt::SkipEmptyParts))
            if (part != u".") parts.append(part);
    }
    return parts.join(u'/');
}

bool itemExists(const QString& path) {
    struct stat st {};
    // lstat doesn't follow a final link; any failure, even a denied parent folder, reads as
    // absent.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool isVisibleRelative(const QString& relPath) {
    for (const QString& part : relPath.split(u'/', Qt::SkipEmptyParts))
        if (part.startsWith(u'.')) return false;
    return true;
}

// Without a slash, -1 + 1 starts at 0: the whole path.
QString lastComponent(const QString& relPath) { return relPath.mid(relPath.lastIndexOf(u'/') + 1); }

QString parentOf(const QString& relPath) {
    const qsizetype slash = relPath.lastIndexOf(u'/');
    return slash < 0 ? QString() : relPath.left(slash);
}

}  // namespace VaultKit::vaultpaths
